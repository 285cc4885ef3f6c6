#include "workflow/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/local_clock.h"
#include "platform/printable_text.h"
#include "platform/user_folders.h"
#include "regex/compiler/char_tests.h"

namespace {

/// `text` quoted for a key="value" field: quotes and backslashes escaped, control characters
/// (a line break in a server reply, say) written out as PrintableText does, so that a run
/// stays on one line.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '"' || text[at] == '\\') {
            quoted += PrintableText(std::string_view(text).substr(start, at - start));
            quoted += '\\';
            quoted += text[at];
            start = at + 1;
        }
    }
    return quoted + PrintableText(std::string_view(text).substr(start)) + "\"";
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

using pattern_chars::HexValue;

/// The value of the quoted field that starts at `at` (just after its opening quote), with the
/// escapes undone; `at` ends just past the closing quote. False for a value that is no field
/// Quoted wrote (no closing quote, an unknown escape).
bool ReadQuoted(const std::string& line, std::size_t& at, std::string& value) {
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++at == line.size()) {
            return false;
        }
        const char escaped = line[at];
        if (escaped == 'x') {
            if (at + 2 >= line.size() || HexValue(line[at + 1]) < 0 || HexValue(line[at + 2]) < 0) {
                return false;
            }
            value += static_cast<char>(HexValue(line[at + 1]) * 16 + HexValue(line[at + 2]));
            at += 2;
        } else if (const std::size_t named = std::string_view("rnt").find(escaped);
                   named != std::string_view::npos) {
            value += "\r\n\t"[named];
        } else if (escaped == '"' || escaped == '\\') {
            value += escaped;
        } else {
            return false;
        }
    }
    return false;
}

/// The key="value" and key=value fields of a line of the log, after its time, in order; none
/// for a line that is no line FormatRunLogLine wrote (cut short, or changed by hand).
std::optional<std::vector<std::pair<std::string, std::string>>> ReadFields(
    const std::string& line) {
    constexpr std::size_t kTimeLength = 19;
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t at = kTimeLength;
    if (line.size() < kTimeLength) {
        return std::nullopt;
    }
    while (at < line.size()) {
        if (line[at] != ' ') {
            return std::nullopt;
        }
        const std::size_t equals = line.find('=', at + 1);
        if (equals == std::string::npos) {
            return std::nullopt;
        }
        std::string key = line.substr(at + 1, equals - at - 1);
        std::string value;
        at = equals + 1;
        if (at < line.size() && line[at] == '"') {
            ++at;
            if (!ReadQuoted(line, at, value)) {
                return std::nullopt;
            }
        } else {
            const std::size_t end = std::min(line.find(' ', at), line.size());
            value = line.substr(at, end - at);
            at = end;
        }
        fields.emplace_back(std::move(key), std::move(value));
    }
    return fields;
}

/// The first value of `key` among `fields`, or none.
std::optional<std::string> FieldValue(
    const std::vector<std::pair<std::string, std::string>>& fields, const std::string& key) {
    for (const auto& [name, value] : fields) {
        if (name == key) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

namespace {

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

/// The run a log line describes, as far as its time and fields tell it.
UpdateOutcome ParseRunLogLine(const std::string& time,
                              const std::vector<std::pair<std::string, std::string>>& read) {
    UpdateOutcome outcome;
    std::map<std::string, std::string> fields;
    for (const auto& [key, value] : read) {
        fields.emplace(key, value);  // the first of each key, as it was written
    }
    outcome.started = ParseLocalTimestamp(time);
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
    for (const std::string& file : {path, path + ".1"}) {
        std::ifstream in(file);
        std::string line;
        std::string time;
        std::vector<std::pair<std::string, std::string>> last;
        while (std::getline(in, line)) {
            // Read by its fields: a reply quoted in a reason never passes for a field, and a
            // damaged line is passed over.
            const auto fields = ReadFields(line);
            if (fields && FieldValue(*fields, "job") == job) {
                time = line.substr(0, 19);
                last = *fields;
            }
        }
        if (!last.empty()) {
            return ParseRunLogLine(time, last);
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
