#include "resources/string_table.h"

QString LoadResourceString(int id) {
    switch (id) {
        case kAboutMenuString:
            return QStringLiteral("关于 Tidewell(&A)...");
        case kSocketsFailedString:
            return QStringLiteral("Windows 通信端口初始化失败。");
        default:
            return {};
    }
}
