/*
 * Runs the scheduler against a fixed clock and a local FTP test server, uploading small pages and
 * recording each run's RunStarted and RunFinished signals into `events` and `outcomes`. Tests move
 * time only through TickAt, then call WaitUntilIdle so their assertions come after every run has
 * ended. The cases cover jobs due in the same second, a job queued behind an upload that is held,
 * per-job retries, clock jumps, Stop, Start and RunNow, unreadable settings, and source watching.
 * A second fixture rescans a folder of .ini job files into a scheduler, and free tests check
 * schedule descriptions, job names and a job-file round trip.
 */
#include "workflow/scheduler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/upload_mutex.h"
#include "support/environment_scope.h"
#include "support/event_loop.h"
#include "support/fixed_clock.h"
#include "support/ftp_test_server.h"
#include "support/temporary_directory.h"
#include "workflow/job_folder.h"
#include "workflow/run_log.h"

namespace {

/// One scheduler with jobs of its own, the clock fixed at 02:59:58 today, and a record of the
/// runs in the order they began and ended.
class SchedulerTest : public testing::Test {
protected:
    // Declared first, so it exists before `stateHome` takes its path; members are built in
    // declaration order and destroyed in reverse.
    TemporaryDirectory work;
    // Points XDG_STATE_HOME into the temporary directory for the fixture's lifetime.
    EnvironmentVariableScope stateHome{"XDG_STATE_HOME", (work / "state").c_str()};
    // Two seconds before 03:00:00, the due time most tests use; a test that never ticks measures
    // from this moment.
    FixedClock clock{LocalMoment(2, 59, 58)};
    // The same user and password that AddJob puts into every job's settings.
    FtpTestServer server{"user", "secret"};
    CScheduler scheduler;
    /// "start NAME" and "end NAME outcome" lines.
    std::vector<std::string> events;
    // Last outcome per job name; a later run of the same job overwrites it.
    std::map<std::string, UpdateOutcome> outcomes;
    /// The source each job watches; none unless a test says so.
    std::map<std::string, std::string> watched;

    // Any assertion failure here stops the test before jobs are added.
    void SetUp() override {
        ASSERT_TRUE(server.running());
        std::filesystem::create_directory(work / "target");
        std::filesystem::create_directory(server.home() + "/www");
        QObject::connect(&scheduler, &CScheduler::RunStarted,
                         [this](const std::string& name, UpdateTrigger trigger) {
                             // Records lines such as "start prices schedule"; the tests expect the
                             // trigger names "schedule", "retry", "immediate" and "source
                             // changed".
                             events.push_back("start " + name + " " + TriggerName(trigger));
                         });
        QObject::connect(&scheduler, &CScheduler::RunFinished,
                         [this](const std::string& name, const UpdateOutcome& outcome) {
                             events.push_back("end " + name);
                             outcomes[name] = outcome;
                         });
    }

    // Waiting here keeps any run from signalling into `events` after the fixture members are gone.
    void TearDown() override { EXPECT_TRUE(WaitUntilIdle()); }

    /// A job that uploads "page NAME" as NAME.htm to the test server; `server` may name another.
    void AddJob(const std::string& name, JobSchedule schedule, std::string address = {}) {
        // The page text "page NAME" is what Uploaded compares against.
        WriteFile(work / (name + ".htm"), "page " + name);
        JobSettings settings;
        settings.sourcePath = work / (name + ".htm");
        settings.targetDirectory = work / "target";
        settings.ftpUser = "user";
        settings.ftpPassword = "secret";
        // An empty address means the fixture's own server; a test can pass an address that fails
        // instead.
        settings.ftpServer = address.empty() ? server.address() : address;
        settings.ftpDirectory = "www";
        // Schedule and settings are captured by value, but the watch lambda reads `watched[name]`
        // on each call, so a test that changes `watched` later changes what the scheduler watches;
        // `operator[]` yields an empty string for a job never named, meaning no watch.
        scheduler.SetJob(name,
                         JobSource{[schedule] { return schedule; }, [settings] { return settings; },
                                   [this, name] { return watched[name]; }});
    }

