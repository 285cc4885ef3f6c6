#include "workflow/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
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
        const std::string path = RunLogPath();
        if (path.empty()) {
            return false;
        }
        const std::string folder = path.substr(0, path.rfind('/'));
        if (!MakeFolders(folder, 0700)) {
            return false;
        }
        const std::string line = FormatRunLogLine(outcome) + "\n";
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
/// the escapes undone; `end`, when given, receives the position of its closing quote.
std::string Unquoted(const std::string& line, std::size_t from, std::size_t* end = nullptr) {
    std::string value;
    std::size_t i = from;
    for (; i < line.size() && line[i] != '"'; ++i) {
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
    if (end != nullptr) {
        *end = i;
    }
    return value;
}

}  // namespace

namespace {

/// The key="value" and key=value fields of a run log line after its timestamp, read in order
/// (a quoted value may hold spaces, quotes and "key=" text of its own); the first of each key.
std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::size_t at = 19;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') {
            ++at;
        }
        const std::size_t equals = line.find('=', at);
        if (equals == std::string::npos) {
            break;
        }
        const std::string key = line.substr(at, equals - at);
        std::string value;
        if (equals + 1 < line.size() && line[equals + 1] == '"') {
            std::size_t end = 0;
            value = Unquoted(line, equals + 2, &end);
            at = end + 1;
        } else {
            const std::size_t space = line.find(' ', equals);
            value = line.substr(
                equals + 1, space == std::string::npos ? std::string::npos : space - equals - 1);
            at = space == std::string::npos ? line.size() : space;
        }
        fields.emplace(key, value);
    }
    return fields;
}

/// "2026-12-13 03:00:00" in local time as a moment; 0 when it is none.
std::time_t ParseLocalTimestamp(const std::string& text) {
    std::tm time{};
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &time.tm_year, &time.tm_mon, &time.tm_mday,
                    &time.tm_hour, &time.tm_min, &time.tm_sec) != 6) {
        return 0;
    }
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    time.tm_isdst = -1;
    const std::time_t moment = std::mktime(&time);
    return moment == static_cast<std::time_t>(-1) ? 0 : moment;
}

/// The run a log line describes, as far as the line tells it.
UpdateOutcome ParseRunLogLine(const std::string& line) {
    UpdateOutcome outcome;
    std::map<std::string, std::string> fields = Fields(line);
    outcome.started = ParseLocalTimestamp(line.substr(0, 19));
    outcome.job = fields["job"];
    const std::string trigger = fields["trigger"];
    for (const UpdateTrigger known :
         {UpdateTrigger::Schedule, UpdateTrigger::Immediate, UpdateTrigger::Retry,
          UpdateTrigger::CommandLine, UpdateTrigger::Rollback, UpdateTrigger::SourceChanged}) {
        if (trigger == TriggerName(known)) {
            outcome.trigger = known;
        }
    }
    outcome.sourcePath = fields["source"];
    try {
        outcome.bytes = std::stoull(fields["bytes"]);
        outcome.replacements = std::stoi(fields["replacements"]);
    } catch (const std::exception&) {
        // A line written by hand or cut short: the counts stay 0.
    }
    outcome.liveAddress = fields["live"];
    const std::string word = fields["outcome"];
    if (word == "Unchanged") {
        outcome.unchanged = true;
    } else if (word != "Completed") {
        outcome.failure = FailureKind::Network;  // the log keeps no kind, only that it failed
        outcome.reason = fields["reason"];
    }
    return outcome;
}

}  // namespace

std::optional<UpdateOutcome> LastOutcomeOfJob(const std::string& job) {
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
        if (!last.empty()) {
            return ParseRunLogLine(last);
        }
    }
    return std::nullopt;
}

std::optional<std::string> LastRunOfJob(const std::string& job) {
    const std::optional<UpdateOutcome> last = LastOutcomeOfJob(job);
    if (!last) {
        return std::nullopt;
    }
    return DescribeDatedOutcome(*last);
}
