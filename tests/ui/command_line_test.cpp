// The command line: parsing, and the program itself run as a server or a timer would run it,
// with no display, against a real FTP server.
#include "ui/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "resources/app_version.h"
#include "support/ftp_test_server.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"
#include "support/test_account.h"
#include "support/test_certificates.h"
#include "support/vsftpd_test_server.h"

namespace {

// Each case is parsed on its own. An empty errorPart means the parse must report no error;
// otherwise the error must contain that fragment, so a message can be reworded around it.
TEST(CommandLineTest, ReadsTheOptionsAndRefusesWhatMakesNoSense) {
    struct Case {
        QStringList arguments;
        const char* errorPart;  // empty: accepted
    };
    // The modes are run-once, start, serve, list-jobs, set-password, history and rollback. The
    // options --job, --all-jobs, --dry-run, --json, --smtp, --password-file and --version belong
    // to certain of them, and the cases try them with modes they belong to and with ones they do
    // not.
    const Case cases[] = {
        {{"tidewell"}, ""},
        {{"tidewell", "--settings", "a.ini"}, ""},
        {{"tidewell", "--settings=a.ini", "--start"}, ""},
        {{"tidewell", "--run-once", "--settings", "a.ini", "--password-file", "p"}, ""},
        {{"tidewell", "--bogus"}, "Unknown option 'bogus'"},
        {{"tidewell", "extra"}, "Unexpected argument 'extra'"},
        {{"tidewell", "--settings"}, "Missing value after '--settings'"},
        {{"tidewell", "--run-once"}, "--run-once needs --settings FILE"},
        {{"tidewell", "--start"}, "--start needs --settings FILE"},
        {{"tidewell", "--run-once", "--start", "--settings", "a.ini"}, "cannot be used together"},
        {{"tidewell", "--settings", "a.ini", "--password-file", "p"}, "--password-file is for"},
        {{"tidewell", "--run-once", "--job", "prices"}, ""},
        {{"tidewell", "--run-once", "--all-jobs"}, ""},
        {{"tidewell", "--list-jobs"}, ""},
        {{"tidewell", "--serve"}, ""},
        {{"tidewell", "--set-password", "--job=prices"}, ""},
        {{"tidewell", "--job", "prices"}, "--job is for --run-once, --set-password, --history"},
        {{"tidewell", "--all-jobs"}, "--all-jobs is for --run-once"},
        {{"tidewell", "--run-once", "--dry-run", "--settings", "s.ini"}, ""},
        {{"tidewell", "--run-once", "--dry-run", "--all-jobs"}, ""},
        {{"tidewell", "--dry-run", "--settings", "s.ini"}, "--dry-run is for --run-once"},
        {{"tidewell", "--rollback", "--dry-run", "--job", "a"}, "--dry-run is for --run-once"},
        {{"tidewell", "--set-password"}, "--set-password needs --job NAME"},
        {{"tidewell", "--set-password", "--all-jobs"}, "--all-jobs is for --run-once"},
        {{"tidewell", "--serve", "--list-jobs"}, "exclude each other"},
        {{"tidewell", "--run-once", "--job", "a", "--all-jobs"}, "cannot be used together"},
        {{"tidewell", "--run-once", "--job", "a", "--settings", "s"}, "take no --settings"},
        {{"tidewell", "--serve", "extra"}, "Unexpected argument 'extra'"},
        {{"tidewell", "--history", "--job", "prices"}, ""},
        {{"tidewell", "--history", "--settings", "a.ini"}, ""},
        {{"tidewell", "--rollback", "--job", "prices", "--version", "3"}, ""},
        {{"tidewell", "--rollback", "--settings", "a.ini", "--password-file", "p"}, ""},
        {{"tidewell", "--history"}, "--history needs --job NAME or --settings FILE"},
        {{"tidewell", "--rollback", "--start", "--settings", "a.ini"}, "for the window"},
        {{"tidewell", "--history", "--settings", "a", "--password-file", "p"}, "is for --run"},
        {{"tidewell", "--rollback", "--job", "a", "--version", "x"}, "needs the number"},
        {{"tidewell", "--rollback", "--job", "a", "--version", "0"}, "needs the number"},
        {{"tidewell", "--rollback", "--job", "a", "--version"}, "needs the number"},
        {{"tidewell", "--rollback", "--history", "--job", "a"}, "exclude each other"},
        {{"tidewell", "--history", "--job", "a", "--version"}, "--version is for --rollback"},
        {{"tidewell", "--version", "--history", "--settings", "a"}, "--version is for --rollback"},
        {{"tidewell", "--run-once", "--settings", "a.ini", "--json"}, ""},
        {{"tidewell", "--run-once", "--all-jobs", "--json"}, ""},
        {{"tidewell", "--list-jobs", "--json"}, ""},
        {{"tidewell", "--history", "--job", "a", "--json"}, ""},
        {{"tidewell", "--json"}, "--json is for --run-once"},
        {{"tidewell", "--serve", "--json"}, "--json is for --run-once"},
        {{"tidewell", "--set-password", "--job", "a", "--json"}, "--json is for --run-once"},
        {{"tidewell", "--set-password", "--smtp", "me@mail.example.org"}, ""},
        {{"tidewell", "--set-password", "--smtp", "me@example.org@mail.example.org"}, ""},
        {{"tidewell", "--set-password", "--smtp", "me"}, "--smtp needs USER@HOST"},
        {{"tidewell", "--set-password", "--smtp", "me@"}, "--smtp needs USER@HOST"},
        {{"tidewell", "--list-jobs", "--smtp", "me@host"}, "--smtp is for --set-password"},
        {{"tidewell", "--set-password", "--job", "a", "--smtp", "me@host"}, "cannot be used"},
    };
    for (const Case& c : cases) {
        const CommandLine command = ParseCommandLine(c.arguments);
        const std::string shown = c.arguments.join(' ').toStdString();
        // Checking the first character is how an empty errorPart is detected.
        if (c.errorPart[0] == '\0') {
            EXPECT_EQ(command.error, "") << shown;
        } else {
            EXPECT_NE(command.error.find(c.errorPart), std::string::npos)
                << shown << ": " << command.error;
        }
    }
    // The --name=value form of --password-file must give the same result as a separate value.
    const CommandLine full =
        ParseCommandLine({"tidewell", "--run-once", "--settings", "s.ini", "--password-file=pw"});
    EXPECT_TRUE(full.runOnce);
    EXPECT_EQ(full.settingsFile, "s.ini");
    EXPECT_EQ(full.passwordFile, "pw");
    EXPECT_TRUE(ParseCommandLine({"tidewell", "-h"}).help);
    EXPECT_TRUE(ParseCommandLine({"tidewell", "--version"}).version);
    // After --rollback, --version names a kept page, not the program's version.
    for (const QStringList& arguments :
         {QStringList{"tidewell", "--rollback", "--job", "a", "--version", "7"},
          QStringList{"tidewell", "--version=7", "--rollback", "--job", "a"}}) {
        // Both orders give the same result, so the meaning of --version depends on whether
        // --rollback appears anywhere, not on what came before it.
        const CommandLine rollback = ParseCommandLine(arguments);
        EXPECT_EQ(rollback.error, "") << arguments.join(' ').toStdString();
        EXPECT_TRUE(rollback.rollback);
        EXPECT_FALSE(rollback.version);
        EXPECT_EQ(rollback.rollbackVersion, 7);
    }
    // With no --version given, rollbackVersion is 0. An explicit 0 is refused above, so 0 can only
    // mean "not given".
    EXPECT_EQ(ParseCommandLine({"tidewell", "--rollback", "--job", "a"}).rollbackVersion, 0);
}

constexpr const char* kUser = "webmaster";
// The password is distinctive so that a search of every written file for it finds no false match.
constexpr const char* kPassword = "pw-Kx81!only";

/// The program run with no display and a home of its own, as from cron or a systemd timer.
class ProgramTest : public testing::Test {
protected:
    // The program's HOME, state and therefore its run log all live under this folder, never under
    // the developer's own.
    TemporaryDirectory home;
    TemporaryDirectory site;

