#pragma once

#include "platform/window_message.h"

/// Sent synchronously by the upload worker to the main window; wParam points to the status text
/// "Completed" or "Error", valid while the message is handled; lParam is 0; the result is 0.
constexpr unsigned WM_UPLOAD_STATUS = WM_USER + 99;
static_assert(WM_UPLOAD_STATUS == 1123);

/// The caption of the window that receives the status message.
inline constexpr const char* kMainWindowTitle = "Tidewell";

/// The status texts of an upload.
inline constexpr const char* kUploadCompleted = "Completed";
inline constexpr const char* kUploadError = "Error";
