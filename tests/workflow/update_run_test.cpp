// One run of the update without a window: its outcome, reasons and what it leaves behind, on
// real files and a real FTP server.
#include "workflow/update_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "support/ftp_test_server.h"
#include "support/temporary_directory.h"
#include "tests/workflow/ftp_job_settings.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "s3cret-Pass";

// Each test gets a fresh work folder and its own FTP server. Local source and target folders are
// made under the work folder, and the remote page goes to "www" under the server's home.
class UpdateRunTest : public testing::Test {
protected:
    TemporaryDirectory work;
    FtpTestServer server{kUser, kPassword};

    void SetUp() override {
        // A server that failed to start would turn every later expectation into a misleading
        // network failure, so the test stops here instead.
        ASSERT_TRUE(server.running());
        std::filesystem::create_directory(work / "source");
        std::filesystem::create_directory(work / "target");
        std::filesystem::create_directory(server.home() + "/www");
    }

    JobSettings Settings() const {
        JobSettings settings = FtpJobSettings(work / "source/index.html", work / "target",
                                              server.address(), kUser, kPassword);
        // "ALL" replaces every match. The completed run below counts two replacements because of
        // this mode.
        settings.replacementMode = "ALL";
        return settings;
    }

    // The remote and local page paths are where every test looks for what a run published.
    std::string Remote() const { return server.home() + "/www/index.html"; }
    std::string Target() const { return work / "target/index.html"; }
};

TEST_F(UpdateRunTest, CompletedRunPublishesTheRewriteAndCountsIt) {
    WriteFile(work / "source/index.html", "<p>2025</p>\n<p>(c) 2025</p>\n");
    JobSettings settings = Settings();
    settings.replaceEnabled = 1;
    settings.pattern = "\\b2025\\b";
    settings.replacement = "2026";
    // The callback collects each stage the run reports, in order, for the comparison below.
    std::vector<UpdateStage> stages;
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::Immediate,
                                            [&](UpdateStage stage) { stages.push_back(stage); });
    EXPECT_TRUE(outcome.Completed()) << outcome.reason;
    EXPECT_EQ(outcome.replacements, 2);
    // The rewrite keeps the length: "<p>2026</p>\n" is 12 bytes and "<p>(c) 2026</p>\n" is 16, so
    // 28 bytes are published.
    EXPECT_EQ(outcome.bytes, 28u);
    EXPECT_EQ(ReadFile(Remote()), "<p>2026</p>\n<p>(c) 2026</p>\n");
    EXPECT_EQ(ReadFile(Target()), ReadFile(Remote()));
    EXPECT_EQ(stages, (std::vector<UpdateStage>{UpdateStage::Reading, UpdateStage::Replacing,
                                                UpdateStage::Writing, UpdateStage::Uploading}));
    // A completed outcome is described with its byte count and replacement count.
    EXPECT_EQ(DescribeOutcome(outcome), "Completed, 28 bytes, 2 replacements");
}

