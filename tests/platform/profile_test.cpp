/*
 * Tests for the INI-style profile functions. WritePrivateProfileString creates or rewrites a file
 * with CRLF line ends, and GetPrivateProfileString reads a value with a buffer limit and a
 * default. Section and key names match regardless of case. A write keeps the existing spelling of
 * the section header but writes the key as given. Bad values and unwritable files leave the file
 * as it was.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_exception.h"
#include "support/temporary_directory.h"

namespace {

class ProfileTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    // Declared after directory, so directory's path exists when path is built.
    std::string path = directory / "test.ini";
};

TEST_F(ProfileTest, WritingCreatesTheFileWithItsSectionAndCrLf) {
    WritePrivateProfileString("Setting", "Source", "C:\\web\\index.htm", path);
    WritePrivateProfileString("Setting", "Target", "", path);
    EXPECT_EQ(ReadFile(path), "[Setting]\r\nSource=C:\\web\\index.htm\r\nTarget=\r\n");
}

TEST_F(ProfileTest, SectionAndKeyNamesIgnoreCaseAndValuesKeepTheirSpaces) {
    WriteFile(path, "[SETTING]\nsource= spaced value \n");
    EXPECT_EQ(GetPrivateProfileString("Setting", "SOURCE", "", 80, path), " spaced value ");
    WritePrivateProfileString("setting", "Source", "new", path);
    EXPECT_EQ(ReadFile(path), "[SETTING]\r\nSource=new\r\n");
}

TEST_F(ProfileTest, ReadingGivesTheDefaultForMissingFileSectionOrKey) {
    EXPECT_EQ(GetPrivateProfileString("Setting", "Source", "none", 80, path), "none");
    WriteFile(path, "[Other]\r\nSource=x\r\n");
    EXPECT_EQ(GetPrivateProfileString("Setting", "Source", "", 80, path), "");
    EXPECT_EQ(GetPrivateProfileString("Other", "Target", "d", 80, path), "d");
}

TEST_F(ProfileTest, ReadingCutsTheValueToTheBuffer) {
    WriteFile(path, "[S]\r\nK=" + std::string(100, 'v') + "\r\n");
    // A buffer of 80 holds 79 characters and the terminator, so 100 v's come back as 79. A buffer
    // of 1 leaves room for none.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", 80, path), std::string(79, 'v'));
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", 1, path), "");
}

TEST_F(ProfileTest, NewKeyGoesAfterTheSectionsLastEntryBeforeBlankLines) {
    WriteFile(path, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    // z goes after x=1, ahead of the blank line, and the new section C is appended at the end with
    // no blank line before it.
    WritePrivateProfileString("A", "z", "3", path);
    WritePrivateProfileString("C", "w", "4", path);
    EXPECT_EQ(ReadFile(path), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

TEST_F(ProfileTest, ValueWithALineBreakIsRefusedAndTheFileKept) {
    WriteFile(path, "[S]\r\nK=1\r\n");
    // Such a value would add an Injected key of its own, so it throws invalid_argument.
    EXPECT_THROW(WritePrivateProfileString("S", "K", "a\r\nInjected=1", path),
                 std::invalid_argument);
    EXPECT_EQ(ReadFile(path), "[S]\r\nK=1\r\n");
}

TEST_F(ProfileTest, ReadOnlyFileIsNotReplaced) {
    WriteFile(path, "[S]\r\nK=1\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const auto refused = [this] {
        try {
            WritePrivateProfileString("S", "K", "2", path);
            return false;
        } catch (const CFileException& error) {
            return error.path() == path;
        }
    };
    bool wasRefused = false;
    if (::geteuid() != 0) {
        wasRefused = refused();
    } else {
        // Root may write any file, so the write runs as an unprivileged user in a child process.
        ASSERT_EQ(::chmod(directory.path().c_str(), 0777), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exit code 2 marks that switching to user 65534 failed, apart from 1 for a write that
            // was not refused.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(2);
            }
            ::_exit(refused() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
            GTEST_SKIP() << "no unprivileged user to write as";
        }
        wasRefused = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    EXPECT_TRUE(wasRefused);
    EXPECT_EQ(ReadFile(path), "[S]\r\nK=1\r\n");
}

}  // namespace
