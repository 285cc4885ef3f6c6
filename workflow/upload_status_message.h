#pragma once

#include "platform/window_message.h"

/// Sent synchronously by the update worker to the main window when a run has ended; wParam
/// points to the status text "Completed" or "Error"; lParam points to the run's UpdateOutcome
/// (or is 0 from a sender that has none). Both are valid while the message is handled; the
/// result is 0.
constexpr unsigned WM_UPLOAD_STATUS = WM_USER + 99;
static_assert(WM_UPLOAD_STATUS == 1123);

/// Sent synchronously by the update worker as each step of a run begins; wParam points to the
/// step's name ("Reading", "Replacing", "Writing", "Uploading"); lParam is 0.
constexpr unsigned WM_UPDATE_STAGE = WM_USER + 100;

/// The caption of the window that receives the status message.
inline constexpr const char* kMainWindowTitle = "Tidewell";

/// The status texts of an upload.
inline constexpr const char* kUploadCompleted = "Completed";
inline constexpr const char* kUploadError = "Error";
