// `cmake --install` of the build: the five programs, a desktop entry and an icon for each window
// program, the manual; each desktop entry starts an installed program and names an installed icon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testkit/afs_builder.h"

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
