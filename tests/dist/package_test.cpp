// The Debian package, built from this build by CPack into a temporary folder and read with
// dpkg-deb; nothing is installed. The desktop metadata passes the desktop's own validators.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "dist_test_tools.h"
#include "resources/app_version.h"
#include "support/temporary_directory.h"

namespace {

/// One entry of `dpkg-deb --contents`: the mode string, the owner and the path ("./usr/...").
struct PackageEntry {
    std::string mode;
    std::string owner;
};

/// The package built from this build into a temporary folder, read with dpkg-deb.
class BuiltPackage {
public:
    BuiltPackage() {
        // Uncompressed: squeezing the test build's whole program is the slow part, and the
        // package's compression is no part of what is checked here.
        const ProgramRun cpack =
            RunTool({TIDEWELL_CPACK, "-G", "DEB", "--config", BuiltFile("CPackConfig.cmake"), "-B",
                     folder_.path(), "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=none"});
        EXPECT_EQ(cpack.status, 0) << cpack.out << cpack.err;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            if (entry.path().extension() == ".deb") {
                deb_ = entry.path().string();
            }
        }
        EXPECT_NE(deb_, "") << cpack.out;
    }

    const std::string& path() const { return deb_; }

    /// Every path of the package with its mode and owner.
    std::map<std::string, PackageEntry> Contents() const {
        const ProgramRun listing = RunTool({"/usr/bin/dpkg-deb", "--contents", deb_});
        EXPECT_EQ(listing.status, 0) << listing.err;
        std::map<std::string, PackageEntry> contents;
        for (const std::string& line : Lines(listing.out)) {
            // "-rwxr-xr-x root/root 123 2026-12-13 08:00 ./usr/bin/tidewell"
            std::istringstream fields(line);
            PackageEntry entry;
            std::string size, date, time, path;
            fields >> entry.mode >> entry.owner >> size >> date >> time >> path;
            contents[path] = entry;
        }
        return contents;
    }

    std::string Field(const std::string& name) const {
        const ProgramRun field = RunTool({"/usr/bin/dpkg-deb", "--field", deb_, name});
        EXPECT_EQ(field.status, 0) << field.err;
        return field.out.substr(0, field.out.find_last_not_of('\n') + 1);
    }

    /// The package's files unpacked into `into` (dpkg-deb -x: no root, no package database).
    std::string Unpacked(const TemporaryDirectory& into) const {
        const ProgramRun unpack = RunTool({"/usr/bin/dpkg-deb", "-x", deb_, into.path()});
        EXPECT_EQ(unpack.status, 0) << unpack.err;
        return into.path();
    }

private:
    TemporaryDirectory folder_;
    std::string deb_;
};

std::string Architecture() {
    const ProgramRun dpkg = RunTool({"/usr/bin/dpkg", "--print-architecture"});
    return dpkg.out.substr(0, dpkg.out.find('\n'));
}

void CheckNameAndVersion(const BuiltPackage& package) {
    const std::string version = AppVersion();
    EXPECT_EQ(std::filesystem::path(package.path()).filename().string(),
              "tidewell_" + version + "_" + Architecture() + ".deb");
    EXPECT_EQ(package.Field("Package"), "tidewell");
    EXPECT_EQ(package.Field("Version"), version);
    EXPECT_EQ(package.Field("Architecture"), Architecture());
    // The same version in --version, the change log's newest entry and the software centres'
    // newest release.
    const ProgramRun program = RunTool({std::string(TIDEWELL_BINARY_DIR) + "/tidewell", "-V"});
    EXPECT_EQ(program.out, "Tidewell " + version + "\n");
    EXPECT_EQ(
        Lines(ReadFile(SourceFile("dist/changelog"))).at(0).rfind("tidewell (" + version + ") ", 0),
        0u);
    const std::string metainfo = ReadFile(SourceFile("dist/tidewell.metainfo.xml"));
    const std::size_t release = metainfo.find("<release ");
    ASSERT_NE(release, std::string::npos) << "no release in the metadata";
    EXPECT_EQ(metainfo.find("version=\"" + version + "\"", release),
              metainfo.find("version=", release));
}

