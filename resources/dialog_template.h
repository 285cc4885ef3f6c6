#pragma once

#include <string>
#include <vector>

// Dialog templates: the controls of a dialog resource with their kinds, captions, styles and
// positions in dialog units, exactly as the resource gives them. Captions and texts are English;
// the windows show them translated through the "DialogTemplate" context.

/// The kind of window a control template creates.
enum class DialogControlKind {
    GroupBox,
    Label,
    Icon,
    Edit,
    PushButton,
    DefaultPushButton,
    CheckBox,
    RadioButton,
    ComboBox,
};

/// Style bits of a control template.
enum DialogControlStyle : unsigned {
    StyleNone = 0,
    StyleTabStop = 1u << 0,
    /// Starts a new group for keyboard navigation; a radio button with it starts a new set of
    /// mutually exclusive buttons.
    StyleGroup = 1u << 1,
    StyleDisabled = 1u << 2,
    StyleAutoHScroll = 1u << 3,
    StylePassword = 1u << 4,
    StyleVScroll = 1u << 5,
    /// A label that shows ampersands as they are instead of taking them as mnemonics.
    StyleNoPrefix = 1u << 6,
};

/// One control of a dialog template. Position and size are in dialog units.
struct DialogControlTemplate {
    int id;
    DialogControlKind kind;
    std::string text;
    int x;
    int y;
    int width;
    /// For combo boxes the height includes the drop-down list.
    int height;
    unsigned style;
    /// Items of a combo box's list, added in order when the dialog is created.
    std::vector<std::string> items;
};

/// A dialog resource: caption, font, size in dialog units and controls in tab order.
struct DialogTemplate {
    int id;
    std::string caption;
    std::string fontFamily;
    int fontPointSize;
    int width;
    int height;
    std::vector<DialogControlTemplate> controls;
};

/// The template of dialog resource `id`, or null when there is no such resource.
const DialogTemplate* FindDialogTemplate(int id);

/// The dialog templates, one function per resource.
const DialogTemplate& MainDialogTemplate();
const DialogTemplate& AboutDialogTemplate();
