// `cmake --install` of the build: the five programs, a desktop entry and an icon for each window
// program, the manual and Mirelant's read-me, a manual page for each command-line program; each
// desktop entry starts an installed program and names an installed icon, and the page of
// afsvantrel has an entry for every command the program lists, with every field name whole.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "testkit/afs_builder.h"
#include "testkit/host_system.h"
#include "tests/cli/support/run_cli.h"

namespace fs = std::filesystem;

namespace {

std::string Field(const std::string& entry, const std::string& key) {
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

}  // namespace

TEST(Install, ProgramsDesktopEntriesIconsAndManual) {
    if (vantrel::testkit::kOnWindows)
        GTEST_SKIP() << "the Windows build installs nothing: its programs go out as the zip, without desktop entries, "
                        "icons or manual pages";
    vantrel::testkit::TempDir dir;
    // The build folder is the one the command-line program was built in.
    const fs::path build = fs::path(AFSVANTREL_CLI).parent_path().parent_path();
    const std::string command = "cmake --install '" + build.string() + "' --prefix '" + dir.Path() + "' > '" +
                                dir.File("log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const fs::path prefix(dir.Path());
    for (const char* program : {"AFSVantrel", "afsvantrel", "Mirelant", "adxencd", "adx2mp3"}) {
        const fs::path p = prefix / "bin" / program;
        EXPECT_TRUE(fs::is_regular_file(p)) << p;
        EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_exec, fs::perms::none) << p;
    }
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/AFSVantrel/README.md"));
    // Mirelant's read-me is documentation, not a program.
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/AFSVantrel/LEIAME-Mirelant.txt"));
    EXPECT_FALSE(fs::exists(prefix / "bin/LEIAME-Mirelant.txt"));
    for (const std::string program : {"afsvantrel", "adxencd", "adx2mp3"}) {
        std::ifstream file(prefix / "share/man/man1" / (program + ".1"));
        ASSERT_TRUE(file) << program;
        const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string title = program;
        for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(page.rfind(".TH " + title + " 1 ", 0), 0u) << program;
        for (const char* section : {"\n.SH NAME\n" , "\n.SH SYNOPSIS\n", "\n.SH EXIT STATUS\n"})
            EXPECT_NE(page.find(section), std::string::npos) << program << section;
        if (program != "afsvantrel") continue;
        const std::string list = vantrel::testkit::RunCli({"--help"}).out;
        int commands = 0;
        for (std::size_t at = 0; (at = list.find("\n  afsvantrel ", at)) != std::string::npos; ++commands) {
            at += 14;
            const std::string usage = list.substr(at, list.find('\n', at) - at);
            EXPECT_NE(page.find("\n.TP\n.B " + usage + "\n"), std::string::npos) << usage;
        }
        EXPECT_GE(commands, 18);
        // Read as a user reads it, every field name stands whole wherever the page names it:
        // none is broken at a line's end.
        const fs::path shown = prefix / "afsvantrel.txt";
        const std::string render = "groff -man -Tascii -P-cbou -rLL=78n '" + (prefix / "share/man/man1/afsvantrel.1").string() +
                                   "' > '" + shown.string() + "' 2> /dev/null";
        if (std::system("command -v groff > /dev/null") == 0 && std::system(render.c_str()) == 0) {
            std::ifstream in(shown);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto words = [](const std::string& from) {
                std::multiset<std::string> all;
                std::istringstream split(from);
                for (std::string word; split >> word;) all.insert(word);
                return all;
            };
            const std::multiset<std::string> written = words(page), read = words(text);
            const std::string help = vantrel::testkit::RunCli({"player", "--help"}).out;
            std::istringstream fields(help.substr(help.find("Fields:") + 7));
            int checked = 0;
            for (std::string field; fields >> field; ++checked)
                EXPECT_EQ(read.count(field), written.count(field)) << field;
            EXPECT_GT(checked, 100);
        }
    }
    for (const char* name : {"afsvantrel", "mirelant"}) {
        std::ifstream file(prefix / "share/applications" / (std::string(name) + ".desktop"));
        ASSERT_TRUE(file) << name;
        const std::string entry((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
        EXPECT_EQ(Field(entry, "Type"), "Application");
        const std::string exec = Field(entry, "Exec");
        EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / exec.substr(0, exec.find(' ')))) << exec;
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps" / (Field(entry, "Icon") + ".svg")));
    }
}
