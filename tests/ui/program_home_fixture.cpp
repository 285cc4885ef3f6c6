/*
 * Runs Tidewell as a child process in a home of its own. SetUp makes the server's "www" folder,
 * the site's "out" folder and a ~/.netrc for the account. Environment limits each run to those
 * paths. JobFields builds job settings without a schedule, and HoursAt supplies an Hours schedule
 * for them.
 */
#include "tests/ui/program_home_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

ProgramHomeTest::ProgramHomeTest(const std::string& user, const std::string& password,
                                 const std::string& moreNetrc)
    : server(user, password),
      netrc_("machine 127.0.0.1 login " + user + " password " + password + "\n" + moreNetrc) {}

void ProgramHomeTest::SetUp() {
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    std::filesystem::create_directory(site / "out");
    WriteFile(home / ".netrc", netrc_);
    ::chmod((home / ".netrc").c_str(), 0600);
}

std::vector<std::string> ProgramHomeTest::Environment() const {
    return {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + (home / "config"),
            "XDG_STATE_HOME=" + (home / "state"), "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
}

ProgramRun ProgramHomeTest::Run(std::vector<std::string> arguments, std::string input) const {
    // The program's path goes in front as argv[0], ahead of the caller's arguments.
    arguments.insert(arguments.begin(), TidewellProgram());
    ProgramOptions options;
    options.environment = Environment();
    options.input = std::move(input);
    return RunProgramCapturing(arguments, options);
}

std::string ProgramHomeTest::JobFields(const std::string& source, const std::string& user) const {
    return "[Setting]\r\nSource=" + source + "\r\nTarget=" + (site / "out") +
           "\r\nFTPUSER=" + user + "\r\nFTPS=" + server.address() + "\r\nFTPDIR=www\r\n";
}

void ProgramHomeTest::WriteJobFile(const std::string& name, const std::string& settings) const {
    std::filesystem::create_directories(home / "config/tidewell/jobs");
    WriteFile(home / ("config/tidewell/jobs/" + name + ".ini"), settings);
}

std::string HoursAt(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    char text[64];
    // A moment at 14:07:05 local time gives MINUTE=07 and SECOND=05. The hour is left out because
    // an Hours job repeats every hour.
    std::snprintf(text, sizeof text, "MODE=Hours\r\nMINUTE=%02d\r\nSECOND=%02d\r\n", parts.tm_min,
                  parts.tm_sec);
    return text;
}
