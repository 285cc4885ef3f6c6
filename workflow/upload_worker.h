#pragma once

#include "workflow/upload_job.h"

/// The upload worker's thread procedure. Takes ownership of `parameter` (an UploadJob), holds
/// the upload mutex for its whole run, uploads the file and sends WM_UPLOAD_STATUS with
/// "Completed" or "Error" synchronously to the window captioned "Tidewell". Returns 0.
unsigned UploadThreadProc(void* parameter);

/// Uploads the job's file: connects and logs in, changes to the FTP directory and sends the file
/// in binary under the local file's name. True only when the whole file arrived. A name,
/// directory, user or password holding a control character fails before any connection.
bool UploadFile(const UploadJob& job);
