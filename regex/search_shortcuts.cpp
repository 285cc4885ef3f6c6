/*
 * Stores the shortcut switch in one process-wide atomic flag; relaxed loads and stores keep each
 * access atomic but order no other memory.
 */
#include "regex/search_shortcuts.h"

#include <atomic>

namespace {

std::atomic<bool> shortcutsEnabled{true};

}  // namespace

bool SearchShortcutsEnabled() {
    return shortcutsEnabled.load(std::memory_order_relaxed);
}

void SetSearchShortcutsEnabled(bool enabled) {
    shortcutsEnabled.store(enabled, std::memory_order_relaxed);
}
