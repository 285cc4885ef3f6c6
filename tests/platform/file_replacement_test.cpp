/*
 * Tests for replacing a file's content. ReplaceFileContent swaps in new bytes in one call, while
 * CFileReplacement collects writes and changes the file only when Commit is called. The tests
 * check that permissions carry over only from the user's own regular file. They check that a
 * failure throws a CFileException naming the target and keeps what was there, and that no extra
 * file is left in the folder afterwards.
 */
#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_exception.h"
#include "support/temporary_directory.h"

namespace {

TEST(FileReplacementTest, ReplacesContentKeepingPermissionsAndLeavesNoTemporaryFile) {
    TemporaryDirectory directory;
    const std::string path = directory / "page.htm";
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // 11 is the byte count of "new content".
    ReplaceFileContent(path, "new content", 11);
    EXPECT_EQ(ReadFile(path), "new content");
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // Exactly one entry is left in the folder, so no temporary file remains beside page.htm.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FileReplacementTest, FailureNamesTheTargetAndKeepsWhatWasThere) {
    TemporaryDirectory directory;
    // A target in a folder that does not exist throws CFileException.
    EXPECT_THROW(ReplaceFileContent(directory / "missing dir/page.htm", "x", 1), CFileException);
    // A directory standing where the file should go cannot be replaced by it.
    std::filesystem::create_directory(directory / "page.htm");
    try {
        ReplaceFileContent(directory / "page.htm", "x", 1);
        FAIL() << "no file error";
    } catch (const CFileException& error) {
        // The exception names the target path that was passed in.
        EXPECT_EQ(error.path(), directory / "page.htm");
    }
    EXPECT_TRUE(std::filesystem::is_directory(directory / "page.htm"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FileReplacementTest, PiecesOfEverySizeArriveInOrderAndOnlyCommitPutsThemInPlace) {
    TemporaryDirectory directory;
    const std::string path = directory / "page.htm";
    WriteFile(path, "old");
    std::string expected;
    {
        CFileReplacement replacement(path);
        // Tiny pieces that are gathered, then one larger than the gathering block.
        for (int i = 0; i < 50000; ++i) {
            const std::string piece = std::to_string(i) + ",";
            replacement.Write(piece.data(), piece.size());
            expected += piece;
        }
        const std::string large(300 * 1024, 'x');
        replacement.Write(large.data(), large.size());
        expected += large;
        replacement.Write("end", 3);
        expected += "end";
        EXPECT_EQ(ReadFile(path), "old") << "the file changes only at Commit";
        const FileIdentity identity = replacement.Commit();
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // Commit returns the identity of the file now at path: its inode equals what stat reports
        // afterwards.
        EXPECT_EQ(identity.inode, static_cast<unsigned long long>(status.st_ino));
    }
    EXPECT_EQ(ReadFile(path), expected);

    {
        // Destroyed without Commit, so the written bytes must be discarded and no temporary file
        // left.
        CFileReplacement abandoned(path);
        abandoned.Write("never", 5);
    }
    EXPECT_EQ(ReadFile(path), expected) << "a replacement without Commit changes nothing";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Only the user's own regular file hands its permission bits on: another user's world-writable
// file, or a link to one, would otherwise make the new file writable by everyone.
TEST(FileReplacementTest, OnlyTheUsersOwnFileHandsOnItsPermissions) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    // The umask can only be read by setting it, so it is set and at once restored. mask then gives
    // the mode of a freshly created file.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct Case {
        const char* name;
        bool link;        // the path is a link to the file
        uid_t owner;      // of the file
        unsigned before;  // its permission bits
        unsigned after;   // the new file's
    };
    // With the common mask 022, the second and third cases expect 0644, i.e. 0666 & ~022.
    const Case cases[] = {
        {"the user's own file", false, ::geteuid(), 0640, 0640},
        {"another user's world-writable file", false, 65534, 0666, 0666 & ~mask},
        {"a link to the user's own file", true, ::geteuid(), 0604, 0666 & ~mask},
    };
    for (const Case& c : cases) {
        TemporaryDirectory directory;
        ASSERT_EQ(::chmod(directory.path().c_str(), 0777), 0);
        const std::string file = directory / "found.htm";
        const std::string path = directory / "page.htm";
        WriteFile(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        ASSERT_EQ(::chown(file.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        if (c.link) {
            std::filesystem::create_symlink(file, path);
        } else {
            // rename puts the file at path itself, so path is the regular file, not a link.
            std::filesystem::rename(file, path);
        }
        ReplaceFileContent(path, "new", 3);
        struct stat status {};
        // lstat, not stat, so a link left at path would show up as not a regular file.
        ASSERT_EQ(::lstat(path.c_str(), &status), 0) << c.name;
        EXPECT_TRUE(S_ISREG(status.st_mode)) << c.name;
        EXPECT_EQ(status.st_mode & 07777, c.after) << c.name;
        // Whoever owned the old file, the new one belongs to the current user.
        EXPECT_EQ(status.st_uid, ::geteuid()) << c.name;
        EXPECT_EQ(ReadFile(path), "new") << c.name;
    }
}

}  // namespace
