/*
 * Builds the About dialog's template once, on the first call, as a function-local static, and
 * hands out a reference to it.
 */
#include <QtGlobal>

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

const DialogTemplate& AboutDialogTemplate() {
    using K = DialogControlKind;
    // QT_TRANSLATE_NOOP only marks a text for translation extraction and leaves it English; the
    // fields follow DialogTemplate's order: id, caption, font family, point size, then width and
    // height in dialog units, then the controls in tab order.
    static const DialogTemplate dialog{
        IDD_ABOUTBOX,
        QT_TRANSLATE_NOOP("DialogTemplate", "About Tidewell"),
        "宋体",
        9,
        235,
        55,
        {
            {IDC_STATIC, K::Icon, "", 11, 17, 20, 20, StyleNone, {}},
            {IDC_STATIC,
             K::Label,
             // The About box puts the version in place of %1.
             QT_TRANSLATE_NOOP("DialogTemplate", "Tidewell version %1"),
             40,
             10,
             119,
             8,
             StyleGroup | StyleNoPrefix,
             {}},
            {IDC_STATIC,
             K::Label,
             QT_TRANSLATE_NOOP("DialogTemplate", "Scheduled web page update and upload tool"),
             40,
             25,
             119,
             8,
             StyleGroup,
             {}},
            {IDOK,
             K::DefaultPushButton,
             QT_TRANSLATE_NOOP("DialogTemplate", "OK"),
             178,
             7,
             50,
             14,
             StyleGroup | StyleTabStop,
             {}},
        },
    };
    // C++ initialises a function-local static once even when threads race on the first call, so
    // the reference stays valid to program exit.
    return dialog;
}
