#include "resources/string_table.h"

#include "resources/resource_ids.h"

std::string LoadResourceString(int id) {
    switch (id) {
        case IDS_ABOUTBOX:
            return "关于 Tidewell(&A)...";
        case IDS_SOCKETS_INIT_FAILED:
            return "Windows 通信端口初始化失败。";
        default:
            return {};
    }
}
