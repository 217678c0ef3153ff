// Platform helpers: byte readers, ANSI text, file helpers and the private temporary folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/ansi_text.h"
#include "platform/bytes.h"
#include "platform/environment.h"
#include "platform/file_copy.h"
#include "platform/folder_search.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "platform/temp_folder.h"
#include "platform/whole_file.h"
#include "testkit/afs_builder.h"
#include "testkit/host_system.h"
#include "testkit/small_disk.h"

using namespace vantrel;
using testkit::TempDir;

TEST(Bytes, ReadsBothByteOrdersAndNothingOutsideTheBuffer) {
    const Bytes b = {0x12, 0x34, 0xFF, 0xFF, 0xFF, 0x80};
    EXPECT_EQ(ReadInt16BE(b, 0), 4660);
    EXPECT_EQ(ReadInt16LE(b, 0), 13330);
    EXPECT_EQ(ReadInt32LE(b, 2), static_cast<std::int32_t>(0x80FFFFFF));
    EXPECT_EQ(ReadInt32BE(b, 2), -128);
    // A field that does not lie wholly inside the buffer reads as 0.
    EXPECT_EQ(ReadInt32LE(b, 3), 0);
    EXPECT_EQ(ReadInt16LE(b, -1), 0);
    EXPECT_EQ(ReadInt32LE(b, INT64_MAX - 1), 0);
}

TEST(Bytes, WritersAndFillStopAtTheEnd) {
    Bytes b(6, 0xAA);
    EXPECT_FALSE(WriteInt32LE(b, 4, 1));
    EXPECT_EQ(b, Bytes(6, 0xAA));
    EXPECT_TRUE(WriteUInt32BE(b, 0, 0x01020304));
    std::uint8_t swapped[4];
    SwapInt32(swapped, 0x01020304);
    EXPECT_TRUE(std::equal(swapped, swapped + 4, b.begin()));
    FillBytes(b, 3, 100, 0);
    EXPECT_EQ(b, (Bytes{1, 2, 3, 0, 0, 0}));
}

TEST(AnsiText, FixedFieldsAndNulHandling) {
    EXPECT_EQ(TrimAtNull(std::string("ABC", 3)), "ABC");
    EXPECT_EQ(TrimAtNull(std::string("\0ABC", 4)), "");
    EXPECT_EQ(TrimAtNull(std::string("AB\0C", 4)), "AB");
    const Bytes field = {'R', 'I', 'F', 'F', 0, 'X'};
    EXPECT_EQ(ReadFixedString(field, 0, 6), "RIFF");
    EXPECT_EQ(ReadFixedString(field, 1, 2), "IF");
    EXPECT_EQ(ReadFixedString(field, 0, 0), "");
    EXPECT_EQ(ReadFixedString(field, 4, 100), "");  // clipped to the buffer
    Bytes out(8, 0xEE);
    EXPECT_EQ(CopyStringToBytes(out, "RIFF", 8), 4);
    EXPECT_EQ(out, (Bytes{'R', 'I', 'F', 'F', 0xEE, 0xEE, 0xEE, 0xEE}));
    Bytes small(2, 0);
    EXPECT_EQ(CopyStringToBytes(small, "RIFF", 8), 2);
}

TEST(AnsiText, ConvertsTheCodePage) {
    const Bytes cafe = {'c', 'a', 'f', 0xE9};
    EXPECT_EQ(AnsiToText(cafe), "caf\xC3\xA9");
    EXPECT_EQ(TextToAnsi("caf\xC3\xA9"), cafe);
    EXPECT_EQ(AnsiByteLength("caf\xC3\xA9"), 4);
    // The bytes Windows-1252 leaves unassigned read as the control characters of their number,
    // its others as its own characters; a character it cannot hold is written as '?'.
    EXPECT_EQ(AnsiToText(Bytes{'a', 0x81, 0x80, 0x9D, 0x9F}), "a\xC2\x81\xE2\x82\xAC\xC2\x9D\xC5\xB8");
    EXPECT_EQ(TextToAnsi("\xE6\x97\xA5!"), (Bytes{'?', '!'}));
    EXPECT_EQ(TextToAnsi("\xF0\x9F\x98\x80!"), (Bytes{'?', '!'}));  // four bytes, one character
    EXPECT_EQ(TextToAnsi("\xC2\x80\xC2\x82"), (Bytes{'?', '?'}));  // C1 controls the code page has no byte for
    EXPECT_EQ(TextToAnsi("a\xFF\xC3"), (Bytes{'a', '?', '?'}));        // bytes that are not UTF-8
}