    // Only these variables are passed on and DISPLAY is not among them, so the program runs with
    // no display. The state folder puts the run log at home/state/tidewell/tidewell.log.
    std::vector<std::string> Environment() const {
        return {"HOME=" + home.path(), "XDG_STATE_HOME=" + (home / "state"), "LANG=C.UTF-8",
                "PATH=/usr/bin:/bin"};
    }

    // The arguments are taken by value so that the program's path can be put in front.
    ProgramRun Run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), TidewellProgram());
        ProgramOptions options;
        options.environment = Environment();
        return RunProgramCapturing(arguments, options);
    }

    /// A settings file for `server` that rewrites every year 2025 to 2026 in site/index.html.
    std::string WriteSettings(const std::string& server, const std::string& user = kUser,
                              const std::string& folder = "www") const {
        // The settings lines end in CRLF. The \b word boundaries make 2025 change but leave 20250
        // alone, and REPLACETIME=ALL replaces every match, not just the first. FTPS holds the
        // server field, which may carry a scheme.
        const std::string path = site / "site.ini";
        WriteFile(path, "[Setting]\r\nSource=" + (site / "index.html") +
                            "\r\nTarget=" + (site / "out") +
                            "\r\nSREPLACE=\\b2025\\b\r\nTREPLACE=2026\r\nREPLACETIME=ALL\r\n"
                            "REPLACE=1\r\nFTPUSER=" +
                            user + "\r\nFTPS=" + server + "\r\nFTPDIR=" + folder + "\r\n");
        std::filesystem::create_directory(site / "out");
        return path;
    }

    // The mode is set explicitly because the program checks it; a 0644 file is refused below.
    std::string WritePasswordFile(const std::string& password, mode_t mode) const {
        const std::string path = home / "password";
        WriteFile(path, password + "\n");
        ::chmod(path.c_str(), mode);
        return path;
    }

    /// Every file under the home and the site, so that a test can look for the password.
    std::vector<std::string> WrittenFiles() const {
        std::vector<std::string> files;
        for (const std::string& root : {home.path(), site.path()}) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
                // The password file is left out, since it is the one file meant to hold the
                // password.
                if (entry.is_regular_file() && entry.path().filename() != "password") {
                    files.push_back(entry.path());
                }
            }
        }
        return files;
    }
};

