#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/ftp_test_server.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"

/// The program in processes started by the test, in a home of their own: HOME, XDG_CONFIG_HOME
/// and XDG_STATE_HOME below a temporary folder, a site folder for the pages, and a real FTP
/// server with a folder "www", whose account's password ~/.netrc holds.
class ProgramHomeTest : public testing::Test {
protected:
    /// `user` and `password`: the FTP account; `moreNetrc`: further lines of ~/.netrc.
    ProgramHomeTest(const std::string& user, const std::string& password,
                    const std::string& moreNetrc = "");

    void SetUp() override;

    /// Exactly the environment the program runs in.
    virtual std::vector<std::string> Environment() const;
    /// Runs the program with `arguments` and `input` as its standard input.
    ProgramRun Run(std::vector<std::string> arguments, std::string input = {}) const;

    /// The settings that publish `source` to "www" on the server as `user`, with the copy in
    /// site/out; further keys follow them.
    std::string JobFields(const std::string& source, const std::string& user) const;
    /// Writes `settings` as the job file `name` in the jobs folder.
    void WriteJobFile(const std::string& name, const std::string& settings) const;

    TemporaryDirectory home;
    TemporaryDirectory site;
    FtpTestServer server;

private:
    std::string netrc_;
};

/// Local "MODE=Hours\r\nMINUTE=..\r\nSECOND=..\r\n" of `moment`: an Hours job due then.
std::string HoursAt(std::time_t moment);
