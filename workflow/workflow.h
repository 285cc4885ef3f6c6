#pragma once

// The update workflow: the main dialog's workflow operations (RunUpdateJob, SplitFileName and
// the handlers OnGoUpdate, OnTimer, OnUpdateImmediately, OnUploadStatus, OnSaveSetting,
// OnReadSetting, declared with CMainDialog), the records that pass between them, the upload
// worker, the schedule's due test, the settings file's keys and the replacement stage.

#include "ui/main_dialog.h"
#include "workflow/job_settings.h"
#include "workflow/replacement_stage.h"
#include "workflow/schedule.h"
#include "workflow/settings_file.h"
#include "workflow/split_file_name.h"
#include "workflow/upload_job.h"
#include "workflow/upload_status_message.h"
#include "workflow/upload_worker.h"
