/*
 * Wipes the FTP password when an UploadJob is destroyed.
 */
#include "workflow/upload_job.h"

#include "platform/secret_wipe.h"

UploadJob::~UploadJob() {
    WipeSecret(ftpPassword);
}
