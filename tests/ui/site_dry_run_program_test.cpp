// --dry-run of a job whose source is a folder, in the program itself with no display, against
// a real FTP server on 127.0.0.1: the printed diffs, applied with patch to the pages on the
// server, give exactly the pages the next run publishes, and nothing goes up meanwhile.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/ftp_test_server.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "pw-S1te!dry";

/// The .html files below `folder` by their relative paths, with their bytes.
std::map<std::string, std::string> Pages(const std::string& folder) {
    std::map<std::string, std::string> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".html") {
            pages[std::filesystem::relative(entry.path(), folder).string()] =
                ReadFile(entry.path().string());
        }
    }
    return pages;
}

class SiteDryRunProgramTest : public testing::Test {
protected:
    TemporaryDirectory home;
    TemporaryDirectory work;
    FtpTestServer server{kUser, kPassword};

    void SetUp() override {
        ASSERT_TRUE(server.running());
        std::filesystem::create_directory(server.home() + "/www");
        for (const char* folder : {"site", "site/news", "out"}) {
            std::filesystem::create_directory(work / folder);
        }
        WriteFile(home / ".netrc", "machine 127.0.0.1 login " + std::string(kUser) + " password " +
                                       kPassword + "\n");
        ::chmod((home / ".netrc").c_str(), 0600);
        WriteFile(work / "site/index.html", "<h1>Tide</h1>\n<p>(c) 2019</p>\n<p>Home</p>\n");
        WriteFile(work / "site/news/one.html", "<p>News of 2019</p>\n");
        WriteFile(work / "site/news/old.html", "<p>Old news</p>\n");
        std::filesystem::create_directories(home / "config/tidewell/jobs");
        WriteFile(home / "config/tidewell/jobs/site.ini",
                  "[Setting]\r\nSource=" + (work / "site") + "\r\nTarget=" + (work / "out") +
                      "\r\nFTPUSER=" + kUser + "\r\nFTPS=" + server.address() +
                      "\r\nFTPDIR=www\r\nREPLACE=1\r\nSREPLACE=2019\r\nTREPLACE=2026\r\n"
                      "REPLACETIME=ALL\r\nENABLED=1\r\n");
    }

    ProgramRun Run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), TidewellProgram());
        ProgramOptions options;
        options.environment = {"HOME=" + home.path(),
                               "XDG_CONFIG_HOME=" + (home / "config"),
                               "XDG_STATE_HOME=" + (home / "state"),
                               "LANG=C.UTF-8",
                               "TZ=UTC",
                               "PATH=/usr/bin:/bin"};
        return RunProgramCapturing(arguments, options);
    }

    std::string Remote() const { return server.home() + "/www"; }
};

TEST_F(SiteDryRunProgramTest, ItsDiffsTurnThePublishedSiteIntoTheNextOne) {
    const ProgramRun first = Run({"--run-once", "--job", "site"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::map<std::string, std::string> published = Pages(Remote());
    ASSERT_EQ(published.size(), 3u);

    // One page changed, one new, one whose source is gone, and one as it was.
    WriteFile(work / "site/index.html", "<h1>Tide</h1>\n<p>(c) 2019</p>\n<p>Welcome</p>\n");
    WriteFile(work / "site/news/two.html", "<p>More news of 2019</p>\n");
    std::filesystem::remove(work / "site/news/old.html");
    const ProgramRun dry = Run({"--run-once", "--dry-run", "--job", "site"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out.rfind("Site \"site\": \"" + (work / "site") + "\"\n", 0), 0u) << dry.out;
    EXPECT_NE(dry.out.find("Page \"news/old.html\": its source is gone; it would stay on the "
                           "server (DELETE=1 removes it)\n"),
              std::string::npos)
        << dry.out;
    EXPECT_NE(dry.out.find("Site: 2 pages would change, 1 unchanged, 0 failed; 1 page whose "
                           "source is gone would stay on the server"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(Pages(Remote()), published) << "nothing went up";

    // patch, given the whole output, turns the published site into what the run publishes.
    std::filesystem::copy(Remote(), work / "patched", std::filesystem::copy_options::recursive);
    WriteFile(work / "dry-run.out", dry.out);
    const ProgramRun patched = RunProgramCapturing(
        {"/usr/bin/patch", "--quiet", "-p1", "-d", work / "patched", "-i", work / "dry-run.out"});
    EXPECT_EQ(patched.status, 0) << patched.out << patched.err << dry.out;
    ASSERT_EQ(Run({"--run-once", "--job", "site"}).status, 0);
    EXPECT_EQ(Pages(work / "patched"), Pages(Remote()));
    EXPECT_EQ(ReadFile(Remote() + "/news/two.html"), "<p>More news of 2026</p>\n");

    // A page the rules fail on makes the dry run fail, naming it, and the others still show.
    WriteFile(home / "config/tidewell/jobs/site.ini",
              ReadFile(home / "config/tidewell/jobs/site.ini") + "MUSTMATCH=1\r\n");
    WriteFile(work / "site/news/two.html", "<p>No year</p>\n");
    const ProgramRun failing = Run({"--run-once", "--dry-run", "--job", "site"});
    EXPECT_EQ(failing.status, 1) << failing.err;
    EXPECT_NE(failing.err.find("1 page would fail: news/two.html: rule 1"), std::string::npos)
        << failing.err;
    EXPECT_NE(failing.out.find("Page \"index.html\": compared with the page last published"),
              std::string::npos)
        << failing.out;
}

}  // namespace
