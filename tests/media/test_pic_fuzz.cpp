// Robustness: valid picture containers and bitmap files, damaged at random (fixed seed), go
// through every picture handler and the bitmap code. Nothing may crash, hang or read outside
// its data (run under the sanitizers to see the last), and every bitmap file a handler writes
// loads again as it was written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "media/bitmap.h"
#include "media/compressed_wrapper.h"
#include "media/pic_10300.h"
#include "media/pic_10500.h"
#include "media/pic_10600.h"
#include "media/pic_200.h"
#include "media/pic_600.h"
#include "media/picture_info.h"
#include "platform/binary_file.h"
#include "testkit/afs_builder.h"
#include "testkit/container_builder.h"
#include "testkit/picture_builder.h"

namespace vantrel {
namespace {

using testkit::PictureDesc;

PictureDesc Desc(int w, int h, int colours, bool swizzled, std::uint8_t seed) {
    return testkit::TestPicture(w, h, colours, swizzled, seed);
}

class PictureFuzz : public ::testing::Test {
protected:

    // Changes a few bytes, a 32-bit field or the length of `data`.
    void Damage(Bytes& data) {
        if (data.empty()) return;
        std::uniform_int_distribution<std::size_t> at(0, data.size() - 1);
        switch (m_rng() % 4) {
            case 0:
                for (int n = 1 + static_cast<int>(m_rng() % 6); n > 0; --n) data[at(m_rng)] ^= static_cast<std::uint8_t>(1 + m_rng() % 255);
                break;
            case 1: {
                // Fields worth trying: counts, offsets and lengths at the edges of their range.
                static constexpr std::int32_t kValues[] = {0, -1, 1, 2, 0x7FFFFFFF, INT32_MIN, 0x7FFF, 0x8000, 0xFFFF, 16, 48};
                const std::size_t pos = at(m_rng) & ~std::size_t{1};
                WriteInt32LE(data, static_cast<std::int64_t>(pos), kValues[m_rng() % std::size(kValues)]);
                if (m_rng() % 2) WriteInt16LE(data, static_cast<std::int64_t>(pos), static_cast<std::int16_t>(m_rng()));
                break;
            }
            case 2:
                data.resize(at(m_rng));
                break;
            default:
                data[at(m_rng)] = static_cast<std::uint8_t>(m_rng());
                break;
        }
    }

    // Damages the content behind a compressed wrapper and compresses it again, so that the
    // damage gets past zlib.
    Bytes DamageInside(const Bytes& wrapped) {
        Bytes content;
        if (InflateWrapperBuffer(wrapped, content) <= 0) return wrapped;
        Damage(content);
        return testkit::Wrap(ReadUInt32LE(wrapped, 0), content);
    }

    // Every handler reads the data; every request a caller may make is made.
    void Exercise(const Bytes& data) {
        const std::string path = m_dir.File("sample.bin");
        ASSERT_TRUE(testkit::WriteFile(path, data));
        clsPic200 h200;
        clsPic600 h600;
        clsPic10300 h10300;
        clsPic10500 h10500;
        clsPic10600 h10600;
        for (clsMediaHandler* handler : std::initializer_list<clsMediaHandler*>{&h200, &h600, &h10300, &h10500, &h10600}) {
            if (handler->LoadInfo(path, 0) == kMediaNone) {
                handler->DeleteTemporaryFile();
                continue;
            }
            const std::int32_t last = std::min(handler->lSubFileCount, 6);
            for (std::int32_t i = -1; i <= last; ++i) {
                PictureInfo info{};
                handler->GetFileInfo(i, info);
                std::int64_t offset = 0;
                handler->ExtractSingleFile(i, offset);
                handler->GetSubFileName(i);
                const std::string out = m_dir.File("out.bmp");
                if (SaveImage(*handler, i, out)) {
                    // Whatever the damage, a bitmap file that was written is either the 54
                    // zero bytes of a picture without pixels or loads again exactly as written.
                    const Bytes written = testkit::ReadFile(out);
                    Bitmap bitmap;
                    if (written != Bytes(54, 0)) {
                        ASSERT_TRUE(LoadBitmapFile(out, 0, 0, 0, 0, bitmap)) << "picture " << i;
                        EXPECT_EQ(BitmapFileBytes(bitmap), written) << "picture " << i;
                        ++m_nWritten;
                    }
                    LoadBitmapFile(out, static_cast<std::int32_t>(m_rng() % 8), static_cast<std::int32_t>(m_rng() % 8),
                                   static_cast<std::int32_t>(m_rng() % 40), static_cast<std::int32_t>(m_rng() % 40), bitmap);
                }
            }
            handler->DeleteTemporaryFile();
        }
    }

