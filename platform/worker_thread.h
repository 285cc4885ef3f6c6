#pragma once

/// A worker thread's procedure: takes the start parameter, returns the thread's exit code.
using ThreadProc = unsigned (*)(void* parameter);

/// Starts `procedure(parameter)` on a new detached thread that runs at once with the default
/// stack. Returns false when the thread could not be started; the parameter is then untouched.
bool AfxBeginThread(ThreadProc procedure, void* parameter);