TEST(AnsiText, EveryByteSurvivesAReadAndAWrite) {
    Bytes all(256);
    for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    const std::string text = AnsiToText(all);
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);
    Bytes back;
    EXPECT_TRUE(TextToAnsiExact(text, back));
    EXPECT_EQ(back, all);
    // One byte at a time too: 256 different characters.
    std::set<std::string> seen;
    for (const std::uint8_t b : all) {
        const std::string one = AnsiToText(Bytes{b});
        seen.insert(one);
        EXPECT_EQ(TextToAnsi(one), Bytes{b}) << int(b);
    }
    EXPECT_EQ(seen.size(), 256u);
}

TEST(AnsiText, ExactConversionNamesWhatTheCodePageLacks) {
    Bytes out;
    std::vector<std::string> missing;
    EXPECT_FALSE(TextToAnsiExact("\xC5\x81UKASZ \xE6\x9D\xB1\xE4\xBA\xAC\xC5\x81", out, &missing));
    EXPECT_EQ(missing, (std::vector<std::string>{"\xC5\x81", "\xE6\x9D\xB1", "\xE4\xBA\xAC"}));  // once each
    EXPECT_EQ(out, (Bytes{'U', 'K', 'A', 'S', 'Z', ' '}));
    missing.clear();
    EXPECT_TRUE(TextToAnsiExact("\xC5\xA0KODA", out, &missing));  // the Windows-1252 letter 0x8A
    EXPECT_EQ(out, (Bytes{0x8A, 'K', 'O', 'D', 'A'}));
    EXPECT_TRUE(missing.empty());

    const struct {
        const char* text;
        std::int64_t field;
        bool noControls;
        const char* problem;
    } cases[] = {
        {"ABCDEFGHIJKLMNOP", 16, false, ""},
        {"\xC3\x89MILE", 5, false, ""},  // five characters, five bytes
        {"A\tB", 5, false, ""},
        {"ABCDEFGHIJKLMNOPQRST", 16, false, "F holds 16 bytes: \"ABCDEFGHIJKLMNOPQRST\" takes 20, \"QRST\" does not fit"},
        {"ABC\xC3\xA9\xC3\xA9", 4, false, "F holds 4 bytes: \"ABC\xC3\xA9\xC3\xA9\" takes 5, \"\xC3\xA9\" does not fit"},
        {"\xC5\x81UKASZ \xE6\x9D\xB1", 46, false,
         "F holds 46 bytes of the code page WINDOWS-1252, which has no \"\xC5\x81\" \"\xE6\x9D\xB1\": \"\xC5\x81UKASZ \xE6\x9D\xB1\""},
        {"A\x01\xFF", 46, false, "F holds 46 bytes of the code page WINDOWS-1252, which has no \"\\xFF\": \"A\\x01\\xFF\""},
        {"A\tB", 5, true, "F cannot hold control characters: \"A\\x09B\""},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedTextProblem("F", c.text, c.field, c.noControls), c.problem) << c.text;
    EXPECT_EQ(FixedTextProblem("F", std::string("AB\0C", 4), 46), "F holds 46 bytes and ends at a NUL: \"AB\\x00C\"");
    EXPECT_EQ(QuotedForMessage("tab\there\xC2\x81\xC3\xA9"), "\"tab\\x09here\\xC2\\x81\xC3\xA9\"");
}

TEST(AnsiText, AnotherCodePageFromTheEnvironment) {
    // The code page is taken on each thread's first conversion.
    SetEnvironmentValue("AFSVANTREL_CODEPAGE", "CP932");
    std::int64_t length = 0;
    std::string text;
    std::thread([&] {
        length = AnsiByteLength("\xE6\x97\xA5\xE6\x9C\xAC" "A");  // two double-byte characters and "A"
        text = AnsiToText(Bytes{0x93, 0xFA, 'A'});
    }).join();
    SetEnvironmentValue("AFSVANTREL_CODEPAGE", "", true);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(text, "\xE6\x97\xA5" "A");
}

TEST(FileHelpers, WriteZerosAndCopy) {
    TempDir dir;
    {
        BinaryFile f(dir.File("z"), BinaryFile::Mode::Create);
        EXPECT_TRUE(WriteZeros(f, 70000));
        EXPECT_TRUE(WriteZeros(f, 0));
        EXPECT_TRUE(WriteZeros(f, -5));
    }
    const Bytes z = testkit::ReadFile(dir.File("z"));
    EXPECT_EQ(z, Bytes(70000, 0));
    {
        // Pieces of at most 1 MiB, each told; a listener that stops the writing stops it there.
        BinaryFile f(dir.File("z2"), BinaryFile::Mode::Create);
        std::vector<std::int64_t> pieces;
        EXPECT_TRUE(WriteZeros(f, (5 << 19) + 7, [&](std::int64_t n) { return pieces.push_back(n), true; }));
        EXPECT_EQ(pieces, (std::vector<std::int64_t>{1 << 20, 1 << 20, (1 << 19) + 7}));
        EXPECT_FALSE(WriteZeros(f, 3 << 20, [](std::int64_t) { return false; }));
    }
    EXPECT_EQ(FileLength(dir.File("z2")), (5 << 19) + 7 + (1 << 20));

    testkit::WriteFile(dir.File("src"), testkit::Pattern(100000));
    BinaryFile in(dir.File("src"), BinaryFile::Mode::Read);
    BinaryFile out(dir.File("dst"), BinaryFile::Mode::Create);
    in.Seek(10);
    EXPECT_EQ(CopyBytes(in, out, 200000), 99990);  // stops at the end of the source
    out.Close();
    const Bytes src = testkit::Pattern(100000);
    EXPECT_EQ(testkit::ReadFile(dir.File("dst")), Bytes(src.begin() + 10, src.end()));
}

