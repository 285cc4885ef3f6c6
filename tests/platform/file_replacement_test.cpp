#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file_exception.h"
#include "support/temporary_directory.h"

namespace {

TEST(FileReplacementTest, ReplacesContentKeepingPermissionsAndLeavesNoTemporaryFile) {
    TemporaryDirectory directory;
    const std::string path = directory / "page.htm";
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ReplaceFileContent(path, "new content", 11);
    EXPECT_EQ(ReadFile(path), "new content");
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FileReplacementTest, FailureNamesTheTargetAndKeepsWhatWasThere) {
    TemporaryDirectory directory;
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
