#include "platform/window_message.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <vector>

namespace {

/// The registered windows in order of creation. Only the user-interface thread touches it:
/// windows register there, and lookups from workers are carried over to it.
std::vector<CMessageWindow*>& MessageWindows() {
    static std::vector<CMessageWindow*> windows;
    return windows;
}

}  // namespace

void RegisterMessageWindow(CMessageWindow* window) {
    MessageWindows().push_back(window);
}

void UnregisterMessageWindow(CMessageWindow* window) {
    auto& windows = MessageWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

CMessageWindow* FindWindowByTitle(const std::string& title) {
    CMessageWindow* hidden = nullptr;
    for (CMessageWindow* window : MessageWindows()) {
        if (window->MessageWindowTitle() != title) {
            continue;
        }
        if (window->IsMessageWindowVisible()) {
            return window;
        }
        if (hidden == nullptr) {
            hidden = window;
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
        CMessageWindow* window = FindWindowByTitle(title);
        return window == nullptr ? 0 : window->ReceiveMessage(message, wParam, lParam);
    };
    if (QThread::currentThread() == application->thread()) {
        return deliver();
    }
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        application, [&] { result = deliver(); }, Qt::BlockingQueuedConnection);
    return result;
}
