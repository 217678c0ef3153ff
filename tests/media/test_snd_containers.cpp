// Sound containers: plain ADX sub-files and the compressed 0x10700 / 0x10C00 containers with
// their temporary files.
#include <gtest/gtest.h>

#include <filesystem>


#include <cstdlib>

#include "media/snd_adx.h"
#include "media/snd_compressed.h"
#include "platform/binary_file.h"
#include "platform/temp_folder.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "testkit/container_builder.h"
#include "testkit/host_system.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// A private temporary folder of the test's own, so that names do not meet other suites' files.
struct Sandbox {
    // Declared before tmp, whose initializer calls dir.Path(). Members are destroyed in reverse
    // order, so the override also ends before dir does.
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    // `container` at `at` in a file of filler bytes.
    std::string Place(const Bytes& container, std::size_t at, const std::string& name = "arc.afs") {
        Bytes file(at, 0x5A);
        file.insert(file.end(), container.begin(), container.end());
        // The filler after the container means a reader has to stop at the container's own
        // lengths, not at the end of the file.
        file.insert(file.end(), 100, 0x5A);
        WriteFile(dir.File(name), file);
        return dir.File(name);
    }
};

// `from` must not exceed b.size(), or the iterator range is invalid.
Bytes Slice(const Bytes& b, std::size_t from) { return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end()); }

// A short encoded tone.
Bytes Adx(int channels, std::int32_t rate, std::int64_t samples) { return TestToneAdx(channels, rate, samples); }

}  // namespace

TEST(SndCompressed, InflatesIntoANamedTemporaryFile) {
    Sandbox s;
    const Bytes adx = Adx(1, 22050, 100);
    const Bytes ces = Pattern(500, 3);
    struct Case {
        const char* name;
        std::unique_ptr<clsSndCompressed> handler;
        Bytes container;
        std::int32_t kind;
        std::int64_t streamOffset;
        Bytes content;
    };
    // Each name is a prefix for the container type, then the offset 123456 in decimal, then _TMP.
    // The 10700 sound starts 32 bytes into its inflated file, the 10C00 one at byte 0.
    Case cases[] = {
        {"AFS10700123456_TMP", std::make_unique<clsSnd10700>(), SoundContainer10700(adx), 2, 32, adx},
        {"AFS10C00123456_TMP", std::make_unique<clsSnd10C00>(), SoundContainer10C00(ces), 5, 0, ces},
    };
    for (Case& c : cases) {
        const std::string archive = s.Place(c.container, 123456);
        ASSERT_EQ(c.handler->LoadInfo(archive, 123456), c.kind) << c.name;
        EXPECT_EQ(c.handler->lSubFileCount, 1);
        const std::string temp = GetTempFolder() + c.name;
        EXPECT_EQ(c.handler->TemporaryPath(123456), temp);
        // The index does not select anything here: 7 lies past the single sub-file and still gives
        // the same path and offset as 0.
        for (std::int32_t index : {0, 7}) {
            std::int64_t offset = -1;
            EXPECT_EQ(c.handler->ExtractSingleFile(index, offset), temp);
            EXPECT_EQ(offset, c.streamOffset);
        }
        // Read before DeleteTemporaryFile, which removes the file the content comes from.
        const Bytes inflated = ReadFile(temp);
        EXPECT_EQ(Slice(inflated, static_cast<std::size_t>(c.streamOffset)), c.content) << c.name;
        c.handler->DeleteTemporaryFile();
        EXPECT_FALSE(FileExists(temp));
        c.handler->DeleteTemporaryFile();  // already gone: not an error
    }
}

