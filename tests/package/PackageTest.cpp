// The Debian package as a user gets it: built by cpack from this build, unpacked into a
// scratch root with dpkg -x, its programs run from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "zr/Version.h"

namespace zr::test {
namespace {

namespace fs = std::filesystem;

std::string tool(const std::string& name) {
    const auto path = findProgram(name);
    return path ? *path : name;  // a missing tool fails its run with a clear message
}

class DebianPackage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_ = new TempDir;
        const fs::path out = fs::path(scratch_->path()) / "out";
        const auto built =
            runProgram(ZR_CPACK, {"-G", "DEB", "--config", ZR_CPACK_CONFIG, "-B", out.string()});
        buildLog_ = built.out + built.err;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().extension() == ".deb") deb_ = entry.path().string();
        root_ = fs::path(scratch_->path()) / "root";
        if (!deb_.empty()) runProgram(tool("dpkg"), {"-x", deb_, root_.string()});
    }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(deb_.empty()) << "cpack made no package:\n" << buildLog_; }

    static std::string field(const std::string& name) {
        auto r = runProgram(tool("dpkg-deb"), {"--field", deb_, name});
        return r.out.substr(0, r.out.find_last_not_of('\n') + 1);
    }

    static inline TempDir* scratch_ = nullptr;
    static inline std::string deb_;
    static inline std::string buildLog_;
    static inline fs::path root_;
};

TEST_F(DebianPackage, NamesItselfAndDeclaresWhatItNeeds) {
    EXPECT_EQ(field("Package"), "zrconf");
    EXPECT_EQ(field("Version"), kVersionText);
    const std::string depends = field("Depends");
    // Found by dpkg-shlibdeps from the programs, and the display plug-ins Qt loads itself.
    for (const char* package : {"libqt6widgets6", "libudev1", "libstdc++6", "qt6-qpa-plugins"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
}

TEST_F(DebianPackage, ProgramsRunFromTheUnpackedTree) {
    const fs::path bin = root_ / "usr" / "bin";
    const auto zrctl = runProgram((bin / "zrctl").string(), {"--version"});
    EXPECT_EQ(zrctl.exitCode, 0) << zrctl.err;
    EXPECT_EQ(zrctl.out, std::string("zrctl ") + kVersionText + "\n");
    const auto zrconf = runProgram((bin / "zrconf").string(), {"--version"});
    EXPECT_EQ(zrconf.exitCode, 0) << zrconf.err;
    EXPECT_EQ(zrconf.out, std::string("zrconf ") + kVersionText + "\n");
    const auto zrsim = runProgram((bin / "zrsim").string(), {"--help"});
    EXPECT_EQ(zrsim.exitCode, 0) << zrsim.err;
}

TEST_F(DebianPackage, DesktopEntryValidatesAndPointsAtWhatIsInstalled) {
    const fs::path entry = root_ / "usr/share/applications/zrconf.desktop";
    const auto check = runProgram(tool("desktop-file-validate"), {entry.string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out + check.err, "");  // no hints either
    std::ifstream lines(entry);
    std::string exec, icon;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
        if (line.rfind("Icon=", 0) == 0) icon = line.substr(5);
    }
    EXPECT_TRUE(fs::exists(root_ / "usr/bin" / exec.substr(0, exec.find(' ')))) << exec;
    EXPECT_TRUE(fs::exists(root_ / "usr/share/icons/hicolor/scalable/apps" / (icon + ".svg")))
        << icon;
}

TEST_F(DebianPackage, ManualPageOfZrctlListsEveryCommand) {
    const fs::path page = root_ / "usr/share/man/man1/zrctl.1.gz";
    const auto text = runProgram(tool("gzip"), {"-dc", page.string()});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out.rfind(".TH ZRCTL 1", 0), 0u);
    const auto help = runProgram((root_ / "usr/bin/zrctl").string(), {"--help"});
    const std::string commands = help.out.substr(help.out.find("commands:\n"));
    std::istringstream lines(commands);
    std::string line;
    std::getline(lines, line);
    int listed = 0;
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        std::string name;  // as troff spells it: "card\-number"
        for (const char c : line.substr(2, line.find(' ', 2) - 2))
            name += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(text.out.find("\n  " + name), std::string::npos) << name;
        ++listed;
    }
    EXPECT_GT(listed, 0) << help.out;
}

// Every program a user can run has its page, with the program's own usage in it, and
// the zrconf one is written from a program that needs no display to answer --help.
TEST_F(DebianPackage, EveryProgramHasAManualPage) {
    for (const std::string program : {"zrconf", "zrctl", "zrsim"}) {
        const fs::path page = root_ / "usr/share/man/man1" / (program + ".1.gz");
        const auto text = runProgram(tool("gzip"), {"-dc", page.string()});
        ASSERT_EQ(text.exitCode, 0) << page << ": " << text.err;
        EXPECT_EQ(text.out.rfind(".TH ", 0), 0u) << program;
        EXPECT_NE(text.out.find("usage: " + program), std::string::npos) << program;
    }
}

// Debian's own check of the package: the copyright file, the changelog, the
// description, a manual page for every program.
TEST_F(DebianPackage, LintianFindsNoErrorAndNoWarning) {
    const auto lint = runProgram(tool("lintian"), {"--fail-on", "error,warning", deb_});
    EXPECT_EQ(lint.exitCode, 0) << lint.out << lint.err;
    std::istringstream lines(lint.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
    EXPECT_TRUE(fs::exists(root_ / "usr/share/doc/zrconf/copyright"));
    const auto changelog =
        runProgram(tool("gzip"), {"-dc", (root_ / "usr/share/doc/zrconf/changelog.gz").string()});
    EXPECT_EQ(changelog.out.rfind(std::string("zrconf (") + kVersionText + ") ", 0), 0u)
        << changelog.out;
}

}  // namespace
}  // namespace zr::test
