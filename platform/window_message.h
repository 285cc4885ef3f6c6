#pragma once

#include <cstdint>
#include <string>

// Window messages between threads: the worker's synchronous status message to the window.
//
// Windows that take messages register themselves here under their caption, so that a worker
// can reach a window by its title without knowing what kind of window it is.

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

/// First message number free for a program's own messages.
constexpr unsigned WM_USER = 0x0400;

/// A window that receives messages. Every method runs on the user-interface thread.
class CMessageWindow {
public:
    /// The window's caption, as its bytes.
    virtual std::string MessageWindowTitle() const = 0;
    /// Whether the window is shown on screen.
    virtual bool IsMessageWindowVisible() const = 0;
    /// Handles `message` on the calling thread and returns its result.
    virtual LRESULT ReceiveMessage(unsigned message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~CMessageWindow() = default;
};

/// Adds `window` to the windows that FindWindowByTitle searches; from its construction on.
/// Call on the user-interface thread only.
void RegisterMessageWindow(CMessageWindow* window);
/// Removes `window`; from its destruction on. Call on the user-interface thread only.
void UnregisterMessageWindow(CMessageWindow* window);

/// The registered window of this process whose caption is `title`, preferring a visible one;
/// null when there is none. Call on the user-interface thread only.
CMessageWindow* FindWindowByTitle(const std::string& title);

/// Sends `message` to the window captioned `title` and waits until its handler has run on the
/// window's thread; callable from any thread. Returns the handler's result, or 0 when no such
/// window exists (the message is then lost).
LRESULT SendMessageToWindow(const std::string& title, unsigned message, WPARAM wParam,
                            LPARAM lParam);