TEST(CopyFileData, CopiesEveryWayAndStopsAtTheSourceEnd) {
    TempDir dir;
    const std::string shm = "/dev/shm/vantrel-copy-test-" + NamePart(dir.Path());
    const bool haveShm = std::filesystem::is_directory("/dev/shm");
    // Each row takes another way through the copy: the kernel's file-to-file copy (source and
    // destination at the same place within a page), a pipe (at different places, or across
    // file systems), and the buffer (a destination that only appends takes nothing from a pipe).
    struct Case {
        const char* name;
        bool fromShm;
        std::int64_t at, skip;
        bool append;
    };
    const Case cases[] = {
        {"same place in a page", false, 5, 4101, false},
        {"different places", false, 5, 1000, false},
        {"across file systems", true, 5, 1000, false},
        {"appending destination", false, 10, 1000, true},
    };
    const Bytes pattern = testkit::Pattern(100000, 6);
    for (const Case& c : cases) {
        if (c.fromShm && !haveShm) continue;
        SCOPED_TRACE(c.name);
        const std::string src = c.fromShm ? shm : dir.File("src");
        testkit::WriteFile(src, pattern);
        testkit::WriteFile(dir.File("out"), Bytes(10, 0xAA));
        BinaryFile from(src, BinaryFile::Mode::Read), to;
        if (c.append)
            to.Adopt(testkit::OpenToAppend(dir.File("out")));
        else
            to = BinaryFile(dir.File("out"), BinaryFile::Mode::Write);
        ASSERT_TRUE(to.Seek(c.at));
        std::int64_t reported = 0;
        EXPECT_EQ(CopyFileData(from, c.skip, to, 70000, [&](std::int64_t n) { return (reported += n) > 0; }), 70000);
        EXPECT_EQ(reported, 70000);
        EXPECT_EQ(CopyFileData(from, 99990, to, 50), 10);  // only 10 bytes are left
        EXPECT_EQ(CopyFileData(from, 0, to, 50000, [](std::int64_t) { return false; }), -1);  // cancelled
        to.Close();
        const Bytes out = testkit::ReadFile(dir.File("out"));
        ASSERT_GE(out.size(), static_cast<std::size_t>(c.at + 70010));
        const auto at = out.begin() + c.at;
        EXPECT_EQ(Bytes(out.begin(), at), Bytes(static_cast<std::size_t>(c.at), 0xAA));
        EXPECT_EQ(Bytes(at, at + 70000), Bytes(pattern.begin() + c.skip, pattern.begin() + c.skip + 70000));
        EXPECT_EQ(Bytes(at + 70000, at + 70010), Bytes(pattern.begin() + 99990, pattern.end()));
        if (c.fromShm) std::filesystem::remove(src);
    }
}

// A bounded destination (an archive inside a disc image) takes a copy only when all of it fits
// before the bound, small copies and large alike; a refused copy writes nothing.
TEST(CopyFileData, ADestinationBoundRefusesACopyThatWouldPassIt) {
    struct Case {
        const char* name;
        std::int64_t count, bound;
        bool fits;
    };
    const Case cases[] = {
        {"small, ends at the bound", 64, 100 + 64, true},
        {"small, one byte past", 64, 100 + 63, false},
        {"large, ends at the bound", 70000, 100 + 70000, true},
        {"large, one byte past", 70000, 100 + 69999, false},
    };
    TempDir dir;
    const Bytes pattern = testkit::Pattern(80000, 9);
    testkit::WriteFile(dir.File("src"), pattern);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::WriteFile(dir.File("out"), Bytes(100, 0xAA));
        BinaryFile from(dir.File("src"), BinaryFile::Mode::Read), to(dir.File("out"), BinaryFile::Mode::Write);
        to.LimitTo(c.bound);
        ASSERT_TRUE(to.Seek(100));
        EXPECT_EQ(CopyFileData(from, 3, to, c.count), c.fits ? c.count : -1);
        if (!c.fits) {
            EXPECT_EQ(LastFileError(), std::strerror(EFBIG));
        }
        to.Close();
        const Bytes out = testkit::ReadFile(dir.File("out"));
        ASSERT_EQ(out.size(), static_cast<std::size_t>(c.fits ? 100 + c.count : 100));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 100), Bytes(100, 0xAA));
        if (c.fits) {
            EXPECT_TRUE(std::equal(out.begin() + 100, out.end(), pattern.begin() + 3));
        }
    }
}

