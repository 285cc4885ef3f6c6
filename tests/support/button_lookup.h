#pragma once

#include <QString>

class QPushButton;
class QWidget;

/// The first push button inside `window` whose caption is `text`, or null when there is none.
QPushButton* ButtonWithText(QWidget& window, const QString& text);
