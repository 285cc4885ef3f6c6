// CMainDialog::SplitFileName, which splits as SplitSourceFileName
// (workflow/split_file_name.cpp) does.
#include <gtest/gtest.h>

#include <string>

#include "ui/main_dialog.h"

namespace {

// The expected extension is always the text after the last dot of the name, and it is empty for
// "README", which has no dot. When a path holds both kinds of separator, the base is cut after the
// last backslash, so "C:\web/sub/index.htm" keeps "web/sub/index".
TEST(SplitFileNameTest, TakesTheNameAfterTheLastSeparatorAndItsLastDot) {
    struct Case {
        const char* path;
        const char* base;
        const char* extension;
    };
    const Case cases[] = {
        {"C:\\web\\index.htm", "index", "htm"},
        {"C:\\web\\site.old.htm", "site.old", "htm"},
        {"C:/web/page.html", "page", "html"},
        {"C:\\web/sub/index.htm", "web/sub/index", "htm"},
        {"/home/user/www/a.b.htm", "a.b", "htm"},
        {"/home/user/README", "README", ""},
        {"index.htm", "index", "htm"},
    };
    for (const Case& c : cases) {
        // The preset value shows that the call overwrites the extension in every case, clearing it
        // to "" when the name has no dot.
        std::string extension = "unchanged";
        EXPECT_EQ(CMainDialog::SplitFileName(c.path, extension), c.base) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

}  // namespace
