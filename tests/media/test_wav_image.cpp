// WAV images in memory and WAV files read chunk by chunk.
#include <gtest/gtest.h>

#include <cstring>

#include "media/wav_image.h"
#include "testkit/afs_builder.h"

namespace vantrel {
namespace {

// A WAV file with a format block of `formatSize` bytes and `samples` after the data size.
Bytes WavFile(std::int16_t channels, std::int32_t formatSize, const std::vector<std::int16_t>& samples,
              std::int64_t declared = -1) {
    // The plain image has its format fields at 20 to 35 and the data tag at 36, with the data size
    // at 40.
    Bytes f = MakeWavImage(channels, 32000, samples);
    const std::int32_t extra = formatSize - 16;
    // The filler goes in behind the 16 standard format bytes, which pushes the data tag and size
    // back by `extra`. With `formatSize` 18, two bytes go in and the samples start at 46.
    // `formatSize` must be at least 16, because a negative `extra` would become a huge count in
    // the cast.
    f.insert(f.begin() + 36, static_cast<std::size_t>(extra), 0xAB);
    WriteInt32LE(f, 16, formatSize);
    // The size field has moved with the filler, hence 40 + `extra`. The default of -1 keeps the
    // true size, while 0 is a size that can be declared.
    if (declared >= 0) WriteUInt32LE(f, 40 + extra, static_cast<std::uint32_t>(declared));
    return f;
}

TEST(WavImage, MakesTheImageTheDecodersProduce) {
    const Bytes image = MakeWavImage(2, 44100, std::vector<std::int16_t>{1, -2, 0x1234, -32768});
    // 44 header bytes and four samples of two bytes each.
    ASSERT_EQ(image.size(), 52u);
    PcmFormat format;
    std::int64_t offset = 0, size = 0;
    ASSERT_TRUE(ReadWavImageFormat(image, format, offset, size));
    EXPECT_EQ(format.nFormatTag, 1);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.lSampleRate, 44100);
    // 44100 frames a second, each of 2 channels x 2 bytes, make 176400 bytes a second.
    EXPECT_EQ(format.lByteRate, 176400);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.nBitsPerSample, 16);
    EXPECT_EQ(offset, 44);
    EXPECT_EQ(size, 8);
    // The RIFF size leaves out its own tag and size field: 52 - 8 = 44.
    EXPECT_EQ(ReadInt32LE(image, 4), 44);
    const Bytes samples(image.begin() + 44, image.end());
    EXPECT_EQ(samples, (Bytes{0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12, 0x00, 0x80}));

    // An image cut short plays only the bytes it holds.
    const Bytes cut(image.begin(), image.end() - 3);
    // The header still declares 8 bytes, but 49 - 44 = 5 are left. The image reader reports that
    // count as it is, without rounding down to the 4-byte frame.
    ASSERT_TRUE(ReadWavImageFormat(cut, format, offset, size));
    EXPECT_EQ(size, 5);
    // One byte less than the header is refused outright.
    EXPECT_FALSE(ReadWavImageFormat(ByteView(image).first(43), format, offset, size));
}

// The data offset must follow the declared format size, and the data size is the smaller of what
// is declared and what is present, in whole frames. With stereo frames of 4 bytes, a declared 6
// gives 4 bytes, so only the pair 10, -10 is read.
TEST(WavFile, ReadsByTheFormatBlockSize) {
    testkit::TempDir dir;
    const std::vector<std::int16_t> stereo{10, -10, 20, -20, 30, -30};
    struct Case {
        const char* what;
        Bytes file;
        std::int64_t offset, size;
        std::vector<std::int16_t> samples;
    } cases[] = {
        {"plain header", WavFile(2, 16, stereo), 44, 12, stereo},
        {"longer format block", WavFile(2, 18, stereo), 46, 12, stereo},
        {"declared past the end keeps whole frames", WavFile(2, 16, stereo, 100), 44, 12, stereo},
        {"declared less than present", WavFile(2, 16, stereo, 6), 44, 4, {10, -10}},
        {"mono", WavFile(1, 16, {5, 6, 7}), 44, 6, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testkit::WriteFile(dir.File("a.wav"), c.file));
        WavFileInfo info;
        std::vector<std::int16_t> samples;
        ASSERT_TRUE(ReadWavFile(dir.File("a.wav"), info, samples));
        EXPECT_EQ(info.lSampleRate, 32000);
        EXPECT_EQ(info.lDataOffset, c.offset);
        EXPECT_EQ(info.lDataSize, c.size);
        EXPECT_EQ(samples, c.samples);
    }
    // Another chunk between the format block and the data is stepped over, never read as
    // samples; without a data chunk after it there are none.
    Bytes list = WavFile(2, 16, stereo);
    // The chunk declares 3 bytes but takes up 12: 8 of header, 3 of content and the pad byte that
    // RIFF puts after an odd size. A reader that left out the pad would look for the next tag one
    // byte early.
    const Bytes chunk = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    list.insert(list.begin() + 36, chunk.begin(), chunk.end());
    ASSERT_TRUE(testkit::WriteFile(dir.File("l.wav"), list));
    WavFileInfo info;
    std::vector<std::int16_t> samples;
    ASSERT_TRUE(ReadWavFile(dir.File("l.wav"), info, samples));
    EXPECT_EQ(info.lDataOffset, 44 + 12);
    EXPECT_EQ(samples, stereo);
    Bytes renamed = WavFile(2, 16, stereo);
    // Only the tag changes, so the 12 sample bytes become the content of a LIST chunk and the
    // search runs to the end of the file.
    std::memcpy(renamed.data() + 36, "LIST", 4);
    ASSERT_TRUE(testkit::WriteFile(dir.File("r.wav"), renamed));
    EXPECT_FALSE(ReadWavFileInfo(dir.File("r.wav"), info));
}

TEST(WavFile, RefusesWhatIsNot16BitPcm) {
    testkit::TempDir dir;
    const Bytes good = WavFile(2, 16, {1, 2});
    // Works on a copy of `good`, so each case differs from a valid file in one byte. The fields
    // are little-endian, so the low byte is enough: 2 channels become 0.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes hugeFormat = good;
    // Stepping over a format block of this size from offset 20 gives 2147483652, which is past the
    // largest 32-bit signed value, so the position has to be worked out in a wider type.
    WriteInt32LE(hugeFormat, 16, 0x7FFFFFF0);
    const Bytes cases[] = {
        changed(0, 'X'),           // not RIFF
        changed(12, 'X'),          // not "WAVEfmt "
        changed(20, 3),            // floating point
        changed(34, 8),            // 8-bit
        changed(22, 0),            // no channels
        changed(16, 12),           // format block too short
        hugeFormat,                // data size past the file
        Bytes(good.begin(), good.begin() + 30),
    };
    int i = 0;
    for (const Bytes& c : cases) {
        SCOPED_TRACE(i++);
        ASSERT_TRUE(testkit::WriteFile(dir.File("b.wav"), c));
        WavFileInfo info;
        const Outcome read = ReadWavFileInfo(dir.File("b.wav"), info);
        EXPECT_FALSE(read);
        // A refusal must also carry a reason, as a bare failure would leave the user without an
        // explanation.
        EXPECT_FALSE(read.Reason().empty());
    }
    WavFileInfo info;
    EXPECT_FALSE(ReadWavFileInfo(dir.File("none.wav"), info));
}

}  // namespace
}  // namespace vantrel
