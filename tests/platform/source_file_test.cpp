// Opening a source that may lie in a folder others write: their links are refused, the user's
// own are followed.
#include "platform/source_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/temporary_directory.h"

namespace {

// Owner given to links that must count as another user's. The tests that make such links run only
// as root (uid 0), so this uid differs from the effective user.
constexpr uid_t kOtherUser = 65534;

/// A link at `path` to `target`, owned by `owner`.
void MakeLink(const std::string& target, const std::string& path, uid_t owner) {
    // lchown changes the owner of the link itself, not of its target. A group of -1 leaves the
    // group as it is. The ASSERT leaves only this helper when it fails, and the calling test goes
    // on.
    std::filesystem::create_symlink(target, path);
    ASSERT_EQ(::lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

// OpenSourceFile either opens the file or throws the CFileException the tests catch. The whole
// content is returned so a case can tell whether the secret was reached.
std::string ReadSource(const std::string& path) {
    CFile file;
    OpenSourceFile(file, path);
    return file.ReadWhole();
}

// Each case builds a fresh work folder holding a "secret" file and a "folder" whose mode is set.
// Its arrange step then puts something at folder/page.html, and the test checks whether reading it
// yields the secret or throws with the expected reason.
TEST(SourceFileTest, FollowsOnlyLinksNobodyElseCouldHavePutThere) {
    // lchown to a uid other than one's own needs root, so without root the test cannot build the
    // cases of another user's link.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a link of another user needs root to make";
    }
    struct Case {
        const char* name;
        // The mode is set after the folder is made, so the umask does not weaken it. 0755 leaves a
        // root-owned folder writable by its owner alone, while 0775 and 0777 let others write it.
        unsigned folderMode;  // of the folder that holds the source's name
        /// Makes the source at `source`; `secret` is a file of the user's own elsewhere.
        std::function<void(const std::string& source, const std::string& secret,
                           const std::string& work)>
            arrange;
        // A substring looked for in the exception's reason, not the whole message.
        const char* refusal;  // null: the secret is read
    };
    const uid_t me = ::geteuid();
    const Case cases[] = {
        {"the user's own link in a shared folder", 0777,
         [me](const std::string& s, const std::string& secret, const std::string&) {
             MakeLink(secret, s, me);
         },
         nullptr},
        {"another user's link in the user's own folder", 0755,
         [](const std::string& s, const std::string& secret, const std::string&) {
             MakeLink(secret, s, kOtherUser);
         },
         nullptr},
        {"a relative link of the user's own", 0777,
         [me](const std::string& s, const std::string&, const std::string&) {
             // A relative target resolves from the link's own folder: work/folder/../secret is
             // work/secret.
             MakeLink("../secret", s, me);
         },
         nullptr},
        {"another user's link in a folder everyone writes", 0777,
         [](const std::string& s, const std::string& secret, const std::string&) {
             MakeLink(secret, s, kOtherUser);
         },
         "it is a symbolic link of another user in a folder that others may write"},
        {"another user's link in a group's folder", 0775,
         [](const std::string& s, const std::string& secret, const std::string&) {
             MakeLink(secret, s, kOtherUser);
         },
         "it is a symbolic link of another user"},
        {"the user's link to another user's link in a shared folder", 0755,
         [me](const std::string& s, const std::string& secret, const std::string& w) {
             // The user's own link leads to a link of another user that sits in a team folder
             // everyone may write. The second hop is refused, which is why the reason begins with
             // "which is".
             std::filesystem::create_directory(w + "/team");
             ::chmod((w + "/team").c_str(), 0777);
             MakeLink(secret, w + "/team/page.html", kOtherUser);
             MakeLink(w + "/team/page.html", s, me);
         },
         "which is a symbolic link of another user"},
        {"a named pipe", 0755,
         [](const std::string& s, const std::string&, const std::string&) {
             // A pipe is not a regular file, so it is refused with that reason.
             ASSERT_EQ(::mkfifo(s.c_str(), 0600), 0);
         },
         "it is not a regular file"},
        {"a folder", 0755,
         [](const std::string& s, const std::string&, const std::string&) {
             std::filesystem::create_directory(s);
         },
         "it is not a regular file"},
        {"a link to nothing", 0755,
         [me](const std::string& s, const std::string&, const std::string& w) {
             // The target is never made, so the system's "No such file or directory" text is
             // expected.
             MakeLink(w + "/missing", s, me);
         },
         "No such file"},
    };
    for (const Case& c : cases) {
        // A new work folder for each case keeps links and modes from one case out of the next.
        TemporaryDirectory work;
        std::filesystem::create_directory(work / "folder");
        ASSERT_EQ(::chmod((work / "folder").c_str(), c.folderMode), 0);
        const std::string secret = work / "secret";
        WriteFile(secret, "private key");
        const std::string source = work / "folder/page.html";
        // arrange also gets the work path, so it can place files outside "folder" (the team
        // folder, the missing target).
        c.arrange(source, secret, work.path());
        if (c.refusal == nullptr) {
            EXPECT_EQ(ReadSource(source), "private key") << c.name;
            continue;
        }
        try {
            ReadSource(source);
            // ADD_FAILURE rather than FAIL, so one failing case does not skip the rest of the
            // loop.
            ADD_FAILURE() << c.name << ": read";
        } catch (const CFileException& error) {
            // The error names the path that was asked for, not the target a link led to.
            EXPECT_EQ(error.path(), source) << c.name;
            EXPECT_NE(error.reason().find(c.refusal), std::string::npos)
                << c.name << ": " << error.reason();
        }
    }
}

// Folders met along the way are judged as the last name is. Links that stand for folders in the
// middle of a path, and links reached through other links, must meet the same ownership rule.
TEST(SourceFileTest, LinksInTheFoldersOfThePathAreJudgedToo) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a link of another user needs root to make";
    }
    // In the work folder (the user's own): "private/page.html", the user's secret, and
    // "site/page.html", a page; "team" is the folder whose mode each case sets.
    struct Case {
        const char* name;
        unsigned teamMode;
        /// Makes the links in `work`; returns the source path to read.
        std::function<std::string(const std::string& work)> arrange;
        const char* read;     // what is read, or null
        const char* refusal;  // else the reason holds this
    };
    const uid_t me = ::geteuid();
    const Case cases[] = {
        {"another user's folder link in a folder everyone writes", 0777,
         [](const std::string& w) {
             MakeLink(w + "/private", w + "/team/site", kOtherUser);
             return w + "/team/site/page.html";
         },
         nullptr,
         "/team/site\", which is a symbolic link of another user in a folder that "
         "others may write; it is not followed"},
        {"another user's folder link in a group's folder, the path going on past it", 0775,
         [](const std::string& w) {
             MakeLink(w + "/private", w + "/team/site", kOtherUser);
             // The ".." does not cancel "site" as text. "site" is still met and judged as a link
             // before ".." is taken from where it led.
             return w + "/team/site/../private/page.html";
         },
         nullptr, "which is a symbolic link of another user"},
        {"the user's own link to a path through another user's folder link", 0777,
         [me](const std::string& w) {
             MakeLink(w + "/private", w + "/team/site", kOtherUser);
             // The user's own link is followed, but its target passes through another user's
             // folder link. The reason names that inner link.
             MakeLink(w + "/team/site/page.html", w + "/page.html", me);
             return w + "/page.html";
         },
         nullptr, "/team/site\", which is a symbolic link of another user"},
        {"the user's own folder link in a folder everyone writes", 0777,
         [me](const std::string& w) {
             MakeLink(w + "/site", w + "/team/site", me);
             return w + "/team/site/page.html";
         },
         "page", nullptr},
        {"the user's own relative folder link, then \"..\" from where it led", 0777,
         [me](const std::string& w) {
             // "../site" resolves from team to work/site. The ".." then goes up to work, and
             // "site/page.html" reaches work/site/page.html, so "page" is read.
             MakeLink("../site", w + "/team/up", me);
             return w + "/team/up/../site/page.html";
         },
         "page", nullptr},
        {"another user's folder link in the user's own folder", 0755,
         [](const std::string& w) {
             // The team folder is root's at 0755, so no one else could have put this link there,
             // and it is followed.
             MakeLink(w + "/site", w + "/team/site", kOtherUser);
             return w + "/team/site/page.html";
         },
         "page", nullptr},
        {"a file taken for a folder", 0755,
         [](const std::string& w) { return w + "/site/page.html/more"; }, nullptr,
         "Not a directory"},
        {"a path that names a folder", 0755, [](const std::string& w) { return w + "/site/."; },
         nullptr, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to every failure in this iteration, so the checks below
        // need not stream it.
        SCOPED_TRACE(c.name);
        TemporaryDirectory work;
        for (const char* folder : {"private", "site", "team"}) {
            std::filesystem::create_directory(work / folder);
        }
        // Only the owner may enter "private", which holds the secret the refused cases must not
        // reach.
        ASSERT_EQ(::chmod((work / "private").c_str(), 0700), 0);
        ASSERT_EQ(::chmod((work / "team").c_str(), c.teamMode), 0);
        WriteFile(work / "private/page.html", "private key");
        WriteFile(work / "site/page.html", "page");
        // arrange returns the path to read, because cases differ in where the path starts.
        const std::string source = c.arrange(work.path());
        if (c.read != nullptr) {
            EXPECT_EQ(ReadSource(source), c.read);
            continue;
        }
        try {
            ReadSource(source);
            ADD_FAILURE() << "read";
        } catch (const CFileException& error) {
            EXPECT_EQ(error.path(), source);
            EXPECT_NE(error.reason().find(c.refusal), std::string::npos) << error.reason();
        }
    }
}

TEST(SourceFileTest, AFolderIsSharedWhenOthersMayWriteIt) {
    TemporaryDirectory work;
    const std::pair<unsigned, bool> modes[] = {
        {0700, false}, {0755, false}, {0775, true}, {0757, true}, {01777, true}};
    for (const auto& [mode, shared] : modes) {
        ASSERT_EQ(::chmod(work.path().c_str(), mode), 0);
        EXPECT_EQ(FolderOthersMayWrite(work.path()), shared) << std::oct << mode;
    }
    // The mode goes back to 0700 first, so that in the check below only the owner can make the
    // folder count as shared.
    ASSERT_EQ(::chmod(work.path().c_str(), 0700), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(work.path().c_str(), kOtherUser, static_cast<gid_t>(-1)), 0);
        // A folder owned by another user counts as one others may write, even at mode 0700.
        EXPECT_TRUE(FolderOthersMayWrite(work.path())) << "another user's folder";
        // Root's ownership is restored before the work folder is removed.
        ASSERT_EQ(::chown(work.path().c_str(), 0, static_cast<gid_t>(-1)), 0);
    }
}

}  // namespace
