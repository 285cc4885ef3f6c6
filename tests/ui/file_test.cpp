/*
 * Checks CFile and ReplaceFileContent against real files in a temporary directory. A failed Open
 * returns false and holds back its error: the first later operation throws a CFileException that
 * carries the path and errno, and its description names both. Writing and reading back all 256
 * byte values shows that none is translated or lost. ReplaceFileContent must keep the old file's
 * permission bits and leave one entry in the folder, both when it succeeds and when it throws.
 */
#include "ui/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temporary_directory.h"
#include "ui/file_replacement.h"

namespace {

TEST(FileTest, FailedOpenRaisesItsReasonAtTheFirstOperation) {
    TemporaryDirectory directory;
    CFile file;
    EXPECT_FALSE(file.Open(directory / "missing", CFile::modeRead));
    try {
        file.GetLength();
        FAIL() << "no file error";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.path(), directory / "missing");
        EXPECT_EQ(error.errorNumber(), ENOENT);
        EXPECT_NE(error.Describe().find(directory / "missing"), std::string::npos);
        EXPECT_NE(error.Describe().find("No such file or directory"), std::string::npos);
    }
}

TEST(FileTest, ReadsAndWritesEveryByte) {
    TemporaryDirectory directory;
    std::string bytes;
    // Covers every value from 0 to 255, including the zero byte and the values above 127 that turn
    // negative as char.
    for (int value = 0; value < 256; ++value) {
        bytes += static_cast<char>(value);
    }
    CFile out;
    ASSERT_TRUE(out.Open(directory / "bytes", CFile::modeWrite | CFile::modeCreate));
    out.Write(bytes.data(), bytes.size());
    out.Close();
    CFile in;
    ASSERT_TRUE(in.Open(directory / "bytes", CFile::modeRead));
    EXPECT_EQ(in.GetLength(), 256u);
    // Prefilled with 'x', so a short read would leave placeholders that the comparison below
    // catches.
    std::string back(256, 'x');
    EXPECT_EQ(in.ReadFully(back.data(), back.size()), 256u);
    EXPECT_EQ(back, bytes);
}

TEST(FileReplacementTest, ReplacesContentKeepingPermissionsAndLeavesNoTemporaryFile) {
    TemporaryDirectory directory;
    const std::string path = directory / "page.htm";
    WriteFile(path, "old");
    // The mode 0640 must come back after the replace, which shows the new content took over the
    // old file's permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ReplaceFileContent(path, "new content", 11);
    EXPECT_EQ(ReadFile(path), "new content");
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // A single entry means any temporary file written beside the target was renamed into place or
    // removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FileReplacementTest, FailureNamesTheTargetAndKeepsWhatWasThere) {
    TemporaryDirectory directory;
    // The parent folder does not exist, so the write fails with nothing yet in place.
    EXPECT_THROW(ReplaceFileContent(directory / "missing dir/page.htm", "x", 1), CFileException);
    // A directory standing where the file should go cannot be replaced by it.
    std::filesystem::create_directory(directory / "page.htm");
    try {
        ReplaceFileContent(directory / "page.htm", "x", 1);
        FAIL() << "no file error";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.path(), directory / "page.htm");
    }
    EXPECT_TRUE(std::filesystem::is_directory(directory / "page.htm"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
