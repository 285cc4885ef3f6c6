// The watch on a source file, on real files in a temporary folder: how an editor saves (in place
// or by rename), a source that keeps changing, a source that goes away and comes back.
#include "workflow/source_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/event_loop.h"
#include "support/temporary_directory.h"

namespace {

using namespace std::chrono_literals;

/// Long enough for a settled change to ask: the settle time and a few looks more.
constexpr auto kAskWait = CSourceWatch::kSettleTime + 4s;

class SourceWatchTest : public testing::Test {
protected:
    TemporaryDirectory folder;
    std::string source = folder / "page.htm";
    int asks = 0;

    std::unique_ptr<CSourceWatch> Watch() {
        auto watch = std::make_unique<CSourceWatch>(source);
        QObject::connect(watch.get(), &CSourceWatch::RunWanted, [this] { ++asks; });
        return watch;
    }

    /// Waits for the first ask, then long enough for a second one to show.
    void ExpectOneAsk() {
        EXPECT_TRUE(ProcessEventsUntil([this] { return asks > 0; }, kAskWait));
        ProcessEventsFor(CSourceWatch::kSettleTime + 1s);
        EXPECT_EQ(asks, 1);
    }
};

struct SaveCase {
    const char* how;
    std::function<void(const std::string& path, const std::string& content)> save;
};

TEST_F(SourceWatchTest, ASaveInPlaceOrByRenameAsksOnceAfterItSettles) {
    const SaveCase cases[] = {
        {"in place",
         [](const std::string& path, const std::string& content) { WriteFile(path, content); }},
        {"by rename",
         [](const std::string& path, const std::string& content) {
             // An editor's safe save: a new file beside the old one, renamed over it.
             WriteFile(path + ".new", content);
             std::filesystem::rename(path + ".new", path);
         }},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.how);
        asks = 0;
        WriteFile(source, "first");
        const auto watch = Watch();
        ProcessEventsFor(300ms);
        EXPECT_EQ(asks, 0) << "the page as it was when the watch began asks nothing";
        c.save(source, "second, longer");
        ExpectOneAsk();
        // The watch goes on after the save: a second save asks once more (after the interval).
        c.save(source, "third");
        EXPECT_TRUE(ProcessEventsUntil([this] { return asks == 2; },
                                       CSourceWatch::kMinimumInterval + kAskWait));
    }
}

TEST_F(SourceWatchTest, ASourceThatKeepsChangingForThirtySecondsAsksAtMostFourTimes) {
    // Every second it never settles; every three seconds it settles each time, and only the
    // minimum interval keeps it from asking after every write.
    for (const auto period : {1s, 3s}) {
        SCOPED_TRACE("written every " + std::to_string(period.count()) + " s");
        asks = 0;
        WriteFile(source, "0");
        const auto watch = Watch();
        for (auto written = 0s; written < 30s; written += period) {
            ProcessEventsFor(period);
            WriteFile(source, std::to_string(written.count()));
        }
        EXPECT_TRUE(ProcessEventsUntil([this] { return asks > 0; }, kAskWait))
            << "the source is published once it settles";
        ProcessEventsFor(CSourceWatch::kMinimumInterval);
        EXPECT_GE(asks, 1);
        EXPECT_LE(asks, 4);
    }
}

TEST_F(SourceWatchTest, AMissingSourceAsksNothingUntilItReturns) {
    WriteFile(source, "page");
    const auto watch = Watch();
    std::filesystem::remove(source);
    // Other files of the folder come and go meanwhile.
    WriteFile(folder / "other.htm", "not the source");
    ProcessEventsFor(kAskWait);
    EXPECT_EQ(asks, 0);
    WriteFile(source, "page again");
    ExpectOneAsk();
}

TEST_F(SourceWatchTest, ASourceInAFolderMadeLaterIsWatchedOnceItIsThere) {
    source = folder / "later/page.htm";
    const auto watch = Watch();
    std::filesystem::create_directory(folder / "later");
    WriteFile(source, "page");
    ExpectOneAsk();
}

