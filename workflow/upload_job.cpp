#include "workflow/upload_job.h"

UploadJob::~UploadJob() {
    // A volatile write keeps the compiler from dropping the wipe of memory about to be freed.
    volatile char* password = ftpPassword.data();
    for (std::size_t i = 0; i < ftpPassword.size(); ++i) {
        password[i] = '\0';
    }
}
