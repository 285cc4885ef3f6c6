#pragma once

// Test access to the search shortcuts. `CRegex::Compile` decides from the finished node graph
// where a match can start and what it must contain, and gives nodes faster loops; the tests
// switch that off to compare the accelerated search with the plain one, attempt by attempt.
// Programs never call these.

/// Whether later compilations get their search shortcuts; on unless switched off. A regex keeps
/// what it got when it was compiled.
bool SearchShortcutsEnabled();
/// Switches the shortcuts of later compilations on or off, for every thread.
void SetSearchShortcutsEnabled(bool enabled);
