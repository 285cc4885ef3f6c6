/*
 * Describes the main dialog as one DialogTemplate, built on the first call to MainDialogTemplate
 * and kept for the program's life. Shared style masks give each push button, edit, label and combo
 * box the same base bits, and the hour, minute and second combo boxes take their lists from
 * TwoDigitItems. Controls are listed in tab order rather than by position, so a label such as
 * Update Time comes after the bottom row of buttons even though it sits higher on screen.
 */
#include <cstdio>

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

namespace {

/// The texts "00" to "last", two digits with a leading zero.
std::vector<std::string> TwoDigitItems(int last) {
    std::vector<std::string> items;
    // The bound is inclusive: TwoDigitItems(23) yields 24 items, "00" to "23", and
    // TwoDigitItems(59) yields 60; a negative last yields an empty list.
    for (int value = 0; value <= last; ++value) {
        // Sixteen bytes hold any int that %02d prints together with its terminator, so snprintf
        // never truncates here.
        char text[16];
        // %02d pads a single digit with a zero, so 7 becomes "07" while 23 stays "23"; a value of
        // 100 or more would print three digits.
        std::snprintf(text, sizeof text, "%02d", value);
        items.emplace_back(text);
    }
    return items;
}

using K = DialogControlKind;
// Every edit gets automatic horizontal scrolling and a tab stop; some add StyleDisabled or
// StylePassword on top of this mask.
constexpr unsigned kEdit = StyleAutoHScroll | StyleTabStop;
constexpr unsigned kButton = StyleTabStop;
// Labels start a new keyboard-navigation group and take no tab stop, so Tab passes over them.
constexpr unsigned kLabel = StyleGroup;
// Combo boxes add a vertical scroll bar, which their lists of 24 or 60 items need inside the
// drop-down height.
constexpr unsigned kCombo = StyleTabStop | StyleVScroll;

// Returns the template by value; the static in MainDialogTemplate is initialised straight from the
// returned object, since C++17 elides that copy.
DialogTemplate BuildMainDialogTemplate() {
    // The fields follow DialogTemplate's order: id, caption, font family, point size, then width
    // 392 and height 298 in dialog units. A combo box's height includes its drop-down list, so
    // IDC_HOUR's 77 is far taller than the edits beside it.
    return DialogTemplate{
        IDD_MAIN_DIALOG,
        "Tidewell",
        "宋体",
        9,
        392,
        298,
        {
            {IDC_STATIC, K::GroupBox, "Path Setting", 7, 7, 378, 66, StyleNone, {}},
            {IDC_STATIC, K::Label, "Source File", 20, 23, 52, 12, kLabel, {}},
            {IDC_SOURCE_FILE, K::Edit, "", 81, 20, 236, 15, kEdit, {}},
            {IDC_BROWSE_SOURCE, K::PushButton, "Browse", 322, 17, 38, 18, kButton, {}},
            {IDC_STATIC, K::Label, "Target Path", 20, 49, 55, 11, kLabel, {}},
            {IDC_TARGET_PATH, K::Edit, "", 81, 46, 234, 15, kEdit, {}},
            {IDC_BROWSE_TARGET, K::PushButton, "Browse", 322, 44, 38, 18, kButton, {}},
            {IDC_STATIC, K::GroupBox, "Update Time Setting", 7, 78, 378, 52, StyleNone, {}},
            {IDC_STATIC, K::GroupBox, "Replace Setting", 7, 138, 378, 50, StyleNone, {}},
            {IDC_REPLACE_CHECK,
             K::CheckBox,
             "Replace HTML Before Upload By FTP( Support Regular expressions )",
             21,
             148,
             290,
             14,
             StyleTabStop,
             {}},
            {IDC_STATIC, K::Label, "Replace", 23, 172, 36, 10, kLabel, {}},
            {IDC_REPLACE_PATTERN, K::Edit, "", 63, 170, 59, 12, kEdit | StyleDisabled, {}},
            {IDC_STATIC, K::Label, "To", 130, 173, 14, 9, kLabel, {}},
            {IDC_REPLACE_TO, K::Edit, "", 145, 170, 53, 12, kEdit | StyleDisabled, {}},
            {IDC_REPLACE_ONCE, K::RadioButton, "Once", 211, 167, 35, 15, StyleGroup, {}},
            {IDC_REPLACE_ALL, K::RadioButton, "ALL", 259, 167, 52, 15, StyleNone, {}},
            {IDC_STATIC, K::GroupBox, "FTP Setting", 7, 192, 372, 71, StyleNone, {}},
            {IDC_STATIC, K::Label, "FTP User", 17, 207, 37, 9, kLabel, {}},
            {IDC_FTP_USER, K::Edit, "", 61, 204, 71, 14, kEdit, {}},
            {IDC_STATIC, K::Label, "FTP Password", 145, 207, 51, 10, kLabel, {}},
            {IDC_FTP_PASSWORD, K::Edit, "", 207, 204, 90, 14, kEdit | StylePassword, {}},
            {IDC_STATIC, K::Label, "FTP Path", 17, 245, 38, 11, kLabel, {}},
            {IDC_FTP_PATH, K::Edit, "", 61, 242, 148, 14, kEdit, {}},
            {IDC_GO_UPDATE, K::PushButton, "Go Update", 16, 269, 82, 18, kButton, {}},
            {IDC_SAVE_SETTING, K::PushButton, "Save Setting", 199, 269, 82, 18, kButton, {}},
            {IDC_STATIC, K::Label, "Update Time", 15, 92, 51, 13, kLabel, {}},
            {IDC_DAILY, K::RadioButton, "Daily", 21, 112, 34, 14, StyleGroup, {}},
            {IDC_HOURS, K::RadioButton, "Hours", 65, 112, 44, 15, StyleNone, {}},
            {IDC_HOUR, K::ComboBox, "", 99, 92, 33, 77, kCombo, TwoDigitItems(23)},
            {IDC_MINUTE, K::ComboBox, "", 171, 92, 33, 76, kCombo, TwoDigitItems(59)},
            {IDC_STATIC, K::Label, "Hour", 77, 94, 20, 10, kLabel, {}},
            {IDC_STATIC, K::Label, "Minute", 143, 94, 27, 10, kLabel, {}},
            {IDC_STATIC, K::Label, "Second", 216, 94, 26, 10, kLabel, {}},
            {IDC_SECOND, K::ComboBox, "", 247, 92, 33, 85, kCombo, TwoDigitItems(59)},
            {IDC_READ_SETTING, K::PushButton, "Read Setting", 287, 269, 82, 18, kButton, {}},
            {IDC_STATIC, K::Label, "FTP Server", 17, 225, 41, 10, kLabel, {}},
            {IDC_FTP_SERVER, K::Edit, "", 62, 224, 131, 12, kEdit, {}},
            {IDC_UPDATE_IMMEDIATELY,
             K::PushButton,
             "Update Immediately",
             105,
             269,
             84,
             18,
             kButton,
             {}},
            {IDC_STATIC, K::Label, "For Example:public_html", 217, 244, 144, 11, kLabel, {}},
            {IDC_STATIC, K::Label, "For Example:ftp.example.com", 203, 225, 149, 10, kLabel, {}},
            {IDC_STATIC,
             K::Label,
             "Source File To Replace and Upload",
             81,
             35,
             236,
             10,
             kLabel,
             {}},
            {IDC_STATIC,
             K::Label,
             "Target Path to Create Replaced File and then Upload",
             82,
             62,
             234,
             10,
             kLabel,
             {}},
        },
    };
}

}  // namespace

const DialogTemplate& MainDialogTemplate() {
    // Built once on the first call, even when threads race, and alive to program exit, so
    // FindDialogTemplate can hand out its address.
    static const DialogTemplate dialog = BuildMainDialogTemplate();
    return dialog;
}
