/*
 * Starts detached std::threads, turning a system_error from thread creation into false.
 */
#include "platform/worker_thread.h"

#include <system_error>
#include <thread>

bool AfxBeginThread(ThreadProc procedure, void* parameter) {
    try {
        std::thread(procedure, parameter).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
