/*
 * A single process-wide mutex that every caller of UploadMutex shares.
 */
#include "ui/upload_mutex.h"

namespace {

std::mutex uploadMutex;

}  // namespace

std::mutex& UploadMutex() {
    return uploadMutex;
}