TEST_F(SourceWatchTest, AFolderOfPagesAsksOnceForABurstAcrossFoldersAndNeverForFilesNotPicked) {
    for (const char* sub : {"site", "site/news", "site/news/2026"}) {
        std::filesystem::create_directory(folder / sub);
    }
    WriteFile(folder / "site/index.html", "home");
    WriteFile(folder / "site/news/2026/deep.html", "deep");
    auto watch = std::make_unique<CSourceWatch>(WatchTarget{folder / "site", "", ""});
    QObject::connect(watch.get(), &CSourceWatch::RunWanted, [this] { ++asks; });
    WriteFile(folder / "site/style.css", "p {}");
    WriteFile(folder / "site/news/.draft.html", "hidden");
    ProcessEventsFor(kAskWait);
    EXPECT_EQ(asks, 0) << "files that are no pages ask nothing";
    // A generator rewriting the site: pages in place, new ones, a new folder, one removed.
    WriteFile(folder / "site/index.html", "home again");
    WriteFile(folder / "site/news/2026/deep.html", "deeper");
    std::filesystem::create_directory(folder / "site/news/2027");
    WriteFile(folder / "site/news/2027/new.html", "new");
    std::filesystem::remove(folder / "site/news/2026/deep.html");
    ExpectOneAsk();
}

TEST(FolderSignatureTest, EveryChangeOfAPickedPageChangesItAndNothingElseDoes) {
    TemporaryDirectory folder;
    const std::string site = folder / "site";
    const WatchTarget target{site, "*.html", "drafts"};
    struct Change {
        const char* what;
        std::function<void()> make;
        bool changes;
    };
    const Change changes[] = {
        {"a page written in place, deep down",
         [&] { WriteFile(site + "/a/b/deep.html", "other bytes"); }, true},
        {"a page added", [&] { WriteFile(site + "/a/added.html", "new"); }, true},
        {"a page removed", [&] { std::filesystem::remove(site + "/top.html"); }, true},
        {"a page renamed",
         [&] { std::filesystem::rename(site + "/a/b/deep.html", site + "/a/b/moved.html"); }, true},
        {"a file not picked", [&] { WriteFile(site + "/a/style.css", "p {}"); }, false},
        {"a page in an excluded folder", [&] { WriteFile(site + "/drafts/x.html", "x"); }, false},
        {"a hidden page", [&] { WriteFile(site + "/.hidden.html", "x"); }, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        std::filesystem::remove_all(site);
        for (const char* sub : {"", "/a", "/a/b", "/drafts"}) {
            std::filesystem::create_directory(site + sub);
        }
        WriteFile(site + "/top.html", "top");
        WriteFile(site + "/a/b/deep.html", "deep");
        std::vector<std::string> folders;
        const FileSignature before = ReadFolderSignature(target, &folders);
        EXPECT_TRUE(before.exists);
        EXPECT_EQ(folders, (std::vector<std::string>{site, site + "/a/b"}));
        change.make();
        EXPECT_EQ(ReadFolderSignature(target) != before, change.changes);
    }
    EXPECT_FALSE(ReadFolderSignature(WatchTarget{folder / "missing"}).exists);
}

TEST(FileSignatureTest, SizeTimeAndInodeTellVersionsApart) {
    TemporaryDirectory folder;
    const std::string path = folder / "page.htm";
    EXPECT_FALSE(ReadFileSignature(path).exists);
    WriteFile(path, "one");
    const FileSignature first = ReadFileSignature(path);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3);
    // Same size and time, another file renamed over it: still another version.
    WriteFile(path + ".new", "two");
    std::filesystem::last_write_time(path + ".new", std::filesystem::last_write_time(path));
    std::filesystem::rename(path + ".new", path);
    const FileSignature second = ReadFileSignature(path);
    EXPECT_EQ(second.size, first.size);
    EXPECT_EQ(second.modifiedNs, first.modifiedNs);
    EXPECT_NE(second, first);
    EXPECT_FALSE(ReadFileSignature(folder.path()).exists) << "a folder is no source";
}

}  // namespace
