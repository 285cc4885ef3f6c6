#include "resources/app_version.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

const DialogTemplate& AboutDialogTemplate() {
    using K = DialogControlKind;
    static const DialogTemplate dialog{
        IDD_ABOUTBOX,
        "关于 Tidewell",
        "宋体",
        9,
        235,
        55,
        {
            {IDC_STATIC, K::Icon, "", 11, 17, 20, 20, StyleNone, {}},
            {IDC_STATIC,
             K::Label,
             std::string("Tidewell ") + AppVersion() + " 版",
             40,
             10,
             119,
             8,
             StyleGroup | StyleNoPrefix,
             {}},
            {IDC_STATIC, K::Label, "网页定时更新与上传工具", 40, 25, 119, 8, StyleGroup, {}},
            {IDOK, K::DefaultPushButton, "确定", 178, 7, 50, 14, StyleGroup | StyleTabStop, {}},
        },
    };
    return dialog;
}
