/*
 * Delivers a message synchronously to a top-level dialog found by its caption, from any thread.
 * SendMessageToWindow runs the lookup and the dialog's SendMessage on the application object's
 * thread, and waits for the result.
 */
#include "ui/window_message.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include "ui/byte_text.h"
#include "ui/dialog.h"

CDialog* FindWindowByTitle(const std::string& title) {
    const QString wanted = FromBytes(title);
    // A matching hidden dialog is remembered but returned only if no visible dialog with the same
    // caption is found.
    CDialog* hidden = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<CDialog*>(widget);
        if (dialog == nullptr || dialog->windowTitle() != wanted) {
            continue;
        }
        if (dialog->isVisible()) {
            return dialog;
        }
        if (hidden == nullptr) {
            hidden = dialog;
        }
    }
    return hidden;
}

LRESULT SendMessageToWindow(const std::string& title, unsigned message, WPARAM wParam,
                            LPARAM lParam) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return 0;
    }
    // The window is looked up and its handler run on the window's own thread, so the lookup
    // never races with windows being created or destroyed.
    auto deliver = [&]() -> LRESULT {
        CDialog* window = FindWindowByTitle(title);
        return window == nullptr ? 0 : window->SendMessage(message, wParam, lParam);
    };
    // A blocking queued call from the application's own thread would wait on itself, so that
    // thread calls deliver directly.
    if (QThread::currentThread() == application->thread()) {
        return deliver();
    }
    LRESULT result = 0;
    // Blocks until the lambda has run, so result, captured by reference, holds the handler's
    // answer when it is returned.
    QMetaObject::invokeMethod(
        application, [&] { result = deliver(); }, Qt::BlockingQueuedConnection);
    return result;
}