TEST(CopyFileData, AFailedWriteLeavesNothingBehindForTheNextCopy) {
    const testkit::SmallDisk disk(64 * 1024);
    if (!disk.Ready()) GTEST_SKIP() << disk.WhyNotReady();
    TempDir dir;
    const Bytes pattern = testkit::Pattern(1 << 20, 3);
    testkit::WriteFile(dir.File("src"), pattern);
    BinaryFile from(dir.File("src"), BinaryFile::Mode::Read);
    {
        // Through a pipe (half a page apart) onto a disk too small for it: the copy fails.
        BinaryFile full(disk.File("out"), BinaryFile::Mode::Create);
        EXPECT_EQ(CopyFileData(from, 2048, full, 1 << 19), -1);
        EXPECT_EQ(LastFileError(), std::strerror(ENOSPC));
    }
    // What the failed copy had taken from the source but not written must not reach this one.
    BinaryFile to(dir.File("out"), BinaryFile::Mode::Create);
    EXPECT_EQ(CopyFileData(from, 1000, to, 5000), 5000);
    to.Close();
    EXPECT_EQ(testkit::ReadFile(dir.File("out")), Bytes(pattern.begin() + 1000, pattern.begin() + 6000));
}

// The kernel refusing part-way: the copy goes on from exactly where the kernel stopped, and a
// pipe piece of which part went out is never written again (the copy then fails instead).
TEST(CopyFileData, AKernelThatRefusesPartWayLeavesNoByteMissingOrTwice) {
    if (testkit::kOnWindows)
        GTEST_SKIP() << "Windows has no call that copies between open files, nor the pipe: every copy goes through "
                        "the buffer, which no kernel can refuse part-way";
    struct EndRefusal {
        ~EndRefusal() { SimulateCopyRefusal(-1, 0, 0); }
    } end;
    struct Case {
        const char* name;
        std::int64_t skip;  // the source offset: 4101 copies by the kernel, 1000 through the pipe
        int call;
        std::int64_t limit;
        int error;
        bool completes;
    };
    const Case cases[] = {
        {"kernel copy cut short, then refused", 4101, 0, 5000, EXDEV, true},
        {"pipe piece taken in short, refused on the way out", 1000, 0, 5000, EINVAL, true},
        {"pipe refused on its second piece", 1000, 1, 1 << 30, EINVAL, true},
        {"pipe piece part-written, then refused", 1000, 1, 300, EINVAL, false},
    };
    TempDir dir;
    const std::int64_t count = 3 << 19;  // several pipe pieces
    const Bytes pattern = testkit::Pattern(static_cast<std::size_t>(count + 8192), 4);
    testkit::WriteFile(dir.File("src"), pattern);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryFile from(dir.File("src"), BinaryFile::Mode::Read), to(dir.File("out"), BinaryFile::Mode::Create);
        ASSERT_TRUE(to.Write("12345", 5) == 5);
        SimulateCopyRefusal(c.call, c.limit, c.error);
        const std::int64_t copied = CopyFileData(from, c.skip, to, count);
        SimulateCopyRefusal(-1, 0, 0);
        to.Close();
        const Bytes out = testkit::ReadFile(dir.File("out"));
        ASSERT_GE(out.size(), 5u);
        const Bytes written(out.begin() + 5, out.end());
        const Bytes expected(pattern.begin() + c.skip, pattern.begin() + c.skip + count);
        if (c.completes) {
            EXPECT_EQ(copied, count);
            EXPECT_TRUE(written == expected);
        } else {
            EXPECT_EQ(copied, -1);
            EXPECT_EQ(LastFileError(), std::strerror(c.error));
            ASSERT_LE(written.size(), expected.size());
            EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.begin())) << "a byte came twice";
        }
    }
}