void CheckDependencies(const BuiltPackage& package) {
    // Worked out by dpkg-shlibdeps from the program, not written by hand.
    const std::string depends = package.Field("Depends");
    for (const char* library :
         {"libc6", "libcurl4", "libqt6core6", "libqt6widgets6", "libssl3", "libssh-4"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << depends;
    }
    EXPECT_NE(package.Field("Maintainer"), "");
    EXPECT_NE(package.Field("Description").find("\n "), std::string::npos) << "no long description";
}

void CheckContents(const BuiltPackage& package) {
    const std::map<std::string, PackageEntry> contents = package.Contents();
    std::vector<std::string> expected = {
        "./usr/bin/tidewell",
        "./usr/share/applications/tidewell.desktop",
        "./usr/share/man/man1/tidewell.1.gz",
        "./usr/share/bash-completion/completions/tidewell",
        "./usr/share/metainfo/org.example.tidewell.metainfo.xml",
        "./usr/share/doc/tidewell/copyright",
        "./usr/share/doc/tidewell/changelog.gz",
    };
    for (const char* size : {"16", "24", "32", "48", "64", "128", "256"}) {
        expected.push_back(std::string("./usr/share/icons/hicolor/") + size + "x" + size +
                           "/apps/tidewell.png");
    }
    // Every systemd unit of the source, filled in from its template where it has one.
    for (const auto& entry : std::filesystem::directory_iterator(SourceFile("resources"))) {
        std::string name = entry.path().filename().string();
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".in") == 0) {
            name.resize(name.size() - 3);
        }
        const std::string kind = std::filesystem::path(name).extension().string();
        if (kind == ".service" || kind == ".timer") {
            expected.push_back("./usr/lib/systemd/user/" + name);
        }
    }
    for (const std::string& path : expected) {
        EXPECT_TRUE(contents.count(path)) << path << " is not in the package";
    }
    const auto program = contents.find("./usr/bin/tidewell");
    if (program != contents.end()) {
        EXPECT_EQ(program->second.mode, "-rwxr-xr-x");
    }
    for (const auto& [path, entry] : contents) {
        EXPECT_EQ(entry.owner, "root/root") << path;
        EXPECT_TRUE(path == "./" || path == "./usr/" || path.rfind("./usr/", 0) == 0) << path;
        // Nothing writable by others, nothing under /usr/local.
        EXPECT_EQ(entry.mode.substr(5, 1) + entry.mode.substr(8, 1), "--") << path;
        EXPECT_NE(path.rfind("./usr/local", 0), 0u) << path;
    }
}

void CheckUnitsAndFiles(const BuiltPackage& package) {
    TemporaryDirectory into;
    const std::string root = package.Unpacked(into);
    const std::string service = ReadFile(root + "/usr/lib/systemd/user/tidewell.service");
    EXPECT_NE(service.find("\nExecStart=/usr/bin/tidewell --run-once "), std::string::npos)
        << service;
    EXPECT_EQ(service.find('@'), std::string::npos) << "a template variable was left";
    // The program is stripped and the compressed files carry no name or time, as Debian wants.
    const ProgramRun file = RunTool({"/usr/bin/file", "-b", root + "/usr/bin/tidewell"});
    EXPECT_NE(file.out.find(", stripped"), std::string::npos) << file.out;
    for (const char* gz :
         {"/usr/share/man/man1/tidewell.1.gz", "/usr/share/doc/tidewell/changelog.gz"}) {
        const std::string bytes = ReadFile(root + gz);
        ASSERT_GT(bytes.size(), 10u) << gz;
        EXPECT_EQ(bytes[3] & 0x08, 0) << gz << " carries its file name";
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << gz << " carries a time";
    }
}

// One package for every check: building it is the slow part.
TEST(PackageTest, BuildsFromThisBuildWithEverythingInPlace) {
    const BuiltPackage package;
    ASSERT_FALSE(package.path().empty());
    {
        SCOPED_TRACE("name and version");
        CheckNameAndVersion(package);
    }
    {
        SCOPED_TRACE("dependencies");
        CheckDependencies(package);
    }
    {
        SCOPED_TRACE("contents");
        CheckContents(package);
    }
    {
        SCOPED_TRACE("units and files");
        CheckUnitsAndFiles(package);
    }
}

TEST(DesktopMetadataTest, PassesTheDesktopsOwnValidators) {
    struct Case {
        std::vector<std::string> command;
    };
    const Case cases[] = {
        {{"/usr/bin/desktop-file-validate", SourceFile("resources/tidewell.desktop")}},
        {{"/usr/bin/appstreamcli", "validate", "--no-net", "--pedantic",
          SourceFile("dist/tidewell.metainfo.xml")}},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunTool(c.command);
        EXPECT_EQ(run.status, 0) << c.command[0] << ":\n" << run.out << run.err;
        EXPECT_EQ(run.out.find("W:"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("P:"), std::string::npos) << run.out;
    }
    // The metadata names the desktop entry the package installs.
    EXPECT_NE(ReadFile(SourceFile("dist/tidewell.metainfo.xml"))
                  .find("<launchable type=\"desktop-id\">tidewell.desktop</launchable>"),
              std::string::npos);
}

}  // namespace
