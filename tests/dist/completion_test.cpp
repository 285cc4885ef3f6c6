// The bash completion, run by a real bash as the shell runs it on Tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "dist_test_tools.h"
#include "support/temporary_directory.h"
#include "ui/command_line.h"

namespace {

/// What the completion offers for the command line `words`, the last word being the one the
/// cursor ends, sorted; run in `directory`.
std::vector<std::string> Complete(const std::vector<std::string>& words,
                                  const std::string& directory,
                                  const std::vector<std::string>& environment = {}) {
    // bash -c takes "bash" as $0, the directory as $1 and the completion script as $2, and after
    // shift 2 the command-line words remain. The script then sets what bash would set before
    // calling a completion function: COMP_WORDS holds the words and COMP_CWORD the index of the
    // last one, so the cursor ends the last word. complete -p fails the whole chain unless
    // sourcing the script registered the completion.
    std::vector<std::string> arguments = {
        "/bin/bash",
        "-c",
        R"(cd "$1" && source "$2" && shift 2 && complete -p tidewell >/dev/null &&
           COMP_WORDS=("$@") && COMP_CWORD=$(($# - 1)) && _tidewell &&
           printf '%s\n' "${COMPREPLY[@]}")",
        "bash",
        directory,
        SourceFile("dist/tidewell.bash-completion")};
    // The words follow the fixed arguments, so they become $3 onward and, after the shift, all of
    // $@.
    arguments.insert(arguments.end(), words.begin(), words.end());
    const ProgramRun run = RunTool(arguments, environment);
    // EXPECT is non-fatal, so a failing status or any stderr output, such as from a script error,
    // marks the test failed while still returning what was offered.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> offered;
    // printf prints one line per COMPREPLY entry but still prints one empty line when COMPREPLY is
    // empty, which this filter drops so that "nothing offered" compares as an empty vector.
    for (const std::string& line : Lines(run.out)) {
        if (!line.empty()) {
            offered.push_back(line);
        }
    }
    // Sorting makes the comparison independent of the order in which the script produced its
    // replies.
    std::sort(offered.begin(), offered.end());
    return offered;
}

TEST(CompletionTest, OffersExactlyTheOptionsTheParserKnows) {
    TemporaryDirectory directory;
    std::set<std::string> parser;
    // The expected set comes from the parser's own option table, so an option present on only one
    // side fails the test in either direction.
    for (const CommandLineOption& option : CommandLineOptions()) {
        parser.insert(std::string("--") + option.name);
    }
    const std::vector<std::string> offered = Complete({"tidewell", "--"}, directory.path());
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), parser);
    // A partial word narrows the replies to the single option with that prefix.
    EXPECT_EQ(Complete({"tidewell", "--pass"}, directory.path()),
              std::vector<std::string>{"--password-file"});
}

TEST(CompletionTest, CompletesFileNamesAfterTheOptionsThatTakeAFile) {
    TemporaryDirectory directory;
    // The space in the name checks that each file name comes back as one entry, not split into
    // two.
    WriteFile(directory / "site one.ini", "");
    WriteFile(directory / "site2.ini", "");
    // other.ini does not start with "si", so it shows that the prefix filters it out; it appears
    // only when nothing was typed.
    WriteFile(directory / "other.ini", "");
    const std::vector<std::string> sites = {"site one.ini", "site2.ini"};
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"settings", {"tidewell", "--settings", "si"}, sites},
        {"password file", {"tidewell", "--run-once", "--password-file", "si"}, sites},
        // The shell splits "--settings=si" at "=" when "=" is a word break (its default)...
        {"settings=, split", {"tidewell", "--settings", "=", "si"}, sites},
        {"settings=, nothing typed",
         {"tidewell", "--settings", "="},
         {"other.ini", "site one.ini", "site2.ini"}},
        // ... and keeps it one word when it is not.
        {"settings=, one word",
         {"tidewell", "--settings=si"},
         {"--settings=site one.ini", "--settings=site2.ini"}},
        {"no such file", {"tidewell", "--settings", "zz"}, {}},
        {"no arguments besides options", {"tidewell", "--start", "si"}, {}},
        {"not after a flag", {"tidewell", "--run-once", "="}, {}},
    };
    for (const Case& c : cases) {
        // Streaming the case name labels any failure with the case that produced it.
        EXPECT_EQ(Complete(c.words, directory.path()), c.expected) << c.name;
    }
}

TEST(CompletionTest, CompletesJobNamesAfterJob) {
    TemporaryDirectory directory;
    const std::string jobs = directory / "config/tidewell/jobs";
    std::filesystem::create_directories(jobs);
    WriteFile(jobs + "/prices.ini", "");
    WriteFile(jobs + "/prices-staging.ini", "");
    WriteFile(jobs + "/timetable.ini", "");
    // notes.txt checks that only .ini files are offered as jobs, with the extension stripped from
    // their names.
    WriteFile(jobs + "/notes.txt", "");
    // Pointing XDG_CONFIG_HOME into the temporary directory makes the script read jobs from
    // config/tidewell/jobs there.
    const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + directory / "config"};
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"every job",
         {"tidewell", "--run-once", "--job", ""},
         {"prices", "prices-staging", "timetable"}},
        {"by prefix", {"tidewell", "--run-once", "--job", "pri"}, {"prices", "prices-staging"}},
        {"job=, one word", {"tidewell", "--set-password", "--job=ti"}, {"--job=timetable"}},
        {"no such job", {"tidewell", "--run-once", "--job", "zz"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Complete(c.words, directory.path(), environment), c.expected) << c.name;
    }
}

}  // namespace