TEST_F(ProgramTest, RunOnceUploadsTheRewriteWithoutADisplay) {
    FtpTestServer server(kUser, kPassword);
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    WriteFile(site / "index.html", "<p>(c) 2025</p>\n<p>20250 stays</p>\n");
    const std::string settings = WriteSettings(server.address());
    const ProgramRun run = Run({"--run-once", "--settings", settings, "--password-file",
                                WritePasswordFile(kPassword, 0600)});
    EXPECT_EQ(run.status, 0) << run.err;
    // Standard output carries only the outcome, and the progress stages go to standard error.
    EXPECT_EQ(run.out, "Completed\n");
    for (const char* stage : {"Reading", "Replacing", "Writing", "Uploading"}) {
        EXPECT_NE(run.err.find(stage), std::string::npos) << run.err;
    }
    // Only the standalone year changed; 20250 stayed as it was because of the word boundaries.
    EXPECT_EQ(ReadFile(server.home() + "/www/index.html"), "<p>(c) 2026</p>\n<p>20250 stays</p>\n");
    const std::string log = ReadFile(home / "state/tidewell/tidewell.log");
    EXPECT_NE(log.find("trigger=\"command line\""), std::string::npos) << log;
    for (const std::string& file : WrittenFiles()) {
        EXPECT_EQ(ReadFile(file).find(kPassword), std::string::npos) << file;
    }
}

