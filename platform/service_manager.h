#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// What a service tells systemd when systemd started it, by systemd's own datagram protocols
/// (no library needed): the notify socket for its state, the journal socket for log entries
/// with fields. Without systemd (no NOTIFY_SOCKET, no JOURNAL_STREAM) each does nothing and
/// says so.

/// Sends `state` ("READY=1", "STATUS=...", "WATCHDOG=1", "STOPPING=1"; several separated by
/// line feeds) to the socket $NOTIFY_SOCKET names (a path, or '@' for the abstract
/// namespace). False when the variable is unset or the datagram could not be sent.
bool NotifyServiceManager(const std::string& state);

/// How often systemd wants to hear WATCHDOG=1: $WATCHDOG_USEC, when it is set for this process
/// ($WATCHDOG_PID unset or this process's id); none otherwise.
std::optional<std::chrono::microseconds> ServiceWatchdogInterval();

/// Whether standard error goes to the journal: $JOURNAL_STREAM names its device and inode.
bool StandardErrorIsJournal();

/// Sends one journal entry: MESSAGE=`message`, PRIORITY=`priority` (syslog's: 3 error, 6
/// information), SYSLOG_IDENTIFIER=tidewell and `fields` (upper-case names). False when the
/// journal's socket cannot take it; the caller then writes the line as before.
bool SendJournalEntry(const std::string& message, int priority,
                      const std::vector<std::pair<std::string, std::string>>& fields);
