#pragma once

#include <string>

#include "workflow/job_settings.h"
#include "workflow/update_outcome.h"

/// The record that the window hands to the update worker. The worker owns it once started and
/// releases it when it ends.
struct UpdateJob {
    UpdateJob() = default;
    UpdateJob(const UpdateJob&) = delete;
    UpdateJob& operator=(const UpdateJob&) = delete;
    /// Overwrites the password before the memory is released.
    ~UpdateJob();

    JobSettings settings;
    UpdateTrigger trigger = UpdateTrigger::Immediate;
    /// Filled by the worker.
    UpdateOutcome outcome;
    /// "Completed" or "Error", set by the worker; empty when the record is created.
    std::string status;
};

/// The update worker's thread procedure. Takes ownership of `parameter` (an UpdateJob), holds
/// the upload mutex for its whole run (so runs never overlap), runs the update, appends it to
/// the run log, and sends WM_UPLOAD_STATUS with "Completed" or "Error" and the outcome
/// synchronously to the window captioned "Tidewell". While the run goes on it sends
/// WM_UPDATE_STAGE as each step begins. Returns 0.
unsigned UpdateThreadProc(void* parameter);