TEST_F(ProgramTest, RunOnceWithAFolderAsSourcePublishesItsPagesAndThenNothingUnchanged) {
    FtpTestServer server(kUser, kPassword);
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    std::filesystem::create_directories(site / "pages/news");
    WriteFile(site / "pages/index.html", "<p>(c) 2025</p>");
    WriteFile(site / "pages/news/one.html", "<p>2025 news</p>");
    const std::string settings = WriteSettings(server.address());
    std::string text = ReadFile(settings);
    const std::string page = site / "index.html";
    // The first occurrence of the page's path is the Source value, and it is swapped for the pages
    // folder. That makes the source a folder, published with its subfolder.
    text.replace(text.find(page), page.size(), site / "pages");
    WriteFile(settings, text + "ONLYCHANGED=1\r\n");
    const std::vector<std::string> runOnce = {"--run-once", "--settings", settings,
                                              "--password-file",
                                              WritePasswordFile(kPassword, 0600)};

    ProgramRun run = Run(runOnce);
    EXPECT_EQ(run.status, 0) << run.err;
    // The first run publishes both pages and records them, so the second run, with ONLYCHANGED=1,
    // finds both unchanged.
    EXPECT_EQ(run.out, "Completed, 2 pages published, 0 unchanged\n");
    EXPECT_EQ(ReadFile(server.home() + "/www/news/one.html"), "<p>2026 news</p>");
    EXPECT_EQ(ReadFile(site / "out/index.html"), "<p>(c) 2026</p>");
    run = Run(runOnce);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Completed, 0 pages published, 2 unchanged\n");
    const std::vector<std::string> events = server.Events();
    // Across both runs the server saw exactly two uploads, so the second run sent nothing.
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(),
                      [](const std::string& event) { return event.rfind("STOR-BEGIN", 0) == 0; }),
        2);
}

TEST_F(ProgramTest, AnUnchangedPageIsNotUploadedAndARollBackRestoresTheOneBefore) {
    FtpTestServer server(kUser, kPassword);
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    const std::string settings = WriteSettings(server.address());
    WriteFile(settings, ReadFile(settings) + "ONLYCHANGED=1\r\n");
    const std::string password = WritePasswordFile(kPassword, 0600);
    const std::vector<std::string> runOnce = {"--run-once", "--settings", settings,
                                              "--password-file", password};
    const std::string remote = server.home() + "/www/index.html";

    // The first version is published, and its live copy is kept to compare with after the
    // rollback.
    WriteFile(site / "index.html", "<p>2025 first</p>\r\n");
    ProgramRun run = Run(runOnce);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string first = ReadFile(remote);
    run = Run(runOnce);
    EXPECT_EQ(run.status, 0) << run.err;
    // An unchanged single page gives the outcome "Unchanged" and no upload, and the run log
    // records it.
    EXPECT_EQ(run.out, "Unchanged\n");
    const std::vector<std::string> events = server.Events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("STOR-BEGIN", 0) == 0; }),
              1);
    EXPECT_NE(ReadFile(home / "state/tidewell/tidewell.log").find("outcome=Unchanged"),
              std::string::npos);

    WriteFile(site / "index.html", "<p>2025 second</p>\r\n");
    ASSERT_EQ(Run(runOnce).status, 0);
    EXPECT_EQ(ReadFile(remote), "<p>2026 second</p>\r\n");

    // The history has one line per kept version, newest first: version 2 is marked live, and
    // version 1 follows on the next line.
    run = Run({"--history", "--settings", settings});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
    EXPECT_EQ(run.out.rfind("2  ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("(live)\n1  "), std::string::npos) << run.out;

    // With no --version, the rollback publishes the version before the live one, which here is 1.
    run = Run({"--rollback", "--settings", settings, "--password-file", password});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Completed\n");
    EXPECT_EQ(ReadFile(remote), first);
    // Which page went up, and that the source's next change publishes again.
    EXPECT_NE(run.err.find("tidewell: Published version 1 of "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the next update that finds it changed publishes it again"),
              std::string::npos)
        << run.err;

    // Asking for a version that does not exist ends with status 1 and says so on standard output.
    run =
        Run({"--rollback", "--settings", settings, "--password-file", password, "--version", "9"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("there is no version 9"), std::string::npos) << run.out;
}

TEST_F(ProgramTest, RunOnceUploadsIntoAFolderWhoseNameIsLongerThanEightyCharacters) {
    FtpTestServer server(kUser, kPassword);
    ASSERT_TRUE(server.running());
    // The live folder is a prefix of the staging folder; a cut name would publish there.
    const std::string live = "www/" + std::string(100, 'l');
    const std::string staging = live + "/" + std::string(190, 's') + "/staging";
    std::filesystem::create_directories(server.home() + "/" + staging);
    WriteFile(site / "index.html", "2025");
    const ProgramRun run =
        Run({"--run-once", "--settings", WriteSettings(server.address(), kUser, staging),
             "--password-file", WritePasswordFile(kPassword, 0600)});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(server.home() + "/" + staging + "/index.html"), "2026");
    // Nothing may appear in the live folder, which is a prefix of the staging path.
    EXPECT_FALSE(std::filesystem::exists(server.home() + "/" + live + "/index.html"));
}

TEST_F(ProgramTest, RunOnceWithoutAPasswordFileTakesThePasswordFromNetrc) {
    FtpTestServer server(kUser, kPassword);
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    WriteFile(site / "index.html", "2025");
    // With no --password-file, the password comes from the .netrc entry for the server's machine
    // and login. The file is limited to its owner.
    WriteFile(home / ".netrc",
              std::string("machine 127.0.0.1 login ") + kUser + " password " + kPassword + "\n");
    ::chmod((home / ".netrc").c_str(), 0600);
    const ProgramRun run = Run({"--run-once", "--settings", WriteSettings(server.address())});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(server.home() + "/www/index.html"), "2026");
}

TEST_F(ProgramTest, RunOnceWithAWrongPasswordExitsOneWithTheLoginReason) {
    FtpTestServer server(kUser, kPassword);
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    WriteFile(site / "index.html", "page");
    const ProgramRun run = Run({"--run-once", "--settings", WriteSettings(server.address()),
                                "--password-file", WritePasswordFile("wrong-one", 0600)});
    EXPECT_EQ(run.status, 1) << run.err;
    // The only line on standard output is the error with the server's reply, and nothing was
    // uploaded.
    EXPECT_EQ(run.out.rfind("Error: Login refused by 127.0.0.1: 530", 0), 0u) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(server.home() + "/www/index.html"));
}

