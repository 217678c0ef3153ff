// Paths as text: where a path's folder ends and its name begins, and a file written through a
// path with the system's own separators.
#include <gtest/gtest.h>

#include "platform/binary_file.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "platform/whole_file.h"
#include "testkit/temp_folder.h"

using namespace vantrel;
using testkit::TempDir;

namespace {

TEST(Paths, FolderAndNamePartsSplitAtTheSystemsSeparators) {
#ifdef _WIN32
    const bool backslashSeparates = true;
#else
    const bool backslashSeparates = false;  // a name may hold one
#endif
    const struct {
        std::string path, folder, name;
    } cases[] = {
        {"name.wav", "", "name.wav"},
        {"/a/b/name.wav", "/a/b/", "name.wav"},
        {"a/", "a/", ""},
        {"C:\\x\\name.wav", backslashSeparates ? "C:\\x\\" : "", backslashSeparates ? "name.wav" : "C:\\x\\name.wav"},
        {"C:/x\\y/name.wav", "C:/x\\y/", "name.wav"},
        {"x/a\\b", backslashSeparates ? "x/a\\" : "x/", backslashSeparates ? "b" : "a\\b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderPart(c.path), c.folder);
        EXPECT_EQ(NamePart(c.path), c.name);
        EXPECT_EQ(FolderPart(c.path) + NamePart(c.path), c.path);
    }
    EXPECT_EQ(WithSlash("dir"), "dir/");
    EXPECT_EQ(WithSlash("dir/"), "dir/");
    EXPECT_EQ(WithSlash("dir\\"), backslashSeparates ? "dir\\" : "dir\\/");
}

TEST(ReplacingFile, ATargetWrittenWithTheSystemsOwnSeparatorsGetsItsSideFileBesideIt) {
    // Window programs show paths with the system's separators and hand them on as shown.
    TempDir dir;
    std::string native = dir.File("out.wav");
#ifdef _WIN32
    for (char& c : native)
        if (c == '/') c = '\\';
#endif
    EXPECT_TRUE(ReplaceWholeFile(native, Bytes{7, 8}));
    EXPECT_EQ(testkit::ReadFile(dir.File("out.wav")), (Bytes{7, 8}));
    std::string side;
    const int fd = CreateSideFile(native, side);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(NamePart(side).find(".out.wav~afsvantrel-part-"), 0u) << side;
    EXPECT_EQ(FolderPart(side), FolderPart(native));
    BinaryFile held;
    held.Adopt(fd);  // closed here; the folder goes with the test
}

}  // namespace