    testkit::TempDir m_dir;
    testkit::TmpdirOverride m_tmp{m_dir.Path()};
    std::mt19937 m_rng{20031109};
    int m_nWritten = 0;  // bitmap files of pictures with pixels written by the handlers so far
};

TEST_F(PictureFuzz, DamagedContainersNeverCrashAndWhatTheyWriteLoadsAgain) {
    const Bytes raw16 = testkit::RawPicture(Desc(16, 8, 16, true, 1));
    const Bytes raw256 = testkit::RawPicture(Desc(24, 6, 256, false, 2));
    const Bytes list = testkit::List10600({raw16, raw256}, 1);
    const Bytes compressed = testkit::List10600({testkit::Picture10300(Desc(16, 4, 256, true, 3)), testkit::Picture10300(Desc(8, 2, 16, false, 4))});
    const Bytes set = testkit::Set10500(8, 4, testkit::TestPalette(256), {testkit::TestImage(8, 4, 256), testkit::TestImage(8, 4, 256, 1)}, {1, 0});
    const Bytes named = testkit::NamedList200({{"ONE", testkit::Picture10300(Desc(8, 4, 16, false, 5))}, {"TWO", testkit::Picture10300(Desc(16, 4, 256, true, 6))}});
    const Bytes lists = testkit::List600({list, compressed});
    const Bytes texts = testkit::List600({testkit::TextContainer({{"a"}}), testkit::TextContainer({{"b"}})});
    const std::vector<Bytes> wrapped = {list, compressed, set, testkit::Picture10300(Desc(16, 8, 16, true, 7))};
    const std::vector<Bytes> plain = {named, lists, texts};

    for (int round = 0; round < 60; ++round) {
        for (const Bytes& sample : wrapped) {
            Bytes outer = sample;
            Damage(outer);
            Exercise(outer);
            Exercise(DamageInside(sample));
        }
        for (const Bytes& sample : plain) {
            Bytes damaged = sample;
            Damage(damaged);
            Exercise(damaged);
        }
        // Damaged raw pictures inside otherwise valid containers.
        Bytes head = m_rng() % 2 ? raw16 : raw256;
        Damage(head);
        Exercise(testkit::List10600({head}));
        Exercise(testkit::NamedList200({{"X", testkit::Wrap(0x10300, head)}}));
    }
    // The damage leaves enough pictures readable for the check above to have been made.
    EXPECT_GT(m_nWritten, 100);
}

TEST_F(PictureFuzz, DamagedBitmapFilesNeverCrash) {
    // A valid bitmap of each depth, written by the decoder itself.
    std::vector<Bytes> bitmaps;
    for (const auto& desc : {Desc(24, 6, 256, false, 1), Desc(13, 5, 16, false, 2)}) {
        const std::string raw = m_dir.File("raw");
        ASSERT_TRUE(testkit::WriteFile(raw, testkit::RawPicture(desc)));
        BinaryFile file(raw, BinaryFile::Mode::Read);
        PictureInfo info{};
        ASSERT_TRUE(ReadPictureInfo(info, file, 0));
        Bitmap bitmap;
        ASSERT_TRUE(BuildBitmap(file, 0, info, bitmap));
        bitmaps.push_back(BitmapFileBytes(bitmap));
    }
    const std::string in = m_dir.File("in.bmp"), out = m_dir.File("region.bmp");
    for (int round = 0; round < 400; ++round) {
        Bytes damaged = bitmaps[round % bitmaps.size()];
        // The headers are where damage matters most.
        if (m_rng() % 2) {
            Bytes head(damaged.begin(), damaged.begin() + std::min<std::size_t>(damaged.size(), 64));
            Damage(head);
            std::copy(head.begin(), head.end(), damaged.begin());
        } else {
            Damage(damaged);
        }
        ASSERT_TRUE(testkit::WriteFile(in, damaged));
        const auto pick = [&](int range) { return static_cast<std::int32_t>(m_rng() % (2 * range)) - range / 2; };
        Bitmap bitmap;
        LoadBitmapFile(in, 0, 0, 0, 0, bitmap);
        LoadBitmapFile(in, pick(30), pick(10), pick(40), pick(12), bitmap);
        SaveBitmapRegion(in, out, pick(30), pick(10), pick(40), pick(12));
    }
}

TEST_F(PictureFuzz, ArbitraryPictureInfoNeverCrashes) {
    const std::string raw = m_dir.File("raw");
    ASSERT_TRUE(testkit::WriteFile(raw, testkit::RawPicture(Desc(32, 8, 256, true, 3))));
    BinaryFile file(raw, BinaryFile::Mode::Read);
    static constexpr std::int32_t kEdges[] = {0, 1, 3, 15, 16, 17, 255, 256, 257, 1000, 32767, -1, -32768, 0x7FFFFFFF, INT32_MIN};
    for (int round = 0; round < 3000; ++round) {
        PictureInfo info{};
        for (int i = 0; i < kInfoValueCount; ++i)
            SetInfoValue(info, i, m_rng() % 3 ? static_cast<std::int32_t>(m_rng() % 80) : kEdges[m_rng() % std::size(kEdges)]);
        if (m_rng() % 2) SetInfoValue(info, kInfoColours, m_rng() % 2 ? 16 : 256);
        Bitmap bitmap;
        BuildBitmap(file, static_cast<std::int64_t>(m_rng() % 64), info, bitmap);
    }
    for (int round = 0; round < 300; ++round) {
        const auto w = static_cast<std::int32_t>(m_rng() % 70), h = static_cast<std::int32_t>(m_rng() % 20);
        const Bytes input = testkit::Pattern(m_rng() % 600);
        const Bytes rows = UnswizzlePixels(input, w, h, w + static_cast<std::int32_t>(m_rng() % 5), m_rng() % 2 ? 16 : 256);
        (void)rows;
    }
}

}  // namespace
}  // namespace vantrel
