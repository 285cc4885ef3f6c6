/*
 * Keeps one mutex file-local, handed out only by reference through UploadMutex.
 */
#include "platform/upload_mutex.h"

namespace {

std::mutex uploadMutex;

}  // namespace

std::mutex& UploadMutex() {
    return uploadMutex;
}