TEST(SndCompressed, DamagedContainersAreRefusedWithoutATemporaryFile) {
    Sandbox s;
    const Bytes good = SoundContainer10700(Adx(2, 44100, 64));
    // Damages a fresh copy of the good container, so each case differs from it only by its own
    // change.
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // The compressed length is at byte 4 and the decompressed length at byte 8. The corrupt stream
    // is altered only from byte 34 on, so both lengths stay valid and the refusal has to come from
    // inflating the data.
    const struct {
        const char* what;
        Bytes container;
    } cases[] = {
        {"compressed length 0", with([](Bytes& b) { WriteInt32LE(b, 4, 0); })},
        {"compressed length negative", with([](Bytes& b) { WriteInt32LE(b, 4, -20); })},
        {"compressed length past the file", with([](Bytes& b) { WriteInt32LE(b, 4, 0x7FFFFF00); })},
        {"decompressed length 0", with([](Bytes& b) { WriteInt32LE(b, 8, 0); })},
        {"decompressed length absurd", with([](Bytes& b) { WriteInt32LE(b, 8, 0x7FFFFFFF); })},
        {"corrupt stream", with([](Bytes& b) { for (std::size_t i = 34; i < b.size(); ++i) b[i] ^= 0xA5; })},
        {"truncated", Bytes(good.begin(), good.begin() + 40)},
    };
    for (const auto& c : cases) {
        // A new handler for each case, since a failed load keeps an earlier sound and could blur
        // the result.
        clsSnd10700 h;
        // Placed at the very end of the file so that nothing after it can be read instead.
        Bytes file(1000, 0);
        file.insert(file.end(), c.container.begin(), c.container.end());
        WriteFile(s.dir.File("bad.afs"), file);
        EXPECT_EQ(h.LoadInfo(s.dir.File("bad.afs"), 1000), 0) << c.what;
        // All cases use offset 1000 and so share one temporary name; a file left by one case would
        // also fail the later ones.
        EXPECT_FALSE(FileExists(h.TemporaryPath(1000))) << c.what;
    }
    clsSnd10700 h;
    EXPECT_EQ(h.LoadInfo(s.dir.File("missing.afs"), 0), 0);
    // The container is good and the file exists, so the negative offset alone causes the refusal.
    EXPECT_EQ(h.LoadInfo(s.Place(good, 0), -32), 0);
}

TEST(SndCompressed, AFailedLoadKeepsThePreviousSound) {
    Sandbox s;
    clsSnd10C00 h;
    ASSERT_EQ(h.LoadInfo(s.Place(SoundContainer10C00(Pattern(64)), 2048), 2048), 5);
    Bytes broken = SoundContainer10C00(Pattern(64));
    WriteInt32LE(broken, 4, 0);
    // Another file and another offset, so the name checked below, with 2048 in it, can only come
    // from the first load.
    EXPECT_EQ(h.LoadInfo(s.Place(broken, 4096, "other.afs"), 4096), 0);
    std::int64_t offset = -1;
    EXPECT_EQ(h.ExtractSingleFile(0, offset), GetTempFolder() + "AFS10C002048_TMP");
    EXPECT_EQ(h.lSubFileCount, 1);
}

TEST(SndCompressed, WithoutAPrivateTemporaryFolderNothingLoads) {
    if (testkit::kOnWindows)
        GTEST_SKIP() << "the folder is kept private by POSIX permission bits; on Windows it lies in the user's own "
                        "temporary folder, whose access list already keeps others out";
    Sandbox s;
    // A TMPDIR whose afsvantrel folder is open to everyone is refused by GetTempFolder.
    const std::string folder = GetTempFolder();
    ASSERT_FALSE(folder.empty());
    // This overload throws if the folder does not exist, so it relies on GetTempFolder having
    // created it. LoadInfo must then notice the changed mode on a folder that was accepted a
    // moment ago.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    clsSnd10700 h;
    // EXPECT rather than ASSERT, so a failure here still reaches the line that restores the
    // permissions.
    EXPECT_EQ(h.LoadInfo(s.Place(SoundContainer10700(Adx(1, 8000, 10)), 0), 0), 0);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST(SndAdx, RemembersThePlaceForAnyIndex) {
    clsSndAdx h;
    // No x.afs is written by this test: loading succeeds on the name and offset alone, and
    // extraction hands both back without a temporary file.
    EXPECT_EQ(h.LoadInfo("x.afs", 5000), 2);
    EXPECT_EQ(h.lSubFileCount, 1);
    for (std::int32_t index : {0, 1, -3}) {
        std::int64_t offset = 0;
        EXPECT_EQ(h.ExtractSingleFile(index, offset), "x.afs");
        EXPECT_EQ(offset, 5000);
    }
}