/// A failure, what kind it is, and a piece its reason must hold.
struct FailureCase {
    // The name labels the test instance and is what PrintTo shows.
    const char* name;
    // Changes the otherwise working settings so that exactly this failure happens; the work folder
    // path is passed for cases that point at missing local paths.
    void (*arrange)(JobSettings&, const std::string& work);
    FailureKind kind;
    const char* reasonPart;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class UpdateRunFailureTest : public UpdateRunTest,
                             public testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateRunFailureTest, FailsWithItsKindAndReasonAndLeavesTheLivePageAlone) {
    // A mebibyte of 'a' with no 'b' is the input the runaway pattern case needs. The other cases
    // read it too, so their run has a large page at hand when it fails.
    WriteFile(work / "source/index.html", std::string(1024 * 1024, 'a'));
    WriteFile(Target(), "previous target");
    WriteFile(Remote(), "live page");
    JobSettings settings = Settings();
    // The settings are otherwise valid, so any failure comes only from what arrange changed.
    GetParam().arrange(settings, work.path());
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::Schedule);
    EXPECT_EQ(outcome.failure, GetParam().kind);
    EXPECT_NE(outcome.reason.find(GetParam().reasonPart), std::string::npos) << outcome.reason;
    // No reason, whatever its kind, may carry the password or span more than one line.
    EXPECT_EQ(outcome.reason.find(kPassword), std::string::npos) << outcome.reason;
    EXPECT_EQ(outcome.reason.find('\n'), std::string::npos) << outcome.reason;
    // The live remote page survives every kind of failure, including the ones found only after
    // reading and rewriting the source.
    EXPECT_EQ(ReadFile(Remote()), "live page");
    // A failed outcome is described as "Error: " followed by its reason.
    EXPECT_EQ(DescribeOutcome(outcome), "Error: " + outcome.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UpdateRunFailureTest,
    testing::Values(
        FailureCase{
            "MissingSource",
            [](JobSettings& s, const std::string& w) { s.sourcePath = w + "/nothing.html"; },
            FailureKind::File, "No such file or directory"},
        FailureCase{"MissingTargetFolder",
                    [](JobSettings& s, const std::string& w) { s.targetDirectory = w + "/gone"; },
                    FailureKind::File, "/gone/index.html"},
        FailureCase{"RunawayPattern",
                    [](JobSettings& s, const std::string&) {
                        s.replaceEnabled = 1;
                        // With no 'b' in the source, this pattern can never match. The expected
                        // reason shows that the run gives up on it instead of finishing.
                        s.pattern = "(a|aa)+b\\1";
                    },
                    FailureKind::Pattern, "\"(a|aa)+b\\1\" needed too much work"},
        FailureCase{"WrongPassword",
                    [](JobSettings& s, const std::string&) { s.ftpPassword = "wrong"; },
                    FailureKind::Network, "530"},
        FailureCase{"MissingRemoteFolder",
                    [](JobSettings& s, const std::string&) { s.ftpDirectory = "nowhere"; },
                    FailureKind::Network, "nowhere"},
        FailureCase{"ClosedPort",
                    [](JobSettings& s, const std::string&) { s.ftpServer = ClosedPortAddress(); },
                    FailureKind::Network, "refused"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A pattern failure stops the run before the target is written and before any connection is made.
// The server logs no CONNECT event, and the remote page is never created.
TEST_F(UpdateRunTest, AStoppedPatternWritesNothing) {
    WriteFile(Target(), "previous target");
    JobSettings settings = Settings();
    settings.replaceEnabled = 1;
    settings.pattern = "(a|aa)+b\\1";
    settings.replacement = "x";
    // The source is written after the settings, which is fine because RunUpdate reads it only when
    // called.
    WriteFile(work / "source/index.html", std::string(1024 * 1024, 'a'));
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::Immediate);
    EXPECT_EQ(outcome.failure, FailureKind::Pattern);
    EXPECT_EQ(ReadFile(Target()), "previous target");
    EXPECT_FALSE(FileExists(Remote()));
    // Each line of the server's event log is checked, so even a connection that sent nothing would
    // be caught.
    for (const std::string& line : server.Events()) {
        EXPECT_NE(line, "CONNECT");
    }
}

// The same malformed rule gives two results, depending on whether the settings name a job. With no
// job, the run completes and leaves a note; with a job, the run fails before anything is
// published.
TEST_F(UpdateRunTest, AMalformedRuleOneRefusesAJobsRunButTheSettingsFileOnlyWarns) {
    WriteFile(work / "source/index.html", "<p>(c) 2025</p>");
    JobSettings settings = Settings();
    settings.replaceEnabled = 1;
    settings.pattern = "(?<y\\d{4}";
    settings.replacement = "2026";
    // The settings file's rule 1 keeps the reading it always had, with a warning.
    const UpdateOutcome own = RunUpdate(settings, UpdateTrigger::Immediate);
    // The settings file's own run still completes despite the malformed pattern.
    EXPECT_TRUE(own.Completed()) << own.reason;
    EXPECT_FALSE(own.notes.empty());
    // A job refuses it however it is run (its page in the window runs these settings too).
    std::filesystem::remove(Remote());
    // Both outputs of the first run are removed, so the absence checks below show that the job's
    // run wrote neither.
    std::filesystem::remove(Target());
    // A non-empty job name makes this a job's run, which refuses the malformed rule.
    settings.job = "news";
    const UpdateOutcome job = RunUpdate(settings, UpdateTrigger::Immediate);
    EXPECT_EQ(job.failure, FailureKind::Pattern);
    EXPECT_NE(job.reason.find("rule 1"), std::string::npos) << job.reason;
    EXPECT_FALSE(FileExists(Remote()));
    EXPECT_FALSE(FileExists(Target()));
}

// The remote folder's name contains the password. The reason may repeat the folder exactly as
// typed, but nothing after that, which comes from the server, may show it.
TEST_F(UpdateRunTest, APasswordInAServerReplyIsHiddenButTheProgramsOwnTextIsNot) {
    // The folder's name holds the password: the reason names the folder as the user typed it,
    // and what the server says about it holds no password.
    WriteFile(work / "source/index.html", "page");
    JobSettings settings = Settings();
    settings.ftpDirectory = std::string("missing-") + kPassword;
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::Immediate);
    ASSERT_EQ(outcome.failure, FailureKind::Network);
    // The program's own text names the folder with the password intact.
    const std::string named = "Folder \"missing-" + std::string(kPassword) + "\" not found";
    EXPECT_EQ(outcome.reason.rfind(named, 0), 0u) << outcome.reason;
    // The search starts after the program's own text, so only the part that repeats the server's
    // reply is checked for the password.
    EXPECT_EQ(outcome.reason.find(kPassword, named.size()), std::string::npos) << outcome.reason;
}

// Two temporary upload files lie in the remote folder: one dated three days back, and one with the
// current time. The run removes only the old one and reports the removal as its single note.
TEST_F(UpdateRunTest, AnUploadRemovesTemporaryFilesThatEarlierUploadsLeftDaysAgo) {
    const std::string stale = server.home() + "/www/.index.html.tidewell-part-00000000deadbeef";
    const std::string fresh = server.home() + "/www/.index.html.tidewell-part-00000000cafef00d";
    WriteFile(stale, "cut off three days ago");
    WriteFile(fresh, "still going on");
    // Three days is 3 × 24 × 60 × 60 = 259200 seconds before now.
    const std::time_t threeDaysAgo = std::time(nullptr) - 3 * 24 * 60 * 60;
    // utimes takes the access time first and then the modification time; both are set to the same
    // moment.
    const timeval old[2] = {{threeDaysAgo, 0}, {threeDaysAgo, 0}};
    ASSERT_EQ(::utimes(stale.c_str(), old), 0);
    WriteFile(work / "source/index.html", "page");
    const UpdateOutcome outcome = RunUpdate(Settings(), UpdateTrigger::Immediate);
    ASSERT_TRUE(outcome.Completed()) << outcome.reason;
    EXPECT_FALSE(FileExists(stale));
    EXPECT_TRUE(FileExists(fresh));
    // The note names the removed file without its folder.
    ASSERT_EQ(outcome.notes.size(), 1u) << testing::PrintToString(outcome.notes);
    EXPECT_EQ(outcome.notes[0].rfind("Removed \".index.html.tidewell-part-00000000deadbeef\"", 0),
              0u)
        << outcome.notes[0];
}

// The source folder is writable by everyone. The source is replaced by a link that another user
// owns, pointing at a private file of the test's user. The run refuses to follow that link, while
// a link the user owns in the same place is followed.
TEST_F(UpdateRunTest, ASourceSwappedForAnotherUsersLinkInASharedFolderIsNeverPublished) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a link of another user needs root to make";
    }
    // A team's folder holds the source; a co-editor replaces it by a link to a private file.
    ASSERT_EQ(::chmod((work / "source").c_str(), 0777), 0);
    // The link's target belongs to the test's own user, so only the link's owner differs from the
    // user's own case below.
    WriteFile(work / "id_ed25519", "PRIVATE KEY");
    std::filesystem::create_symlink(work / "id_ed25519", work / "source/index.html");
    // lchown changes the owner of the link itself, not of the file it points to; passing gid -1
    // leaves the group as it is.
    ASSERT_EQ(::lchown((work / "source/index.html").c_str(), 65534, static_cast<gid_t>(-1)), 0);
    const UpdateOutcome outcome = RunUpdate(Settings(), UpdateTrigger::Schedule);
    EXPECT_EQ(outcome.failure, FailureKind::File);
    EXPECT_NE(outcome.reason.find("symbolic link of another user"), std::string::npos)
        << outcome.reason;
    EXPECT_FALSE(FileExists(Remote()));
    EXPECT_FALSE(FileExists(Target()));

    // The user's own link there is followed.
    std::filesystem::remove(work / "source/index.html");
    // The second half reuses the same world-writable folder, so the link's owner is the only thing
    // that decides the outcome.
    WriteFile(work / "page.html", "<p>page</p>");
    std::filesystem::create_symlink(work / "page.html", work / "source/index.html");
    const UpdateOutcome own = RunUpdate(Settings(), UpdateTrigger::Schedule);
    EXPECT_TRUE(own.Completed()) << own.reason;
    EXPECT_EQ(ReadFile(Remote()), "<p>page</p>");
}

}  // namespace
