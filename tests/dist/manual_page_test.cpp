// The manual page: it names exactly the options the parser knows, and man renders it cleanly.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "dist_test_tools.h"
#include "resources/app_version.h"
#include "support/temporary_directory.h"
#include "ui/command_line.h"

namespace {

/// "--name" for each long option and "-x" for each short one.
std::set<std::string> ParserOptionNames() {
    std::set<std::string> names;
    for (const CommandLineOption& option : CommandLineOptions()) {
        names.insert(std::string("--") + option.name);
        // A zero shortName means the option has only a long form, so no "-x" name is added for it.
        if (option.shortName != '\0') {
            names.insert(std::string("-") + option.shortName);
        }
    }
    return names;
}

/// The options the tags of the page's OPTIONS section name: the line after each ".TP", with
/// roff's "\-" read as a hyphen.
std::set<std::string> PageOptionNames(const std::string& page) {
    const std::vector<std::string> lines = Lines(page);
    std::set<std::string> names;
    bool inOptions = false;
    // Group 2 is the option: a long name of lowercase letters, digits and hyphens, or one letter
    // after a single hyphen. It must start the line or follow whitespace or a quote, so a hyphen
    // inside a word is not taken, and \b keeps "-h" from matching inside "-hx".
    const std::regex option(R"((^|[\s"])(--[a-z0-9][a-z0-9-]*|-[A-Za-z])\b)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Any .SH heading switches the section, and only exactly ".SH OPTIONS" turns matching on,
        // so .TP tags under FILES are ignored.
        if (lines[i].rfind(".SH", 0) == 0) {
            inOptions = lines[i] == ".SH OPTIONS";
        }
        // The size check skips a .TP on the last line, which has no tag line to read.
        if (!inOptions || lines[i] != ".TP" || i + 1 == lines.size()) {
            continue;
        }
        // The roff escape \- becomes a plain hyphen, so ".BI \-\-settings" reads as "--settings".
        const std::string tag = std::regex_replace(lines[i + 1], std::regex(R"(\\-)"), "-");
        for (std::sregex_iterator it(tag.begin(), tag.end(), option), end; it != end; ++it) {
            // One tag can name several options, e.g. ".BR \-h ", " \-\-help" yields both -h and
            // --help.
            names.insert((*it)[2]);
        }
    }
    return names;
}

TEST(ManualPageTest, DescribesExactlyTheOptionsTheParserKnows) {
    const std::string page = ReadFile(SourceFile("dist/tidewell.1.in"));
    ASSERT_FALSE(page.empty());
    const std::set<std::string> parser = ParserOptionNames();
    const std::set<std::string> described = PageOptionNames(page);
    for (const std::string& name : parser) {
        EXPECT_TRUE(described.count(name)) << name << " is missing from the OPTIONS section";
    }
    for (const std::string& name : described) {
        EXPECT_TRUE(parser.count(name)) << name << " is in the page but the parser has no such "
                                        << "option";
    }
}

TEST(ManualPageTest, ReadsWithTheMissingOptionCaught) {
    // The reading itself: a page without one option's tag, or with an extra one, differs.
    const std::string page =
        ".SH OPTIONS\n.TP\n.BI \\-\\-settings \" FILE\"\ntext \\-\\-start\n"
        ".TP\n.BR \\-h \", \" \\-\\-help\n.SH FILES\n.TP\n.B \\-\\-elsewhere\n";
    // The first tag gives --settings, since the quoted " FILE" holds no option. The body line's
    // --start is not a tag line. The second tag gives -h and --help, and --elsewhere sits under
    // FILES.
    EXPECT_EQ(PageOptionNames(page), (std::set<std::string>{"--settings", "-h", "--help"}));
}

TEST(ManualPageTest, RendersWithoutWarningsAndShowsTheVersion) {
    const std::string page = BuiltFile("dist/tidewell.1");
    ASSERT_TRUE(FileExists(page)) << page;
    // --warnings asks for roff warnings, which must leave err empty, and MANWIDTH=80 fixes the
    // width so the output does not depend on a terminal.
    const ProgramRun man = RunTool({"/usr/bin/man", "--warnings", "-l", page}, {"MANWIDTH=80"});
    EXPECT_EQ(man.status, 0) << man.err;
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find(std::string("Tidewell ") + AppVersion()), std::string::npos);
    for (const char* section :
         {"SYNOPSIS", "OPTIONS", "SETTINGS FILE", "FILES", "EXIT STATUS", "EXAMPLES"}) {
        // Each heading is looked for alone between line feeds, so a word in running text does not
        // count.
        EXPECT_NE(man.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    }
    // The compressed page that is installed is the same page.
    const ProgramRun unzipped = RunTool({"/usr/bin/gzip", "-d", "-c", page + ".gz"});
    EXPECT_EQ(unzipped.status, 0) << unzipped.err;
    EXPECT_EQ(unzipped.out, ReadFile(page));
}

TEST(ManualPageTest, NamesEverySettingsKey) {
    const std::string page = ReadFile(SourceFile("dist/tidewell.1.in"));
    const std::size_t start = page.find(".SH SETTINGS FILE\n");
    ASSERT_NE(start, std::string::npos);
    // The section runs to the next ".SH " heading. If there is none, find gives npos and substr
    // takes the rest of the page.
    const std::string section = page.substr(start, page.find("\n.SH ", start + 1) - start);
    for (const char* key :
         {"Source",     "Target",    "HOUR",        "MINUTE",  "SECOND", "MODE",       "REPLACE",
          "SREPLACE",   "TREPLACE",  "REPLACETIME", "FTPUSER", "FTPS",   "FTPDIR",     "WATCH",
          "KEEPINTRAY", "PINNEDKEY", "INCLUDE",     "EXCLUDE", "DELETE", "CONNECTIONS"}) {
        // \b on both sides keeps, e.g., "REPLACE" from being found only inside "SREPLACE" or
        // "REPLACETIME".
        EXPECT_TRUE(std::regex_search(section, std::regex(std::string("\\b") + key + "\\b")))
            << key;
    }
}

}  // namespace
