#pragma once

#include <mutex>

/// The process-wide lock that a worker holds for its whole upload, so that uploads never overlap.
/// It exists from static initialisation until the program ends.
std::mutex& UploadMutex();
