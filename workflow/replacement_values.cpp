/*
 * Expands the %{…} values of a replacement text before it reaches the regular expression engine:
 * the run's start time in local time or UTC, the source file's modification time, the job's name,
 * an environment variable, or the content of a snippet file. ExpandReplacementValues walks the
 * text from one % to the next, turns %%{ into a literal %{, passes the text between %{ and } to
 * ValueOf, and appends each value with its $ doubled, so that a value never becomes an engine
 * placeholder. An unknown name or a value that cannot be had raises ReplacementValueError.
 */
#include "workflow/replacement_values.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

/// `moment` written with the strftime `format`, in local time or UTC.
std::string FormatMoment(std::time_t moment, const std::string& format, bool utc) {
    std::tm parts{};
    // The _r forms fill the caller's parts rather than a shared buffer, and give null when the
    // time does not fit a tm.
    if ((utc ? ::gmtime_r(&moment, &parts) : ::localtime_r(&moment, &parts)) == nullptr) {
        throw ReplacementValueError("the time cannot be written out");
    }
    // strftime gives 0 both for an empty result and for a buffer too small: the buffer grows a
    // few times, then an empty result is taken as meant.
    for (std::size_t size = 256; size <= 64 * 1024; size *= 4) {
        std::string text(size, '\0');
        const std::size_t written = std::strftime(text.data(), size, format.c_str(), &parts);
        // An empty format returns at once with an empty text, without growing the buffer.
        if (written > 0 || format.empty()) {
            text.resize(written);
            return text;
        }
    }
    return {};
}

/// The whole content of the snippet file at `path`: a regular file of at most kMaxSnippetBytes.
std::string ReadSnippet(const std::string& path) {
    const auto fail = [&path](const std::string& why) {
        return ReplacementValueError("the file \"" + path +
                                     "\" of %{file:...} cannot be read: " + why);
    };
    // Not blocking: a FIFO named by mistake is refused below, never waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        throw fail(std::strerror(errno));
    }
    struct stat status;
    // fstat is done on the open descriptor, not the path, so the check covers exactly the file
    // that is read; FIFOs, folders and devices are refused.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw fail("it is not a regular file");
    }
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is simply retried.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // errno is saved because close may change it before the message is built.
            const int error = errno;
            ::close(fd);
            throw fail(std::strerror(error));
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
        // The check runs after each append, so a file of exactly kMaxSnippetBytes is accepted, and
        // a larger one is dropped after at most one block past the limit.
        if (content.size() > kMaxSnippetBytes) {
            ::close(fd);
            throw fail("it is larger than " + std::to_string(kMaxSnippetBytes) + " bytes");
        }
    }
    ::close(fd);
    return content;
}

/// The value that `body` (the text between `%{` and `}`) names.
std::string ValueOf(const std::string& body, const ValueSources& sources) {
    // Only the first colon splits: "date:%H:%M" gives the name "date" and the format "%H:%M".
    const std::size_t colon = body.find(':');
    const std::string name = body.substr(0, colon);
    const std::string argument =
        colon == std::string::npos ? std::string() : body.substr(colon + 1);
    const bool hasArgument = colon != std::string::npos;
    // Each name is accepted only with an argument, or, for job, only without one; "date" or
    // "job:x" falls through to the error at the end.
    if (name == "date" && hasArgument) {
        return FormatMoment(sources.runStart, argument, false);
    }
    if (name == "utc" && hasArgument) {
        return FormatMoment(sources.runStart, argument, true);
    }
    if (name == "mtime" && hasArgument) {
        if (!sources.sourceModified) {
            throw ReplacementValueError("%{mtime:...}: the source file's time is unknown");
        }
        return FormatMoment(*sources.sourceModified, argument, false);
    }
    if (name == "job" && !hasArgument) {
        return sources.job;
    }
    if (name == "env" && hasArgument) {
        const char* value = std::getenv(argument.c_str());
        if (value == nullptr) {
            throw ReplacementValueError("%{env:" + argument +
                                        "}: the environment variable is not set");
        }
        return value;
    }
    // A relative path is read from fileFolder when one is set: with the folder "/site",
    // "footer.html" reads "/site/footer.html"; without it, the path is opened as given.
    if (name == "file" && hasArgument && !argument.empty()) {
        const bool relative = argument.front() != '/' && !sources.fileFolder.empty();
        return ReadSnippet(relative ? sources.fileFolder + "/" + argument : argument);
    }
    throw ReplacementValueError("%{" + body +
                                "} is no value: use %{date:FORMAT}, %{utc:FORMAT}, "
                                "%{mtime:FORMAT}, %{job}, %{env:NAME} or %{file:PATH} (%%{ "
                                "writes %{)");
}

/// `value` as replacement text: every `$` doubled, so that it stays itself.
void AppendAsText(std::string& out, const std::string& value) {
    for (const char c : value) {
        // A value of "$5" becomes "$$5", which the engine writes back as "$5".
        if (c == '$') {
            out += '$';
        }
        out += c;
    }
}

}  // namespace

// The escaped "%%{" also counts, so such a text still takes the full scan.
bool HoldsReplacementValues(const std::string& replacement) {
    return replacement.find("%{") != std::string::npos;
}

std::string ExpandReplacementValues(const std::string& replacement, const ValueSources& sources) {
    if (!HoldsReplacementValues(replacement)) {
        return replacement;
    }
    std::string out;
    out.reserve(replacement.size());
    std::size_t at = 0;
    while (at < replacement.size()) {
        const std::size_t percent = replacement.find('%', at);
        if (percent == std::string::npos) {
            out.append(replacement, at, std::string::npos);
            break;
        }
        out.append(replacement, at, percent - at);
        // The escape is tested before "%{", since its second % would otherwise start a value; a %
        // followed by anything else stays as it is, so "50%" and "%%" are kept.
        if (replacement.compare(percent, 3, "%%{") == 0) {
            out += "%{";
            at = percent + 3;
            continue;
        }
        if (replacement.compare(percent, 2, "%{") != 0) {
            out += '%';
            at = percent + 1;
            continue;
        }
        // The body ends at the first }, so a value cannot hold one: "%{date:%H}}" gives the body
        // "date:%H" and then a literal "}".
        const std::size_t close = replacement.find('}', percent + 2);
        if (close == std::string::npos) {
            throw ReplacementValueError("the value \"" + replacement.substr(percent) +
                                        "\" has no closing }");
        }
        AppendAsText(out, ValueOf(replacement.substr(percent + 2, close - percent - 2), sources));
        at = close + 1;
    }
    return out;
}
