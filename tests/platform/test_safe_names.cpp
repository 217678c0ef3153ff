// Names from an archive made into plain file names: nothing reaches outside the chosen folder.
#include <gtest/gtest.h>

#include "platform/safe_names.h"

using namespace vantrel;

namespace {

TEST(SafeFileName, PlainNamesStayAndPathsBecomeNames) {
    const struct {
        const char* name;
        int index;
        const char* expect;
    } cases[] = {
        {"e_pad.bin", 0, "e_pad.bin"},
        {"SUB.AFS", 1, "SUB.AFS"},
        {"a.b.c", 2, "a.b.c"},
        {"../../etc/passwd", 3, "______etc_passwd"},
        {"..", 4, "__"},
        {"...", 5, "__."},
        {".", 6, "SUBFILE_0006"},
        {"", 7, "SUBFILE_0007"},
        {"/abs", 8, "_abs"},
        {"C:\\win\\x.bin", 9, "C__win_x.bin"},
        {"a\tb\nc", 10, "a_b_c"},
        {"\xC2\x81odd\x7F\xC2\xA0", 11, "_odd_\xC2\xA0"},  // C1 controls and DEL, not the no-break space
        {"sub/..", 12345, "sub___"},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.name, c.index), c.expect) << c.name;
}

}  // namespace
