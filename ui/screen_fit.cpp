#include "ui/screen_fit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {

/// The widgets of `window` that take the focus by Tab, in the order Tab visits them.
std::vector<QWidget*> TabChain(QWidget& window) {
    std::vector<QWidget*> chain;
    for (QWidget* widget = window.nextInFocusChain(); widget != &window;
         widget = widget->nextInFocusChain()) {
        if (window.isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)) {
            chain.push_back(widget);
        }
    }
    return chain;
}

/// Moves `widgets` (children of `clientArea`, below all its other controls) into a new row of
/// `window` as wide as the client area, keeping their places; the client area loses the band
/// they held. Returns the row, or null when there is nothing to move.
QWidget* MoveIntoRow(QWidget& window, QWidget& clientArea, const std::vector<QWidget*>& widgets) {
    if (widgets.empty()) {
        return nullptr;
    }
    int top = clientArea.height();
    for (const QWidget* widget : widgets) {
        top = std::min(top, widget->y());
    }
    // The band starts halfway between the last other control and the first moved one.
    int above = 0;
    for (const QObject* child : clientArea.children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (other != nullptr && std::find(widgets.begin(), widgets.end(), other) == widgets.end()) {
            above = std::max(above, std::min(top, other->geometry().bottom() + 1));
        }
    }
    top = (above + top) / 2;
    const std::vector<QWidget*> chain = TabChain(window);
    auto* row = new QWidget(&window);
    row->setObjectName(QStringLiteral("keptInViewRow"));
    row->resize(clientArea.width(), clientArea.height() - top);
    for (QWidget* widget : widgets) {
        const QPoint place = widget->pos() - QPoint(0, top);
        widget->setParent(row);
        widget->move(place);
        widget->show();
    }
    clientArea.resize(clientArea.width(), top);
    // A new parent puts a widget at the end of the Tab order: the old order comes back.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
    return row;
}

}  // namespace

void FitWindowToScreen(QWidget& window, QWidget* clientArea, QWidget* menuRow, QWidget* statusRow,
                       const std::vector<QWidget*>& keepInView) {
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
    const int height = std::min(window.height(), maxHeight);
    // Fields that scroll up and down take a scroll bar's width more, where the screen has it,
    // so that they need no scrolling across.
    const int scrollBar =
        height < window.height() ? window.style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const int width = std::min(window.width() + scrollBar, maxWidth);
    const int menuHeight = menuRow != nullptr ? menuRow->height() : 0;
    const int statusHeight = statusRow != nullptr ? statusRow->height() : 0;
    QWidget* keptRow = MoveIntoRow(window, *clientArea, keepInView);
    const int keptHeight = keptRow != nullptr ? keptRow->height() : 0;
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(QStringLiteral("clientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);  // the controls keep their places and sizes
    scroll->setWidget(clientArea);
    scroll->setGeometry(0, menuHeight, width, height - menuHeight - keptHeight - statusHeight);
    scroll->show();
    if (menuRow != nullptr) {
        menuRow->setGeometry(0, 0, width, menuHeight);
    }
    if (keptRow != nullptr) {
        keptRow->move(0, height - statusHeight - keptHeight);
        keptRow->show();
    }
    if (statusRow != nullptr) {
        statusRow->setGeometry(0, height - statusHeight, width, statusHeight);
    }
    window.setFixedSize(width, height);
    // Placed by the frame's corner: centred across, at the top, so the title bar is on the
    // screen (a window as tall as the screen's room otherwise may open with it above the top).
    window.move(room.x() + (room.width() - width - frame) / 2, room.y());
}