// The wildcard matcher is our own so that a pattern finds the same names on every system.
TEST(FileHelpers, MatchesPatternAsShellWildcardsWithoutCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "", true},           {"*", ".hidden", true},       {"*.afs", "X.AFS", true},
        {"*.afs", "X.afs1", false}, {"DATA*.AFS", "data2.afs", true}, {"DATA*.AFS", "xdata.afs", false},
        {"a?c", "ABC", true},       {"a?c", "ac", false},          {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false}, {"[a-c]1", "B1", true},        {"[a-c]1", "d1", false},
        {"[!a-c]1", "d1", true},    {"[!a-c]1", "a1", false},      {"[]x]", "]", true},
        {"[", "[", true},           {"[ab", "[ab", true},          {"\\*", "*", true},
        {"\\*", "x", false},        {"**", "abc", true},          {"*a", "aaaa", true},
        {"", "", true},             {"", "x", false},             {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(FileHelpers, FindMatchingFileIgnoresCaseAndWholeSuffix) {
    TempDir dir;
    for (const char* name : {"A.AFS", "b.afs", "c.afs1", "d.txt", "DATA_E.AFS", "data2.afs"})
        testkit::WriteFile(dir.File(name), {});
    CreateFolder(dir.File("sub.afs"));
    auto all = [&](const std::string& pattern) {
        std::vector<std::string> names;
        std::int64_t handle = 0;
        for (auto n = FindMatchingFile(handle, dir.Path(), pattern); !n.empty(); n = FindMatchingFile(handle, dir.Path(), pattern))
            names.push_back(n);
        FindEnd(handle);
        EXPECT_EQ(handle, -1);
        return names;
    };
    EXPECT_EQ(all("*.afs"), (std::vector<std::string>{"A.AFS", "DATA_E.AFS", "b.afs", "data2.afs", "sub.afs"}));
    EXPECT_EQ(all("DATA*.AFS"), (std::vector<std::string>{"DATA_E.AFS", "data2.afs"}));
    std::int64_t handle = 0;
    EXPECT_EQ(FindMatchingFile(handle, dir.File("missing"), "*"), "");
    FindEnd(handle);

    DeleteFiles(dir.Path(), "*.AFS");
    EXPECT_EQ(all("*"), (std::vector<std::string>{"c.afs1", "d.txt", "sub.afs"}));
    EXPECT_EQ(FindFileNoCase(dir.Path(), "D.TXT"), dir.File("d.txt"));
}

TEST(FileHelpers, TemporaryFolderIsPrivate) {
    if (testkit::kOnWindows)
        GTEST_SKIP() << "the folder is kept private by POSIX permission bits; on Windows it lies in the user's own "
                        "temporary folder, whose access list already keeps others out";
    namespace fs = std::filesystem;
    TempDir dir;
    const testkit::TmpdirOverride tmpdir(dir.Path());
    const std::string folder = GetTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // A folder that others can enter is refused, so names in it cannot be planted.
    fs::permissions(folder, fs::perms::all);
    EXPECT_EQ(GetTempFolder(), "");
    fs::permissions(folder, fs::perms::owner_all);
}

TEST(FileHelpers, SameFileThroughLinks) {
    TempDir dir;
    testkit::WriteFile(dir.File("a"), {1});
    testkit::WriteFile(dir.File("b"), {1});
    const bool symlinked = testkit::MakeSymlink(dir.File("a"), dir.File("sym"));
    std::filesystem::create_hard_link(dir.File("a"), dir.File("hard"));
    if (symlinked) EXPECT_TRUE(IsSameFile(dir.File("a"), dir.File("sym")));
    EXPECT_TRUE(IsSameFile(dir.File("a"), dir.File("hard")));
    EXPECT_TRUE(IsSameFile(dir.File("a"), dir.Path() + "/./a"));
    EXPECT_FALSE(IsSameFile(dir.File("a"), dir.File("b")));
    EXPECT_FALSE(IsSameFile(dir.File("a"), dir.File("missing")));
}

TEST(ReplacingFile, TargetChangesOnlyOnCommit) {
    TempDir dir;
    const std::string target = dir.File("game.spf");
    testkit::WriteFile(target, {1, 2, 3});
    namespace fs = std::filesystem;
    const auto mode = [&] { return fs::status(target).permissions() & fs::perms::all; };
    // The bits as this system keeps them (Windows keeps only whether the file is read-only).
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::perms userMode = mode();
    {
        // Abandoned: the target is untouched and nothing is left beside it.
        ReplacingFile out(target);
        ASSERT_TRUE(out.IsOpen());
        out.File().Write("xyz", 3);
    }
    EXPECT_EQ(testkit::ReadFile(target), (Bytes{1, 2, 3}));
    EXPECT_EQ(MatchingNames(dir.Path(), "*"), std::vector<std::string>{"game.spf"});
    // Committed with or without waiting for the disk, the target takes the new content.
    for (const auto sync : {ReplacingFile::Sync::Flush, ReplacingFile::Sync::NoFlush}) {
        const std::string text = sync == ReplacingFile::Sync::Flush ? "xyz" : "uvw";
        ReplacingFile out(target);
        out.File().Write(text.data(), 3);
        EXPECT_TRUE(out.Commit(sync));
        EXPECT_FALSE(out.Commit(sync));
        EXPECT_EQ(testkit::ReadFile(target), Bytes(text.begin(), text.end()));
    }
    EXPECT_EQ(mode(), userMode);  // the user's permissions are kept
    // A read-only target is replaced too, and stays read-only (the permission bits only tell
    // a user other than root anything).
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::perms readOnly = mode();
    ASSERT_EQ(readOnly & fs::perms::owner_write, fs::perms::none);
    {
        ReplacingFile out(target);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_EQ(out.File().Write("rst", 3), 3);
        EXPECT_TRUE(out.Commit());
    }
    EXPECT_EQ(testkit::ReadFile(target), (Bytes{'r', 's', 't'}));
    EXPECT_EQ(mode(), readOnly);
    // A folder that does not exist: nothing can be written, nothing is created.
    ReplacingFile nowhere(dir.File("no/such/file"));
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(nowhere.Commit());
}

TEST(ReplacingFile, ANewFileHasNoNameUntilCommitted) {
    TempDir dir;
    const std::string target = dir.File("new.bin");
    const auto namesInFolder = [&] { return MatchingNames(dir.Path(), "*"); };
    {
        // Abandoned: nothing was ever seen in the folder (on Windows, which has no file without
        // a name, nothing but the side file it is written under).
        ReplacingFile out(target);
        ASSERT_TRUE(out.IsOpen());
        out.File().Write("abc", 3);
        const std::vector<std::string> seen = namesInFolder();
        if (testkit::kOnWindows) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].rfind(".new.bin~afsvantrel-part-", 0), 0u) << seen[0];
        } else {
            EXPECT_EQ(seen, std::vector<std::string>{});
        }
    }
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{});
    {
        ReplacingFile out(target);
        out.File().Write("abc", 3);
        EXPECT_TRUE(out.Commit(ReplacingFile::Sync::NoFlush));
    }
    EXPECT_EQ(testkit::ReadFile(target), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"new.bin"});
    // The name taken by another file or a link meanwhile, also where the caller took the folder
    // for fresh: that file or link is replaced as an existing target is, never written through,
    // and no side file is left.
    testkit::WriteFile(dir.File("victim"), {5});
    bool linksMade = true;
    for (const auto known : {ReplacingFile::Folder::Unknown, ReplacingFile::Folder::Fresh}) {
        for (const bool link : {false, true}) {
            const std::string late = dir.File("late.bin");
            ReplacingFile out(late, known);
            out.File().Write("new", 3);
            if (link && !testkit::MakeSymlink(dir.File("victim"), late)) {
                linksMade = false;
                continue;
            }
            if (!link) testkit::WriteFile(late, {9});
            EXPECT_TRUE(out.Commit());
            EXPECT_EQ(testkit::ReadFile(late), (Bytes{'n', 'e', 'w'}));
            EXPECT_FALSE(std::filesystem::is_symlink(late));
            EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"late.bin", "new.bin", "victim"}));
            std::filesystem::remove(late);
        }
    }
    EXPECT_EQ(testkit::ReadFile(dir.File("victim")), Bytes{5});
    if (!linksMade) GTEST_SKIP() << "the rows of a link put there: " << testkit::kNoSymlinks;
}

