// The target file is written only when it does not already hold the page: a run that changes
// nothing leaves the target folder as it was (so that tools copying it on see nothing new), and
// anything but the user's own regular file with exactly the page's bytes is replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_replacement.h"
#include "support/temporary_directory.h"
#include "transfer/sha256_text.h"
#include "workflow/private_page.h"

namespace {

constexpr const char* kPage = "<p>the page of this run</p>\n";
constexpr const char* kOther = "<p>the page of last run</p>\n";  // as long as kPage

struct TargetCase {
    const char* what;
    /// Puts something at `target` before the page is written; `work` is a folder for anything
    /// else the case needs.
    std::function<void(const std::string& target, const std::string& work)> prepare;
    bool keptAsItWas;
};

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(TargetWriteTest, OnlyTheUsersOwnFileWithThePagesBytesIsLeftAsItWas) {
    const std::vector<TargetCase> cases = {
        {"the same bytes",
         [](const std::string& target, const std::string&) { WriteFile(target, kPage); }, true},
        {"other bytes of the same length",
         [](const std::string& target, const std::string&) { WriteFile(target, kOther); }, false},
        {"the page and one byte more",
         [](const std::string& target, const std::string&) {
             WriteFile(target, std::string(kPage) + "x");
         },
         false},
        {"the page cut short",
         [](const std::string& target, const std::string&) {
             WriteFile(target, std::string(kPage).substr(1));
         },
         false},
        {"nothing", [](const std::string&, const std::string&) {}, false},
        {"a link to a file with the same bytes",
         [](const std::string& target, const std::string& work) {
             WriteFile(work + "/elsewhere.html", kPage);
             std::filesystem::create_symlink(work + "/elsewhere.html", target);
         },
         false},
        // Opened without waiting for a writer: a pipe left at the target's name must not hang.
        {"a pipe",
         [](const std::string& target, const std::string&) {
             ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
         },
         false},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory work;
        const std::string target = work / "index.html";
        c.prepare(target, work.path());
        struct stat before {};
        const bool existed = ::lstat(target.c_str(), &before) == 0;
        {
            CPrivatePage page("index.html");
            ReplaceFileContent(page.Path(), kPage, std::string(kPage).size());
            page.WriteTarget(target);
            EXPECT_EQ(page.Digest().sha256, Sha256Hex(kPage, std::string(kPage).size()));
            EXPECT_EQ(page.Digest().size, static_cast<long long>(std::string(kPage).size()));
        }
        const struct stat after = StatusOf(target);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(ReadFile(target), kPage);
        if (c.keptAsItWas) {
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        } else if (existed) {
            EXPECT_NE(after.st_ino, before.st_ino);
        }
        if (std::string(c.what).find("link") != std::string::npos) {
            EXPECT_EQ(ReadFile(work / "elsewhere.html"), kPage);
        }
    }
}

TEST(TargetWriteTest, AnotherUsersFileWithThePagesBytesIsReplacedByTheUsersOwn) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    TemporaryDirectory work;
    const std::string target = work / "index.html";
    WriteFile(target, kPage);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    CPrivatePage page("index.html");
    ReplaceFileContent(page.Path(), kPage, std::string(kPage).size());
    page.WriteTarget(target);
    const struct stat after = StatusOf(target);
    EXPECT_EQ(after.st_uid, ::geteuid());
    EXPECT_EQ(ReadFile(target), kPage);
}

}  // namespace
