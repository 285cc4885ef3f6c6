#pragma once

#include <cstdint>
#include <string>

// Window messages between threads: the worker's synchronous status message to the window.

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

/// First message number free for a program's own messages.
constexpr unsigned WM_USER = 0x0400;

class CDialog;

/// The top-level dialog of this process whose caption is `title`, preferring a visible one; null
/// when there is none. Call on the user-interface thread only.
CDialog* FindWindowByTitle(const std::string& title);

/// Sends `message` to the top-level dialog captioned `title` and waits until its handler has run
/// on the window's thread; callable from any thread. Returns the handler's result, or 0 when no
/// such window exists (the message is then lost).
LRESULT SendMessageToWindow(const std::string& title, unsigned message, WPARAM wParam,
                            LPARAM lParam);
