// The walk of a site folder: which files become pages, on a real temporary folder.
#include "workflow/site_pages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_exception.h"
#include "support/temporary_directory.h"

namespace {

/// A small site: pages at the top and two levels down, files that are no pages, a hidden folder.
class SitePagesTest : public testing::Test {
protected:
    // A real temporary folder holding the site, filled again for each test by SetUp.
    TemporaryDirectory site;

    void SetUp() override {
        // `.git` and `.hidden.html` hold .html names, yet the default case expects neither of
        // them, so entries whose names start with a dot are not picked by default.
        for (const char* folder : {"news", "news/2026", "drafts", "css", ".git"}) {
            std::filesystem::create_directory(site / folder);
        }
        for (const char* file :
             {"index.html", "about.htm", "notes.txt", "news/one.html", "news/2026/two.html",
              "drafts/wip.html", "css/site.css", ".git/HEAD.html", ".hidden.html"}) {
            WriteFile(site / file, std::string("<p>") + file + "</p>");
        }
    }
};

// `include` and `exclude` are space-separated lists. `pages` lists the expected picks in the order
// of their paths.
struct PatternCase {
    const char* name;
    const char* include;
    const char* exclude;
    std::vector<std::string> pages;
};

// Lets gtest print only the case's name when a parameter is shown in a failure.
void PrintTo(const PatternCase& patternCase, std::ostream* out) {
    *out << patternCase.name;
}

class SitePatternTest : public SitePagesTest, public testing::WithParamInterface<PatternCase> {};

TEST_P(SitePatternTest, PicksThePagesThePatternsName) {
    const PatternCase& patternCase = GetParam();
    const SitePatterns patterns{SplitPatternList(patternCase.include),
                                SplitPatternList(patternCase.exclude)};
    const SiteListing listing = ListSitePages(site.path(), patterns);
    EXPECT_EQ(listing.pages, patternCase.pages);
    // Nothing here is a link, a pipe or unreadable, so nothing is reported as skipped.
    EXPECT_TRUE(listing.skipped.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, SitePatternTest,
    testing::Values(
        PatternCase{
            "DefaultPicksHtmlAndHtmAtEveryDepth",
            "",
            "",
            {"about.htm", "drafts/wip.html", "index.html", "news/2026/two.html", "news/one.html"}},
        PatternCase{"NamePatternOnly", "*.htm", "", {"about.htm"}},
        PatternCase{"SeveralIncludes", "*.txt  *.css", "", {"css/site.css", "notes.txt"}},
        PatternCase{"ExcludedFolderIsNotEntered",
                    "",
                    "drafts",
                    {"about.htm", "index.html", "news/2026/two.html", "news/one.html"}},
        PatternCase{"ExcludeByName",
                    "",
                    "one.html wip.*",
                    {"about.htm", "index.html", "news/2026/two.html"}},
        PatternCase{"PathPatternStarStopsAtSlash", "news/*.html", "", {"news/one.html"}},
        PatternCase{"PathPatternExclude",
                    "",
                    "news/*/*.html",
                    {"about.htm", "drafts/wip.html", "index.html", "news/one.html"}},
        PatternCase{"NothingPicked", "*.php", "", {}}),
    [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

TEST_F(SitePagesTest, LinksAndOtherNonFilesAreSkippedWithTheirReason) {
    TemporaryDirectory outside;
    WriteFile(outside / "secret.html", "<p>outside</p>");
    // Links to outside, to a folder and to pages inside the site: none of them may be picked,
    // whatever they lead to.
    ASSERT_EQ(::symlink((outside / "secret.html").c_str(), (site / "linked.html").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), (site / "elsewhere").c_str()), 0);
    ASSERT_EQ(::symlink("index.html", (site / "inside.html").c_str()), 0);
    ASSERT_EQ(::symlink("notes.txt", (site / "notes-link.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo((site / "news/pipe.html").c_str(), 0600), 0);

    // notes-link.txt is not picked by name and leads to no folder, so it is left out without being
    // reported.
    const SiteListing listing = ListSitePages(site.path(), {});
    EXPECT_EQ(listing.pages, (std::vector<std::string>{"about.htm", "drafts/wip.html", "index.html",
                                                       "news/2026/two.html", "news/one.html"}));
    std::vector<std::pair<std::string, std::string>> skipped;
    for (const SkippedSiteEntry& entry : listing.skipped) {
        skipped.emplace_back(entry.relativePath, entry.reason);
    }
    // A link not picked and leading to no folder is not mentioned; a pipe would keep the run
    // waiting.
    const std::string link = "it is a symbolic link, which is never followed";
    EXPECT_EQ(skipped, (std::vector<std::pair<std::string, std::string>>{
                           {"elsewhere", link},
                           {"inside.html", link},
                           {"linked.html", link},
                           {"news/pipe.html", "it is not a regular file"}}));
}

TEST_F(SitePagesTest, WhatCannotBeReadIsSkippedWithItsReasonAndTheRestListed) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop root";
    }
    ::chmod((site / "about.htm").c_str(), 0);
    ::chmod((site / "drafts").c_str(), 0);

    const SiteListing listing = ListSitePages(site.path(), {});
    ::chmod((site / "drafts").c_str(), 0700);
    EXPECT_EQ(listing.pages,
              (std::vector<std::string>{"index.html", "news/2026/two.html", "news/one.html"}));
    ASSERT_EQ(listing.skipped.size(), 2u);
    EXPECT_EQ(listing.skipped[0].relativePath, "about.htm");
    EXPECT_NE(listing.skipped[0].reason.find("cannot be read"), std::string::npos);
    // A folder is reported with a trailing slash, after the file that comes before it by path.
    EXPECT_EQ(listing.skipped[1].relativePath, "drafts/");
    EXPECT_NE(listing.skipped[1].reason.find("cannot be opened"), std::string::npos);
}

TEST_F(SitePagesTest, AFolderThatIsMissingOrAFileIsAnError) {
    // A missing folder and a path that is a file both throw, instead of giving an empty listing.
    EXPECT_THROW(ListSitePages(site / "missing", {}), CFileException);
    EXPECT_THROW(ListSitePages(site / "index.html", {}), CFileException);
}

}  // namespace
