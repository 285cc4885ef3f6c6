#include "workflow/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string_view>

#include "platform/local_clock.h"
#include "platform/printable_text.h"
#include "platform/user_folders.h"

namespace {

/// `text` quoted for a key="value" field: quotes and backslashes escaped, control characters
/// (a line break in a server reply, say) written out as PrintableText does, so that a run
/// stays on one line.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else {
            quoted += PrintableText(std::string_view(&c, 1));
        }
    }
    return quoted + "\"";
}

}  // namespace

std::string RunLogPath() {
    const std::string folder = TidewellStateFolder();
    return folder.empty() ? std::string() : folder + "/tidewell.log";
}

std::string FormatRunLogLine(const UpdateOutcome& outcome) {
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.2fs",
                  static_cast<double>(outcome.duration.count()) / 1000.0);
    std::string line = LocalTimestamp(outcome.started);
    if (!outcome.job.empty()) {
        line += " job=" + Quoted(outcome.job);
    }
    line += " trigger=" + Quoted(TriggerName(outcome.trigger));
    line += " source=" + Quoted(outcome.sourcePath);
    line += " bytes=" + std::to_string(outcome.bytes);
    line += " replacements=" + std::to_string(outcome.replacements);
    line += " duration=" + std::string(duration);
    line += std::string(" outcome=") + OutcomeWord(outcome);
    if (!outcome.liveAddress.empty()) {
        line += " live=" + Quoted(outcome.liveAddress);
    }
    if (!outcome.Completed()) {
        line += " reason=" + Quoted(outcome.reason);
    }
    for (const std::string& note : outcome.notes) {
        line += " note=" + Quoted(note);
    }
    return line;
}

bool AppendRunLog(const UpdateOutcome& outcome) {
    try {
        return AppendRunLogLine(FormatRunLogLine(outcome));
    } catch (...) {
        return false;
    }
}

bool AppendUnsentNotice(std::time_t when, const std::string& forWhom, const std::string& target,
                        const std::string& reason) {
    try {
        return AppendRunLogLine(LocalTimestamp(when) + " for=" + Quoted(forWhom) +
                                " notice=" + Quoted(target) + " sent=no reason=" + Quoted(reason));
    } catch (...) {
        return false;
    }
}

bool AppendRunLogLine(const std::string& text) {
    try {
        const std::string path = RunLogPath();
        if (path.empty()) {
            return false;
        }
        const std::string folder = path.substr(0, path.rfind('/'));
        if (!MakeFolders(folder, 0700)) {
            return false;
        }
        const std::string line = text + "\n";
        struct stat status;
        if (::stat(path.c_str(), &status) == 0 &&
            static_cast<std::size_t>(status.st_size) + line.size() > kRunLogLimit) {
            // The older half goes to ".1", replacing the one before it.
            ::rename(path.c_str(), (path + ".1").c_str());
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        // One write per line: lines of two programs writing at once do not interleave.
        const ssize_t written = ::write(fd, line.data(), line.size());
        ::close(fd);
        return written == static_cast<ssize_t>(line.size());
    } catch (...) {
        return false;
    }
}

namespace {

/// The value of the quoted field that starts at `from` (just after its opening quote), with
/// the escapes undone.
std::string Unquoted(const std::string& line, std::size_t from) {
    std::string value;
    for (std::size_t i = from; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            if (line[i] == 'x' && i + 2 < line.size()) {
                value += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                i += 2;
                continue;
            }
            const std::size_t named = std::string_view("rnt").find(line[i]);
            if (named != std::string_view::npos) {
                value += "\r\n\t"[named];
                continue;
            }
        }
        value += line[i];
    }
    return value;
}

}  // namespace

std::optional<std::string> LastRunOfJob(const std::string& job) {
    const std::string path = RunLogPath();
    if (path.empty()) {
        return std::nullopt;
    }
    const std::string field = " job=" + Quoted(job) + " ";
    for (const std::string& file : {path, path + ".1"}) {
        std::ifstream in(file);
        std::string line;
        std::string last;
        while (std::getline(in, line)) {
            if (line.find(field) != std::string::npos) {
                last = line;
            }
        }
        if (last.empty()) {
            continue;
        }
        std::string text = last.substr(0, 19);
        if (last.find(" outcome=Completed") != std::string::npos) {
            return text + " Completed";
        }
        const std::size_t reason = last.find(" reason=\"");
        return text + " Error: " +
               (reason == std::string::npos ? std::string() : Unquoted(last, reason + 9));
    }
    return std::nullopt;
}
