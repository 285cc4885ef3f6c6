#include "ui/screen_fit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>

void FitWindowToScreen(QWidget& window, QWidget* clientArea, QWidget* menuRow, QWidget* statusRow) {
    const QScreen* screen =
        window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr || clientArea == nullptr) {
        return;
    }
    // The window manager adds a title bar and a frame around the window.
    const QRect room = screen->availableGeometry();
    const int frame = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int maxWidth = room.width() - frame;
    const int maxHeight = room.height() - title - frame;
    if (window.width() <= maxWidth && window.height() <= maxHeight) {
        return;
    }
    const int width = std::min(window.width(), maxWidth);
    const int height = std::min(window.height(), maxHeight);
    const int menuHeight = menuRow != nullptr ? menuRow->height() : 0;
    const int statusHeight = statusRow != nullptr ? statusRow->height() : 0;
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(QStringLiteral("clientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);  // the controls keep their places and sizes
    scroll->setWidget(clientArea);
    scroll->setGeometry(0, menuHeight, width, height - menuHeight - statusHeight);
    scroll->show();
    if (menuRow != nullptr) {
        menuRow->setGeometry(0, 0, width, menuHeight);
    }
    if (statusRow != nullptr) {
        statusRow->setGeometry(0, height - statusHeight, width, statusHeight);
    }
    window.setFixedSize(width, height);
}