// A reason quotes the source path as the user wrote it; a carriage return or an escape
// sequence in it must not overwrite or recolour the outcome line on the terminal.
TEST_F(ProgramTest, ControlCharactersInAQuotedPathPrintWrittenOut) {
    // The path holds a carriage return and an escape sequence, and it is never created, so reading
    // it fails. The server address is a closed port, so no connection is made.
    const std::string source = site / "in\rdex\x1b[2J.html";  // never created
    const std::string settings = site / "site.ini";
    WriteFile(settings, "[Setting]\r\nSource=" + source + "\r\nTarget=" + (site / "out") +
                            "\r\nFTPUSER=" + kUser + "\r\nFTPS=" + ClosedPortAddress() +
                            "\r\nFTPDIR=www\r\n");
    std::filesystem::create_directory(site / "out");
    const ProgramRun run = Run({"--run-once", "--settings", settings, "--password-file",
                                WritePasswordFile(kPassword, 0600)});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("Error: ", 0), 0u) << run.out;
    // On standard output the control characters appear written out as \r and \x1b.
    EXPECT_NE(run.out.find("in\\rdex\\x1b[2J.html"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Reading \"" + (site / "in\\rdex\\x1b[2J.html") + "\""),
              std::string::npos)
        << run.err;
    for (const std::string& printed : {run.out, run.err}) {
        // Neither a raw carriage return nor an escape byte may reach the terminal, on either
        // stream.
        EXPECT_EQ(printed.find_first_of("\r\x1b"), std::string::npos) << printed;
    }
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
    // The run log keeps the reason in its own quoting, with the path in it.
    const std::string log = ReadFile(home / "state/tidewell/tidewell.log");
    EXPECT_NE(log.find("in\\rdex\\x1b[2J.html"), std::string::npos) << log;
}