    // Runs once a day at hour:minute:second.
    static JobSchedule Daily(int hour, int minute, int second) {
        return {ScheduleMode::Daily, {hour, minute, second}};
    }
    // The hour is unused and set to zero; the job runs every hour at minute:second, e.g. Hours(30,
    // 0) at 03:30:00, 04:30:00 and so on.
    static JobSchedule Hours(int minute, int second) {
        return {ScheduleMode::Hours, {0, minute, second}};
    }

    // The scheduler sees only the moments a test ticks; setting the clock without Tick runs
    // nothing.
    void TickAt(std::time_t moment) {
        clock.Set(moment);
        scheduler.Tick();
    }

    // Idle means no run in progress and no job waiting in the queue; the result is whatever
    // ProcessEventsUntil returns, so false if the condition never became true.
    bool WaitUntilIdle() {
        return ProcessEventsUntil([this] {
            if (scheduler.Busy()) {
                return false;
            }
            for (const JobState& state : scheduler.States()) {
                if (state.queued) {
                    return false;
                }
            }
            return true;
        });
    }

    std::string Uploaded(const std::string& name) const {
        const std::string path = server.home() + "/www/" + name + ".htm";
        // "(none)" tells a missing upload apart from an empty page.
        return std::filesystem::exists(path) ? ReadFile(path) : std::string("(none)");
    }
};

TEST_F(SchedulerTest, TwoJobsDueInTheSameSecondBothRunOneAfterTheOther) {
    AddJob("prices", Daily(3, 0, 0));
    AddJob("timetable", Daily(3, 0, 0));
    // Due at xx:30:00, so it is not among the 03:00:00 runs.
    AddJob("status", Hours(30, 0));
    for (const std::string name : {"prices", "timetable", "status"}) {
        scheduler.Start(name);
    }
    // One second early: nothing is due yet.
    TickAt(LocalMoment(2, 59, 59));
    EXPECT_TRUE(events.empty());
    TickAt(LocalMoment(3, 0, 0));
    ASSERT_TRUE(WaitUntilIdle());
    // Both daily jobs run in full, one after the other, never interleaved.
    EXPECT_EQ(events, (std::vector<std::string>{"start prices schedule", "end prices",
                                                "start timetable schedule", "end timetable"}));
    EXPECT_EQ(Uploaded("prices"), "page prices");
    EXPECT_EQ(Uploaded("timetable"), "page timetable");
    EXPECT_EQ(Uploaded("status"), "(none)");

    // Each runs again only at its next due time: the Hours job at 03:30:00.
    events.clear();
    // 03:00:01 checks that the daily jobs do not run twice for the same second.
    TickAt(LocalMoment(3, 0, 1));
    TickAt(LocalMoment(3, 30, 0));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(events, (std::vector<std::string>{"start status schedule", "end status"}));
    const std::optional<JobState> prices = scheduler.State("prices");
    ASSERT_TRUE(prices.has_value());
    ASSERT_TRUE(prices->nextDue.has_value());
    // The next daily due time is the same moment one day later: 03:00:00 plus 86400 seconds.
    EXPECT_EQ(*prices->nextDue, LocalMoment(3, 0, 0) + 24 * 60 * 60);
    EXPECT_TRUE(prices->lastOutcome->Completed()) << prices->lastOutcome->reason;
}

TEST_F(SchedulerTest, AJobDueWhileAnotherUploadsWaitsAndRunsNext) {
    AddJob("first", Daily(3, 0, 0));
    AddJob("second", Hours(0, 5));
    scheduler.Start("first");
    scheduler.Start("second");
    {
        // The first run holds on at its upload until the second job has come due.
        const std::lock_guard<std::mutex> uploadGoesOn(UploadMutex());
        TickAt(LocalMoment(3, 0, 0));
        EXPECT_EQ(scheduler.RunningJob(), "first");
        // Hours(0, 5) makes "second" due at 03:00:05, while "first" is still running, so it is
        // queued instead of started.
        TickAt(LocalMoment(3, 0, 5));
        EXPECT_TRUE(scheduler.State("second")->queued);
        // Ticks while it waits neither lose nor double it.
        TickAt(LocalMoment(3, 0, 6));
        TickAt(LocalMoment(3, 0, 7));
    }
    // The lock was released when the block ended, so both runs can now finish.
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(events, (std::vector<std::string>{"start first schedule", "end first",
                                                "start second schedule", "end second"}));
    EXPECT_EQ(Uploaded("second"), "page second");
}

TEST_F(SchedulerTest, RetriesAreCountedPerJob) {
    // ClosedPortAddress makes this job's upload fail with a network error, as asserted below.
    AddJob("down", Daily(3, 0, 0), ClosedPortAddress());
    AddJob("up", Daily(3, 0, 0));
    scheduler.Start("down");
    scheduler.Start("up");
    const std::time_t three = LocalMoment(3, 0, 0);
    TickAt(three);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(outcomes["down"].failure, FailureKind::Network);
    EXPECT_TRUE(outcomes["up"].Completed()) << outcomes["up"].reason;
    // The first retry is one delay after the failure: 03:00:00 plus 60 seconds.
    EXPECT_EQ(scheduler.State("down")->retryDue, three + 60);
    EXPECT_FALSE(scheduler.State("up")->retryDue.has_value());

    // The failing job is tried after 1, 5 and 15 minutes; the other is left alone.
    std::time_t failedAt = three;
    // Each retry fails again at the moment it starts, so the next one is measured from there:
    // 03:01:00, then 03:06:00, then 03:21:00.
    for (const int delay : CScheduler::kRetryDelaysSeconds) {
        events.clear();
        // One second before the retry is due, nothing runs.
        TickAt(failedAt + delay - 1);
        EXPECT_TRUE(events.empty());
        TickAt(failedAt + delay);
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(events, (std::vector<std::string>{"start down retry", "end down"}));
        failedAt += delay;
    }
    // After the last listed delay, no further retry is set.
    EXPECT_FALSE(scheduler.State("down")->retryDue.has_value());
}

TEST_F(SchedulerTest, AClockJumpForwardRunsOnceAndBackRunsNothingTwice) {
    AddJob("page", Daily(3, 0, 0));
    // The clock is set before Start so the first due time is 03:00:00 of the same day.
    clock.Set(LocalMoment(1, 0, 0));
    scheduler.Start("page");
    // The machine slept from 01:00 to 05:00: the missed 03:00:00 runs once when it wakes.
    TickAt(LocalMoment(5, 0, 0));
    ASSERT_TRUE(WaitUntilIdle());
    // The tick after waking must not run the missed time again.
    TickAt(LocalMoment(5, 0, 1));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(events, (std::vector<std::string>{"start page schedule", "end page"}));

    // The clock is set back over 03:00:00: that second does not run a second time.
    events.clear();
    // Moving back to 02:59:59 and over 03:00:00 again must not repeat a run already done for that
    // second.
    TickAt(LocalMoment(2, 59, 59));
    TickAt(LocalMoment(3, 0, 0));
    TickAt(LocalMoment(3, 0, 1));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(events.empty());
}

TEST_F(SchedulerTest, StopAndStartAndRunNow) {
    // Hours(0, 0) is due on every full hour.
    AddJob("page", Hours(0, 0));
    scheduler.Start("page");
    scheduler.Stop("page");
    TickAt(LocalMoment(3, 0, 0));
    EXPECT_TRUE(events.empty());
    // A stopped job has no due time.
    EXPECT_FALSE(scheduler.State("page")->nextDue.has_value());

    // A run at once neither starts the schedule nor waits for it.
    EXPECT_TRUE(scheduler.RunNow("page"));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(events, (std::vector<std::string>{"start page immediate", "end page"}));
    // The run at once leaves the job stopped.
    EXPECT_FALSE(scheduler.State("page")->started);
    // An unknown job name gives false.
    EXPECT_FALSE(scheduler.RunNow("nobody"));

    // Started again, it runs from its next due time on, not for the one that passed.
    events.clear();
    // The clock still reads 03:00:00, so the next full hour is 04:00:00.
    scheduler.Start("page");
    TickAt(LocalMoment(3, 0, 1));
    EXPECT_TRUE(events.empty());
    TickAt(LocalMoment(4, 0, 0));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(events, (std::vector<std::string>{"start page schedule", "end page"}));
}

TEST_F(SchedulerTest, ARunWhoseSettingsCannotBeReadFailsWithTheReason) {
    // The settings callback throws, so the run fails as soon as it reads its settings; no watch
    // callback is given.
    scheduler.SetJob("broken", JobSource{[] { return Daily(3, 0, 0); },
                                         []() -> JobSettings {
                                             throw std::runtime_error("the job file is gone");
                                         }});
    EXPECT_TRUE(scheduler.RunNow("broken"));
    ASSERT_TRUE(WaitUntilIdle());
    // The exception's message becomes the outcome's reason and the failure counts as a file
    // failure.
    EXPECT_EQ(outcomes["broken"].failure, FailureKind::File);
    EXPECT_EQ(outcomes["broken"].reason, "the job file is gone");
}

TEST_F(SchedulerTest, AWatchedSourceThatChangesRunsItsJobThroughTheQueue) {
    AddJob("news", Daily(3, 0, 0));
    watched["news"] = work / "news.htm";
    // The watch callback already returns a path, but a job not yet started watches nothing.
    EXPECT_EQ(scheduler.WatchedSource("news"), "") << "a stopped job watches nothing";
    scheduler.Start("news");
    EXPECT_EQ(scheduler.WatchedSource("news"), work / "news.htm");

    WriteFile(work / "news.htm", "page news, edited");
    // A changed source runs only after the settle time, so the wait allows that plus fifteen
    // seconds.
    ASSERT_TRUE(ProcessEventsUntil([this] { return outcomes.count("news") != 0; },
                                   CSourceWatch::kSettleTime + std::chrono::seconds(15)));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(events, (std::vector<std::string>{"start news source changed", "end news"}));
    EXPECT_TRUE(outcomes["news"].Completed()) << outcomes["news"].reason;
    EXPECT_EQ(outcomes["news"].trigger, UpdateTrigger::SourceChanged);
    EXPECT_EQ(Uploaded("news"), "page news, edited");
    // The run log records the trigger of this run.
    EXPECT_NE(ReadFile(RunLogPath()).find("trigger=\"source changed\""), std::string::npos);

    // The watch follows the job: another source at the next tick, none once WATCH is off, and
    // none while the job is stopped or after it is removed.
    watched["news"] = work / "other.htm";
    // 02:59:59 is a tick at which no job is due; it only makes the scheduler ask each job's
    // callback for its source again.
    TickAt(LocalMoment(2, 59, 59));
    EXPECT_EQ(scheduler.WatchedSource("news"), work / "other.htm");
    watched["news"].clear();
    TickAt(LocalMoment(2, 59, 59));
    EXPECT_EQ(scheduler.WatchedSource("news"), "");
    watched["news"] = work / "news.htm";
    scheduler.Stop("news");
    TickAt(LocalMoment(2, 59, 59));
    EXPECT_EQ(scheduler.WatchedSource("news"), "");
    scheduler.Start("news");
    EXPECT_EQ(scheduler.WatchedSource("news"), work / "news.htm");
    // Removing the job drops its watch at once, with no tick needed.
    scheduler.RemoveJob("news");
    EXPECT_EQ(scheduler.WatchedSource("news"), "");
}

TEST_F(SchedulerTest, AWatchedRunThatFailsOnTheNetworkIsRetriedLikeAScheduledOne) {
    // An address where the upload fails with a network error, as asserted below.
    AddJob("offline", Daily(3, 0, 0), "127.0.0.1:9");
    watched["offline"] = work / "offline.htm";
    scheduler.Start("offline");
    WriteFile(work / "offline.htm", "page offline, edited");
    ASSERT_TRUE(ProcessEventsUntil([this] { return outcomes.count("offline") != 0; },
                                   CSourceWatch::kSettleTime + std::chrono::seconds(15)));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(outcomes["offline"].failure, FailureKind::Network) << outcomes["offline"].reason;
    const std::optional<JobState> state = scheduler.State("offline");
    ASSERT_TRUE(state->retryDue.has_value());
    // The clock never ticked, so the retry is measured from the fixture's starting moment,
    // 02:59:58, plus the first delay.
    EXPECT_EQ(*state->retryDue, LocalMoment(2, 59, 58) + CScheduler::kRetryDelaysSeconds[0]);
}

TEST(DescribeJobScheduleTest, NamesTheModeAndTime) {
    EXPECT_EQ(DescribeJobSchedule({ScheduleMode::Daily, {3, 0, 0}}), "Daily 03:00:00");
    // In Hours mode the hour (7 here) does not appear in the description.
    EXPECT_EQ(DescribeJobSchedule({ScheduleMode::Hours, {7, 15, 0}}), "Hourly at :15:00");
}

/// The jobs folder read into a scheduler.
class JobFolderTest : public testing::Test {
protected:
    TemporaryDirectory folder;
    CScheduler scheduler;
    // Built after `folder` and `scheduler` because it takes both; destroyed before them.
    CJobFolder jobs{&scheduler, folder.path()};