TEST(BinaryFile, CreatingNeverWritesThroughALink) {
    // A link planted at the name of a working copy: the file it points to stays, and a new file
    // takes the name.
    TempDir dir;
    testkit::WriteFile(dir.File("victim"), {1, 2, 3});
    if (!testkit::MakeSymlink(dir.File("victim"), dir.File("work.tmp"))) GTEST_SKIP() << testkit::kNoSymlinks;
    ASSERT_TRUE(testkit::MakeSymlink(dir.File("nowhere"), dir.File("dangling.tmp")));
    ASSERT_TRUE(WriteWholeFile(dir.File("work.tmp"), Bytes{9}));
    ASSERT_TRUE(WriteWholeFile(dir.File("dangling.tmp"), Bytes{8}));
    EXPECT_EQ(testkit::ReadFile(dir.File("victim")), (Bytes{1, 2, 3}));
    EXPECT_FALSE(FileExists(dir.File("nowhere")));
    for (const char* name : {"work.tmp", "dangling.tmp"}) {
        EXPECT_FALSE(testkit::IsSymlink(dir.File(name))) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.File(name))) << name;
    }
    EXPECT_EQ(testkit::ReadFile(dir.File("work.tmp")), (Bytes{9}));
    // A folder of that name is not removed.
    std::filesystem::create_directory(dir.File("folder"));
    EXPECT_FALSE(BinaryFile(dir.File("folder"), BinaryFile::Mode::Create).IsOpen());
    EXPECT_TRUE(IsDirectory(dir.File("folder")));
}

TEST(BinaryFile, ASimulatedFullDiskStopsWritesAndSaysWhy) {
    TempDir dir;
    BinaryFile f(dir.File("f"), BinaryFile::Mode::Create);
    SimulateFullDiskAfter(5);
    EXPECT_EQ(f.Write("abc", 3), 3);
    EXPECT_EQ(f.Write("defg", 4), 2);  // only up to the mark
    EXPECT_EQ(LastFileError(), "No space left on device");
    EXPECT_EQ(f.Write("hi", 2), 2);  // the simulation ended with the failed write
    EXPECT_EQ(FileLength(dir.File("f")), 7);
    EXPECT_FALSE(BinaryFile(dir.File("missing"), BinaryFile::Mode::Read).IsOpen());
    EXPECT_EQ(LastFileError(), "No such file or directory");
}

