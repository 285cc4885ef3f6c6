/*
 * Returns the first push button anywhere below a window whose caption equals the given text, or
 * null.
 */
#include "support/button_lookup.h"

#include <QPushButton>

QPushButton* ButtonWithText(QWidget& window, const QString& text) {
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}
