/*
 * Tests the run log. RunLogPath finds the file from XDG_STATE_HOME or HOME. FormatRunLogLine turns
 * an UpdateOutcome into one line of key=value fields with quoted, escaped strings. AppendRunLog
 * writes lines into a 0700 folder and rotates once at kRunLogLimit. LastRunOfJob and
 * LastOutcomeOfJob read a job's latest line back as words and as an outcome. Each test points
 * XDG_STATE_HOME at a temporary folder with EnvironmentVariableScope, so writing and reading agree
 * on one file.
 */
#include "workflow/run_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform/local_clock.h"
#include "support/environment_scope.h"
#include "support/temporary_directory.h"

namespace {

// The reason holds quotes, CR and LF to exercise escaping, and started is 0.
UpdateOutcome FailedRun() {
    UpdateOutcome outcome;
    outcome.trigger = UpdateTrigger::Retry;
    outcome.failure = FailureKind::Network;
    outcome.reason = "Login refused by 127.0.0.1: 530 \"Login\" incorrect.\r\nbye";
    outcome.sourcePath = "/srv/site/index.html";
    outcome.bytes = 48213;
    outcome.replacements = 12;
    outcome.started = 0;
    outcome.duration = std::chrono::milliseconds(1420);
    outcome.notes = {"renamed after deleting the live file"};
    return outcome;
}

TEST(RunLogTest, PathFollowsTheStateFolderRules) {
    struct Case {
        const char* stateHome;
        const char* home;
        const char* expected;
    };
    // An absolute XDG_STATE_HOME is used as it is. An unset or relative one falls back to
    // HOME/.local/state. With neither variable the path is empty.
    const Case cases[] = {
        {"/tmp/state", "/home/u", "/tmp/state/tidewell/tidewell.log"},
        {nullptr, "/home/u", "/home/u/.local/state/tidewell/tidewell.log"},
        {"relative/state", "/home/u", "/home/u/.local/state/tidewell/tidewell.log"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        EnvironmentVariableScope state("XDG_STATE_HOME", c.stateHome);
        EnvironmentVariableScope home("HOME", c.home);
        EXPECT_EQ(RunLogPath(), c.expected) << (c.stateHome ? c.stateHome : "(unset)");
    }
}

TEST(RunLogTest, OneLineHoldsEveryFieldAndAReplyStaysOnIt) {
    // The reply's CR, LF and quotes appear escaped as \r, \n and \", so the record stays on one
    // line. A duration of 1420 ms is written as 1.42s.
    const std::string line = FormatRunLogLine(FailedRun());
    EXPECT_EQ(line.find('\n'), std::string::npos);
    for (const char* field :
         {" trigger=\"retry\"", " source=\"/srv/site/index.html\"", " bytes=48213",
          " replacements=12", " duration=1.42s", " outcome=Error",
          " reason=\"Login refused by 127.0.0.1: 530 \\\"Login\\\" incorrect.\\r\\nbye\"",
          " note=\"renamed after deleting the live file\""}) {
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
    }
    // completed still carries FailedRun's reason, yet its line has no reason field, so a reason is
    // written only for a failed run.
    UpdateOutcome completed = FailedRun();
    completed.failure = FailureKind::None;
    const std::string good = FormatRunLogLine(completed);
    EXPECT_NE(good.find(" outcome=Completed"), std::string::npos);
    EXPECT_EQ(good.find("reason="), std::string::npos);
}

TEST(RunLogTest, AppendsLinesInAPrivateFolderAndRotatesOnceAtTheLimit) {
    TemporaryDirectory state;
    // nested/state does not exist yet, so appending must create the folders, with the tidewell
    // folder at mode 0700.
    EnvironmentVariableScope stateHome("XDG_STATE_HOME", (state / "nested/state").c_str());
    const std::string path = RunLogPath();
    ASSERT_TRUE(AppendRunLog(FailedRun()));
    ASSERT_TRUE(AppendRunLog(FailedRun()));
    const std::string two = ReadFile(path);
    EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 2);
    struct stat status;
    ASSERT_EQ(::stat((state / "nested/state/tidewell").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // Fill past the limit: the log moves to ".1" once and a new one starts.
    const std::size_t lineSize = two.size() / 2;
    // Appends about one line more than the limit holds. Rotation then happens exactly once: .1 is
    // at most the limit, the new log is below it, and no .2 exists.
    for (std::size_t written = two.size(); written <= kRunLogLimit + lineSize;
         written += lineSize) {
        ASSERT_TRUE(AppendRunLog(FailedRun()));
    }
    EXPECT_TRUE(FileExists(path + ".1"));
    EXPECT_LE(std::filesystem::file_size(path + ".1"), kRunLogLimit);
    EXPECT_LT(std::filesystem::file_size(path), kRunLogLimit);
    EXPECT_FALSE(FileExists(path + ".2"));
}

TEST(RunLogTest, TheLastRunOfAJobGivesBackTheReasonAsItWas) {
    TemporaryDirectory state;
    EnvironmentVariableScope stateHome("XDG_STATE_HOME", state.path().c_str());
    // Before any append the job has no last run.
    EXPECT_FALSE(LastRunOfJob("prices").has_value());
    UpdateOutcome failed = FailedRun();
    failed.job = "prices";
    // The reason holds CR, an escape sequence, a backslash and a tab. Reading back must return
    // them unescaped, exactly as given.
    failed.reason = "The file \"/srv/a\rb\x1b[2J\\c.html\" cannot be opened.\r\n\tbye";
    ASSERT_TRUE(AppendRunLog(failed));
    const std::optional<std::string> last = LastRunOfJob("prices");
    ASSERT_TRUE(last.has_value());
    // substr(19) skips the timestamp YYYY-MM-DD HH:MM:SS, which is 19 characters, leaving the
    // words after it.
    EXPECT_EQ(last->substr(19), " Error: " + failed.reason);
}

TEST(RunLogTest, TheLastRunOfAJobIsReadByItsFields) {
    TemporaryDirectory state;
    EnvironmentVariableScope stateHome("XDG_STATE_HOME", state.path().c_str());
    const std::string good =
        "2026-12-13 03:00:00 job=\"prices\" trigger=\"schedule\" outcome=Error "
        "reason=\"Login refused: 530 outcome=Completed job=\\\"news\\\" \"";
    struct Case {
        const char* name;
        std::string log;
        const char* job;
        std::optional<std::string> expected;
    };
    // outcome= and job= inside a quoted reason are not read as fields. A later line with a bad
    // escape is skipped in favour of the earlier good one. A line whose quote never closes gives
    // no run.
    const Case cases[] = {
        {"a reply that holds an outcome field", good + "\n", "prices",
         "2026-12-13 03:00:00 Error: Login refused: 530 outcome=Completed job=\"news\" "},
        {"a reply that names another job", good + "\n", "news", std::nullopt},
        {"a bad escape after a good line",
         good + "\n2026-12-13 04:00:00 job=\"prices\" "
                "outcome=Error reason=\"\\xZZ\"\n",
         "prices", "2026-12-13 03:00:00 Error: Login refused: 530 outcome=Completed job=\"news\" "},
        {"a line cut short", "2026-12-13 05:00:00 job=\"prices\" outcome=Completed reason=\"ab",
         "prices", std::nullopt},
        {"an unchanged run", "2026-12-13 06:00:00 job=\"prices\" bytes=10 outcome=Unchanged\n",
         "prices", "2026-12-13 06:00:00 Unchanged"},
    };
    for (const Case& c : cases) {
        // Lines are written straight into the log file, so the folder is made first.
        std::filesystem::create_directories(state / "tidewell");
        WriteFile(RunLogPath(), c.log);
        EXPECT_EQ(LastRunOfJob(c.job), c.expected) << c.name;
    }
}

TEST(RunLogTest, TheLastRunOfAJobIsWordedAsItEnded) {
    TemporaryDirectory state;
    EnvironmentVariableScope stateHome("XDG_STATE_HOME", state.path().c_str());
    UpdateOutcome completed = FailedRun();
    completed.failure = FailureKind::None;
    completed.reason.clear();
    completed.bytes = 48213;
    completed.replacements = 2;
    completed.started = 1797000000;
    // A source whose name looks like further fields must not be taken for them.
    completed.sourcePath = "/srv/a outcome=Error reason=\"x\" bytes=1.html";
    UpdateOutcome unchanged = completed;
    unchanged.unchanged = true;
    UpdateOutcome live = completed;
    live.liveAddress = "https://example.org/prices.html";
    const struct {
        const char* name;
        UpdateOutcome outcome;
        const char* words;
    } cases[] = {
        {"completed", completed, "Completed, 48 213 bytes, 2 replacements"},
        {"unchanged", unchanged, "Unchanged"},
        {"live", live, "Completed, live at https://example.org/prices.html"},
    };
    for (const auto& c : cases) {
        UpdateOutcome outcome = c.outcome;
        outcome.job = c.name;
        ASSERT_TRUE(AppendRunLog(outcome));
        const std::optional<std::string> last = LastRunOfJob(c.name);
        ASSERT_TRUE(last.has_value()) << c.name;
        EXPECT_EQ(*last, LocalTimestamp(outcome.started) + " " + c.words) << c.name;
        const std::optional<UpdateOutcome> parsed = LastOutcomeOfJob(c.name);
        ASSERT_TRUE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed->started, outcome.started) << c.name;
        EXPECT_EQ(parsed->sourcePath, outcome.sourcePath) << c.name;
    }
}

TEST(RunLogTest, AnUnwritableLogIsReportedAndNeverThrows) {
    TemporaryDirectory state;
    // A file where the folder should be.
    WriteFile(state / "tidewell", "not a folder");
    EnvironmentVariableScope stateHome("XDG_STATE_HOME", state.path().c_str());
    // A file named tidewell stands where the folder should be, so appending fails and returns
    // false rather than throwing. With neither variable set the path is empty and appending fails
    // the same way.
    EXPECT_FALSE(AppendRunLog(FailedRun()));
    EnvironmentVariableScope noState("XDG_STATE_HOME", nullptr);
    EnvironmentVariableScope noHome("HOME", nullptr);
    EXPECT_FALSE(AppendRunLog(FailedRun()));
}

}  // namespace