// A server run against vsftpd with explicit TLS and a certificate no public authority signed:
// the first run refuses it and shows the key's fingerprint and the line that trusts it; a pin
// planted in the settings file gets no login through; once the user has pinned that key in
// their own pinned keys file, the run goes through.
TEST_F(ProgramTest, APasswordThatIsPartOfTheProgramsTextHidesNothingOfIt) {
    WriteFile(site / "index.html", "page");
    // The password "127" is text that the error line may itself contain. The line must come out
    // exactly as with any other password, with nothing masked.
    const std::string address = ClosedPortAddress();
    const ProgramRun run = Run({"--run-once", "--settings", WriteSettings(address),
                                "--password-file", WritePasswordFile("127", 0600)});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "Error: Connection to " + address + " refused\n");
}

TEST_F(ProgramTest, RunOnceOverExplicitTlsTrustsACertificateOnlyOnceItsKeyIsPinned) {
    TemporaryDirectory ftpHome;
    TestAccount account(ftpHome.path());
    if (!account.ok()) {
        GTEST_SKIP() << "vsftpd logs in system accounts only: " << account.whyNot();
    }
    TestCertificateAuthority authority;
    ASSERT_TRUE(authority.ok());
    VsftpdTestServer::Options options;
    options.account = &account;
    options.home = ftpHome.path();
    options.certificate = authority.IssueServerCertificate("127.0.0.1");
    VsftpdTestServer server(options);
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(ftpHome / "www");
    ASSERT_EQ(::chown((ftpHome / "www").c_str(), account.uid(), static_cast<gid_t>(-1)), 0);
    WriteFile(site / "index.html", "<p>(c) 2025</p>");
    const std::string field = "ftpes://" + server.address();
    const std::string settings = WriteSettings(field, account.name());
    const std::string passwordFile = WritePasswordFile(account.password(), 0600);

    // The first run refuses the unknown certificate before logging in, shows a sha256// pin and
    // uploads nothing.
    const ProgramRun refused =
        Run({"--run-once", "--settings", settings, "--password-file", passwordFile});
    EXPECT_EQ(refused.status, 1) << refused.err;
    const std::size_t pin = refused.out.find("sha256//");
    ASSERT_NE(pin, std::string::npos) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(ftpHome / "www/index.html"));
    EXPECT_EQ(server.Log().find("OK LOGIN"), std::string::npos) << server.Log();

    // The key runs from "sha256//" up to the first ';', ',', space or line feed after it.
    const std::string key = refused.out.substr(pin, refused.out.find_first_of(";, \n", pin) - pin);
    const std::string pinnedKeys = home / ".config/tidewell/pinned-keys";
    const std::string line = "ftpes://" + server.address() + " " + key;
    EXPECT_NE(refused.out.find("add the line \"" + line + "\" to " + pinnedKeys), std::string::npos)
        << refused.out;

    // The same line placed in the settings file is not honoured. The error names PINNEDKEY and the
    // user's own pinned keys file, and still no login is made.
    WriteFile(settings, ReadFile(settings) + "PINNEDKEY=" + line + "\r\n");
    const ProgramRun planted =
        Run({"--run-once", "--settings", settings, "--password-file", passwordFile});
    EXPECT_EQ(planted.status, 1) << planted.err;
    EXPECT_NE(planted.err.find("PINNEDKEY"), std::string::npos) << planted.err;
    EXPECT_NE(planted.err.find(pinnedKeys), std::string::npos) << planted.err;
    EXPECT_FALSE(std::filesystem::exists(ftpHome / "www/index.html"));
    EXPECT_EQ(server.Log().find("OK LOGIN"), std::string::npos) << server.Log();

    std::filesystem::create_directories(home / ".config/tidewell");
    // The pin is written into the user's pinned keys file, limited to its owner, and then the run
    // logs in and publishes.
    WriteFile(pinnedKeys, line + "\n");
    ::chmod(pinnedKeys.c_str(), 0600);
    const ProgramRun pinned =
        Run({"--run-once", "--settings", settings, "--password-file", passwordFile});
    EXPECT_EQ(pinned.status, 0) << pinned.out << pinned.err;
    EXPECT_EQ(pinned.out, "Completed\n");
    EXPECT_EQ(ReadFile(ftpHome / "www/index.html"), "<p>(c) 2026</p>");
}