    void WriteJob(const std::string& name, const std::string& extra) {
        // A complete job file whose source is /web/NAME.htm; `extra` is appended after the base
        // keys, so tests can add keys or give later values.
        WriteFile(folder / (name + ".ini"), "[Setting]\nSource=/web/" + name +
                                                ".htm\nTarget=/out\nFTPUSER=web\n"
                                                "FTPS=127.0.0.1:9\nFTPDIR=www\n" +
                                                extra);
    }

    std::string ErrorOf(const std::string& name) const {
        for (const JobFile& job : jobs.Jobs()) {
            if (job.name == name) {
                return job.error;
            }
        }
        // Distinct from the empty error of a job that loaded without error.
        return "(no such job)";
    }
};

TEST_F(JobFolderTest, FilesAddedChangedAndRemovedWhileTheSchedulerRuns) {
    WriteJob("prices", "HOUR=04\nMINUTE=30\nSECOND=00\n");
    WriteJob("status", "MODE=Hours\nMINUTE=15\nSECOND=00\nENABLED=0\n");
    // Not an .ini file, so the rescan skips it.
    WriteFile(folder / "notes.txt", "not a job");
    // A space in the name makes it an invalid job name, so it never reaches the scheduler.
    WriteFile(folder / "bad name.ini", "[Setting]\n");
    jobs.Rescan();
    // Names are expected in name order.
    EXPECT_EQ(scheduler.JobNames(), (std::vector<std::string>{"prices", "status"}));
    EXPECT_EQ(DescribeJobSchedule(scheduler.State("prices")->schedule), "Daily 04:30:00");
    EXPECT_TRUE(scheduler.State("prices")->started);
    EXPECT_FALSE(scheduler.State("status")->started);  // disabled

    // A changed file changes its job; the settings of a run are read when it starts.
    WriteJob("prices", "MODE=Hours\nMINUTE=05\nSECOND=00\n");
    // The timestamp is set five seconds ahead so the rescan sees the file as changed even within
    // the clock's granularity.
    std::filesystem::last_write_time(
        folder / "prices.ini",
        std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    WriteJob("status", "MODE=Hours\nMINUTE=15\nSECOND=00\nENABLED=1\n");
    jobs.Rescan();
    EXPECT_EQ(DescribeJobSchedule(scheduler.State("prices")->schedule), "Hourly at :05:00");
    EXPECT_TRUE(scheduler.State("status")->started);

    std::filesystem::remove(folder / "status.ini");
    // Dashes, underscores and dots are allowed in a job name.
    WriteJob("new-page_2.v1", "");
    jobs.Rescan();
    // The removed file's job is gone and the new one is added.
    EXPECT_EQ(scheduler.JobNames(), (std::vector<std::string>{"new-page_2.v1", "prices"}));
}

TEST_F(JobFolderTest, ABrokenJobFileGivesAClearErrorForThatJobOnly) {
    WriteJob("good", "");
    const std::pair<const char*, const char*> broken[] = {
        {"no-server", "[Setting]\nSource=/a\nTarget=/b\nFTPUSER=u\nFTPDIR=d\n"},
        {"weekly", "MODE=Weekly\n"},
        {"late", "HOUR=25\n"},
        {"minute", "MINUTE=x\n"},
        {"switch", "ENABLED=yes\n"},
    };
    for (const auto& [name, text] : broken) {
        // Written whole, because WriteJob would add the FTPS line whose absence is the error under
        // test.
        if (std::string(name) == "no-server") {
            WriteFile(folder / "no-server.ini", text);
        } else {
            WriteJob(name, text);
        }
    }
    jobs.Rescan();
    // Only the good file becomes a job; each broken one keeps its own error.
    EXPECT_EQ(scheduler.JobNames(), (std::vector<std::string>{"good"}));
    EXPECT_EQ(ErrorOf("good"), "");
    EXPECT_NE(ErrorOf("no-server").find("has no FTPS value"), std::string::npos);
    // Each error quotes the key and value that could not be used.
    EXPECT_NE(ErrorOf("weekly").find("MODE=Weekly"), std::string::npos);
    EXPECT_NE(ErrorOf("late").find("HOUR=25"), std::string::npos);
    EXPECT_NE(ErrorOf("minute").find("MINUTE=x"), std::string::npos);
    EXPECT_NE(ErrorOf("switch").find("ENABLED=yes"), std::string::npos);
}

TEST_F(JobFolderTest, TheWatchFollowsWatchAndTheSourceOfTheJobFile) {
    const auto rewrite = [this](const std::string& name, const std::string& text) {
        WriteFile(folder / (name + ".ini"), text);
        // A later time, so the rescan sees the change even within the clock's granularity.
        std::filesystem::last_write_time(
            folder / (name + ".ini"),
            std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    };
    // Every key of a job except Source and WATCH, so each rewrite sets its own source.
    const std::string account = "Target=/out\nFTPUSER=web\nFTPS=127.0.0.1:9\nFTPDIR=www\n";
    WriteJob("watched", "WATCH=1\n");
    WriteJob("plain", "");
    WriteJob("disabled", "WATCH=1\nENABLED=0\n");
    jobs.Rescan();
    EXPECT_EQ(scheduler.WatchedSource("watched"), "/web/watched.htm");
    EXPECT_EQ(scheduler.WatchedSource("plain"), "");
    // WATCH=1 has no effect while ENABLED=0.
    EXPECT_EQ(scheduler.WatchedSource("disabled"), "") << "a disabled job runs by nothing";

    rewrite("watched", "[Setting]\nSource=/web/watched.htm\nWATCH=0\n" + account);
    // Turning WATCH on and moving Source in one rewrite makes the watch follow the new path.
    rewrite("plain", "[Setting]\nSource=/web/moved.htm\nWATCH=1\n" + account);
    jobs.Rescan();
    EXPECT_EQ(scheduler.WatchedSource("watched"), "");
    EXPECT_EQ(scheduler.WatchedSource("plain"), "/web/moved.htm");

    std::filesystem::remove(folder / "plain.ini");
    jobs.Rescan();
    // Removing the file removes the job and its watch.
    EXPECT_EQ(scheduler.WatchedSource("plain"), "");
}

TEST(JobNameTest, LettersDigitsDashUnderscoreAndDot) {
    for (const char* name : {"prices", "a-b_c.d", "Page2"}) {
        EXPECT_TRUE(IsValidJobName(name)) << name;
    }
    // Empty names, names starting with a dot, spaces, slashes and non-ASCII letters are all
    // refused.
    for (const char* name : {"", ".hidden", "a b", "a/b", "..", "名字"}) {
        EXPECT_FALSE(IsValidJobName(name)) << name;
    }
}

TEST(JobFileTest, WrittenJobReadsBackWithoutThePassword) {
    TemporaryDirectory config;
    JobSettings settings;
    settings.sourcePath = "/web/a.htm";
    settings.targetDirectory = "/out";
    settings.ftpUser = "web";
    settings.ftpPassword = "never stored";
    settings.ftpServer = "sftp://example.org";
    settings.ftpDirectory = "www";
    settings.replaceEnabled = 1;
    settings.pattern = "old";
    settings.replacement = "new";
    settings.replacementMode = "ALL";
    // The last argument writes the job as disabled.
    WriteJobFile(config / "jobs", "a", settings, {ScheduleMode::Hours, {0, 15, 30}}, false);
    const JobFile job = ReadJobFile(config / "jobs/a.ini");
    EXPECT_EQ(job.error, "");
    EXPECT_EQ(job.settings.sourcePath, "/web/a.htm");
    EXPECT_EQ(job.settings.pattern, "old");
    EXPECT_EQ(job.settings.replacementMode, "ALL");
    // The password is neither read back nor present anywhere in the written file.
    EXPECT_EQ(job.settings.ftpPassword, "");
    EXPECT_FALSE(job.enabled);
    EXPECT_EQ(DescribeJobSchedule(job.schedule), "Hourly at :15:30");
    EXPECT_EQ(ReadFile(config / "jobs/a.ini").find("never stored"), std::string::npos);
    // A name that leaves the jobs folder is refused with an exception.
    EXPECT_THROW(WriteJobFile(config / "jobs", "../a", settings, {}, true), std::invalid_argument);
}

}  // namespace