TEST(BinaryFile, ABoundedViewEndsAtItsBoundForEveryRoad) {
    TempDir dir;
    testkit::WriteFile(dir.File("image"), Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    BinaryFile f(dir.File("image"), BinaryFile::Mode::Write);
    f.LimitTo(6);
    EXPECT_EQ(f.Length(), 6);
    std::uint8_t got[8] = {};
    EXPECT_TRUE(f.ReadAt(2, got, 4));
    EXPECT_FALSE(f.ReadAt(4, got, 4));  // two bytes before the bound, none after it
    EXPECT_TRUE(f.Seek(4));
    EXPECT_EQ(f.Read(got, 8), 2);
    EXPECT_FALSE(f.WriteAt(5, "xy", 2));  // refused whole
    EXPECT_EQ(LastFileError(), std::strerror(EFBIG));
    EXPECT_FALSE(f.WriteAt(7, "z", 1));
    EXPECT_TRUE(f.WriteAt(5, "w", 1));
    // The kernel's copies pass by Read and Write: they keep the bound all the same.
    BinaryFile out(dir.File("out"), BinaryFile::Mode::Create);
    EXPECT_EQ(CopyFileData(f, 3, out, 7), 3);
    EXPECT_EQ(CopyFileData(f, 8, out, 2), 0);
    out.LimitTo(4);
    EXPECT_EQ(CopyFileData(f, 0, out, 2), -1);
    EXPECT_EQ(testkit::ReadFile(dir.File("out")), (Bytes{3, 4, 'w'}));
    f.Close();
    EXPECT_EQ(testkit::ReadFile(dir.File("image")), (Bytes{0, 1, 2, 3, 4, 'w', 6, 7, 8, 9}));
}

TEST(ReplacingFile, SideNamesFitWheneverTheTargetsNameFits) {
    TempDir dir;
    for (const std::size_t length : {1, 200, 250, 255}) {
        SCOPED_TRACE(length);
        const std::string target = dir.File(std::string(length, 'n'));
        EXPECT_TRUE(ReplaceWholeFile(target, Bytes{1, 2}));
        EXPECT_EQ(testkit::ReadFile(target), (Bytes{1, 2}));
        std::string side;
        const int fd = CreateSideFile(target, side);
        ASSERT_GE(fd, 0);
        EXPECT_LE(NamePart(side).size(), 255u);
        EXPECT_EQ(FolderPart(side), dir.Path() + "/");
        std::filesystem::remove(side);
        testkit::CloseDescriptor(fd);
    }
}

TEST(ReplacingFile, OnlySideFilesOfWritersThatAreGoneAreRemovedNextTime) {
    TempDir dir;
    const std::string target = dir.File("big.afs");
    // A writer killed part-way leaves its side file (or unpack folder) unlocked; one still at
    // work holds its lock.
    std::string busy, abandoned, folder, linked;
    const int held = CreateSideFile(target, busy);
    ASSERT_GE(held, 0);
    for (std::string* side : {&abandoned, &linked}) {
        const int fd = CreateSideFile(target, *side);
        ASSERT_GE(fd, 0);
        testkit::CloseDescriptor(fd);
    }
    const int folderFd = CreateSideFolder(target, folder);
    ASSERT_GE(folderFd, 0);
    testkit::WriteFile(folder + "/0.bin", Bytes(5000, 1));
    std::filesystem::create_directory(folder + "/SUB.AFS");
    testkit::WriteFile(folder + "/SUB.AFS/1.bin", Bytes(10, 2));
    testkit::CloseDescriptor(folderFd);
    EXPECT_EQ(NamePart(busy).find(".big.afs~afsvantrel-part-"), 0u) << busy;
    EXPECT_EQ(NamePart(folder).find(".big.afs~afsvantrel-unpack-"), 0u) << folder;
    // A link under such a name is left alone, and so is every file whose name a user could
    // give: the old numbered form, the tag with a random part too short, too long or of other
    // letters.
    std::filesystem::remove(linked);
    const bool linkMade = testkit::MakeSymlink(dir.File("elsewhere"), linked);
    const std::string stem = FolderPart(busy) + ".big.afs~afsvantrel-part-";
    const std::vector<std::string> users = {target + ".part-0", stem + "abc", stem + "0123456789abc", stem + "0123456789AB",
                                            dir.File("big.afs~afsvantrel-part-0123456789ab")};
    for (const std::string& user : users) testkit::WriteFile(user, {9});

    EXPECT_TRUE(ReplaceWholeFile(target, Bytes{7}));
    EXPECT_FALSE(FileExists(abandoned));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(FileExists(busy));
    if (linkMade) EXPECT_TRUE(testkit::IsSymlink(linked));
    for (const std::string& user : users) EXPECT_EQ(testkit::ReadFile(user), Bytes{9}) << user;
    testkit::CloseDescriptor(held);
    // Once its writer has gone too, the next write removes it; a batch clears its folder once.
    EXPECT_TRUE(ReplaceWholeFile(target, Bytes{8}));
    EXPECT_FALSE(FileExists(busy));
    EXPECT_EQ(testkit::ReadFile(target), (Bytes{8}));
    std::string other;
    testkit::CloseDescriptor(CreateSideFile(dir.File("other.bin"), other));
    RemoveAbandonedSideFilesIn(dir.Path());
    EXPECT_FALSE(FileExists(other));
    for (const std::string& user : users) EXPECT_TRUE(FileExists(user)) << user;
    if (!linkMade) GTEST_SKIP() << "the link under a side file's name: " << testkit::kNoSymlinks;
}

// A working copy is a side file of its target, kept while its writer works (a clean-up of the
// target's side files leaves it) and removed afterwards only while its name still stands for
// it: a file or a link that took the name meanwhile stays.
TEST(WorkingCopy, IsRemovedAfterwardsOnlyWhileItIsStillTheOneMade) {
    TempDir dir;
    const std::string target = dir.File("A.SPF");
    testkit::WriteFile(target, {1});
    enum class Meanwhile { Nothing, FileRenamedOverIt, LinkPutInItsPlace };
    bool linksMade = true;
    for (Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::FileRenamedOverIt, Meanwhile::LinkPutInItsPlace}) {
        SCOPED_TRACE(static_cast<int>(meanwhile));
        std::string path;
        {
            WorkingCopy copy(target);
            ASSERT_TRUE(copy.IsOpen());
            path = copy.Path();
            EXPECT_EQ(NamePart(path).find(".A.SPF~afsvantrel-part-"), 0u) << path;
            EXPECT_TRUE(copy.File().WriteAt(0, "new", 3));
            RemoveAbandonedSideFiles(target);
            EXPECT_TRUE(FileExists(path));
            Bytes kept(3);
            EXPECT_TRUE(copy.File().ReadAt(0, kept.data(), 3));
            EXPECT_EQ(kept, (Bytes{'n', 'e', 'w'}));
            if (meanwhile == Meanwhile::FileRenamedOverIt) {
                testkit::WriteFile(dir.File("user"), {9});
                std::error_code refused;
                std::filesystem::rename(dir.File("user"), path, refused);
                // On Windows the working copy is held locked while its writer works, so no
                // file takes its name meanwhile: it goes afterwards as usual.
                if (refused && testkit::kOnWindows) {
                    std::filesystem::remove(dir.File("user"));
                    meanwhile = Meanwhile::Nothing;
                }
            } else if (meanwhile == Meanwhile::LinkPutInItsPlace) {
                ASSERT_TRUE(std::filesystem::remove(path));
                if (!testkit::MakeSymlink(target, path)) {
                    linksMade = false;
                    continue;
                }
            }
        }
        std::error_code error;
        const bool left = std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
        EXPECT_EQ(left, meanwhile != Meanwhile::Nothing);
        if (meanwhile == Meanwhile::FileRenamedOverIt) EXPECT_EQ(testkit::ReadFile(path), Bytes{9});
        if (meanwhile == Meanwhile::LinkPutInItsPlace) EXPECT_TRUE(testkit::IsSymlink(path));
        EXPECT_EQ(testkit::ReadFile(target), Bytes{1});
        std::filesystem::remove(path, error);
    }
    if (!linksMade) GTEST_SKIP() << "the row of a link put in its place: " << testkit::kNoSymlinks;
}

TEST(FolderNames, FindsNamesWithoutCaseTheExactOneFirst) {
    TempDir dir;
    for (const char* name : {"S0.BIN", "s1.bin", "S1.BIN", "Mixed.Dat"}) testkit::WriteFile(dir.File(name), {1});
    const FolderNames names(dir.Path());
    EXPECT_EQ(names.Find("s0.bin"), "S0.BIN");
    // Two names that differ only in case stand side by side only where the file system tells
    // them apart (not on Windows, where the second write went to the first file).
    const bool bothCases = testkit::NamesIn(dir.Path()).size() == 4;
    EXPECT_EQ(names.Find("S1.BIN"), bothCases ? "S1.BIN" : "s1.bin");
    EXPECT_EQ(names.Find("s1.bin"), "s1.bin");
    EXPECT_EQ(names.Find("MIXED.DAT"), "Mixed.Dat");
    EXPECT_EQ(names.Find("missing"), "");
    EXPECT_EQ(FolderNames(dir.File("no-folder")).Find("s0.bin"), "");
}