// Each usage or settings error must end with status 2, a message on standard error and nothing on
// standard output.
TEST_F(ProgramTest, UsageAndSettingsErrorsExitTwoWithAClearMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* errPart;
    };
    WriteFile(site / "index.html", "page");
    const std::string settings = WriteSettings(ClosedPortAddress());
    const std::string fifo = home / "fifo";
    ::mkfifo(fifo.c_str(), 0600);
    const std::string overlong = site / "overlong.ini";
    // A 40 KiB FTPUSER value is past the bound, and the error names the key.
    WriteFile(overlong, "[Setting]\r\nFTPUSER=" + std::string(40 * 1024, 'u') + "\r\n");
    const Case cases[] = {
        {"unknown option", {"--frobnicate"}, "Unknown option 'frobnicate'"},
        {"missing settings file", {"--run-once", "--settings", site / "none.ini"}, "none.ini"},
        {"settings value over the bound", {"--run-once", "--settings", overlong}, "FTPUSER"},
        {"password file others may read",
         {"--run-once", "--settings", settings, "--password-file",
          WritePasswordFile(kPassword, 0644)},
         "chmod 600"},
        {"password file that is a FIFO",
         {"--run-once", "--settings", settings, "--password-file", fifo},
         "not a regular file"},
        {"missing password file",
         {"--run-once", "--settings", settings, "--password-file", home / "nothing"},
         "password file"},
        {"window without a display", {}, "--run-once"},
        {"program version asked with --history",
         {"--history", "--settings", settings, "--version", "2"},
         "--version is for --rollback"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 2) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
    }
    // One line says what is wrong, one where to read more; never the whole help.
    const ProgramRun unknown = Run({"--frobnicate"});
    // The whole standard error is exactly two lines: what is wrong, then where to read more.
    EXPECT_EQ(unknown.err,
              "tidewell: Unknown option 'frobnicate'.\ntidewell: see tidewell --help\n");
}

// Both --version and --help must work with no display and exit 0.
TEST_F(ProgramTest, HelpAndVersionNeedNoDisplay) {
    const ProgramRun version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("Tidewell ") + AppVersion() + "\n");
    const ProgramRun help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--run-once"), std::string::npos);
}

// UsageText and the CommandLineOptions table are checked against each other and against the
// parser.
TEST(CommandLineTest, HelpListsEveryOptionWithinATerminalsWidth) {
    const std::string usage = UsageText();
    for (const CommandLineOption& option : CommandLineOptions()) {
        std::string label = std::string("--") + option.name;
        if (option.valueName[0] != '\0') {
            label += std::string(" ") + option.valueName;
        }
        // In the help text, each option's label is followed by two spaces before its description.
        // Where there is a short name, it comes first as "-x, --name".
        EXPECT_NE(usage.find(label + "  "), std::string::npos) << label;
        if (option.shortName != '\0') {
            EXPECT_NE(usage.find(std::string("-") + option.shortName + ", " + label),
                      std::string::npos)
                << label;
        }
        // Every option the table lists is one the parser reads.
        QStringList arguments{"tidewell", QString("--") + option.name};
        if (option.valueName[0] != '\0') {
            arguments << "value";
        }
        // A value is added for options that take one, so only an unknown name could produce this
        // error.
        EXPECT_EQ(ParseCommandLine(arguments).error.find("Unknown option"), std::string::npos)
            << label;
    }
    std::size_t start = 0;
    // end - start is the line's length without its line feed, so each line may hold at most 79
    // characters.
    for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
    }
    // After the loop, start is one past the last line feed, so it equals the size only when the
    // text ends in a line feed.
    EXPECT_EQ(start, usage.size()) << "the help ends without a line feed";
}

}  // namespace
