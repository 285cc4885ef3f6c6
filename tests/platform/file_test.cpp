/*
 * Tests for CFile. A failed Open returns false, and its error surfaces as a CFileException at the
 * next call, carrying the path, errno and the system's message. All 256 byte values survive a
 * write and a read back.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/temporary_directory.h"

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
    // Values 0 to 255 each appear once, including NUL and values above 127, which become negative
    // chars.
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
    std::string back(256, 'x');
    EXPECT_EQ(in.ReadFully(back.data(), back.size()), 256u);
    EXPECT_EQ(back, bytes);
}

}  // namespace
