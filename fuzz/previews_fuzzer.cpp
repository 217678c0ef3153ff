// The previews' readers on arbitrary cached files: the bitmap layout check and the palette
// write, the montage assembled from cached part files, the skin and boots palettes read from
// their packs, and the boots cut from a cached sheet and recoloured. Nothing may read or write
// outside a buffer or a file; a reader that fails leaves its buffer as it was; the only file
// written is the picture made (or the bitmap whose palette is replaced, in its palette bytes).
//
// Input: a scenario byte, a block of 64 parameter bytes, then files, each a 32-bit
// little-endian length and its bytes (a length of 0xFFFFFFFF: no such file).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "gamedata/previews.h"
#include "media/media_pack.h"
#include "platform/bytes.h"
#include "testkit/afs_builder.h"

namespace {

using vantrel::Bytes;
namespace tk = vantrel::testkit;

// Parameter bytes 0 .. 7 are choices, 8 .. 23 the four skin-palette positions and 24 .. 59 the
// nine boots-palette positions (32-bit little-endian), 60 .. 63 more choices.
constexpr std::size_t kParameters = 64;
constexpr std::size_t kSkinPositionsAt = 8, kBootsPositionsAt = 24;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {
        if (m_size > 0) m_scenario = m_data[0], m_at = 1;
        for (std::size_t i = 0; i < kParameters && m_at < m_size; ++i) m_parameters[i] = m_data[m_at++];
    }
    std::uint8_t Scenario() const { return m_scenario; }
    std::uint8_t Byte(std::size_t i) const { return m_parameters[i]; }
    std::uint16_t Word(std::size_t i) const { return static_cast<std::uint16_t>(m_parameters[i] | m_parameters[i + 1] << 8); }
    std::int64_t Long(std::size_t i) const { return std::int64_t{Word(i)} | std::int64_t{Word(i + 2)} << 16; }
    // The next file's bytes; nothing when the input says there is no file.
    std::optional<Bytes> File() {
        if (m_at + 4 > m_size) return Bytes();
        std::uint32_t length = 0;
        std::memcpy(&length, m_data + m_at, 4);
        m_at += 4;
        if (length == 0xFFFFFFFFu) return std::nullopt;
        const std::size_t n = std::min<std::size_t>(length, m_size - m_at);
        Bytes bytes(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return bytes;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size, m_at = 0;
    std::uint8_t m_scenario = 0;
    std::array<std::uint8_t, kParameters> m_parameters{};
};

// Writes the file when there is one; true when it exists afterwards.
bool Put(const std::string& path, const std::optional<Bytes>& bytes) {
    if (!bytes) return false;
    Check(tk::WriteFile(path, *bytes));
    return true;
}

void Unchanged(const std::string& path, const std::optional<Bytes>& bytes) {
    if (bytes) Check(tk::ReadFile(path) == *bytes);
    else Check(!std::filesystem::exists(path));
}

void BitmapPalette(Input& in, const std::string& dir) {
    const std::string file = dir + "/picture.bmp";
    const std::optional<Bytes> bytes = in.File();
    Put(file, bytes);
    Bytes palette = in.File().value_or(Bytes());
    if (in.Byte(0) & 1) palette.resize(static_cast<std::size_t>(vantrel::kPaletteBytes), 0x5A);
    const bool layout = vantrel::HasBitmapPaletteLayout(file);
    const bool written = vantrel::WriteBitmapPalette(file, palette).Ok();
    Check(!written || layout);
    if (!written) return Unchanged(file, bytes);
    Bytes expected = *bytes;
    std::copy(palette.begin(), palette.end(), expected.begin() + vantrel::kBitmapPaletteAt);
    Check(tk::ReadFile(file) == expected);
}

void Montage(Input& in, const std::string& dir) {
    vantrel::PreviewSources sources;
    sources.faceCacheBase = dir + "/FACE.TMP";
    vantrel::FaceChoice choice;
    choice.faceType = 0;
    choice.faceSkin = choice.appearanceSkin = in.Byte(0) % 5 - 1;
    auto position = [&](std::size_t i, int items) { return in.Byte(i) & 0x80 ? -1 : in.Byte(i) % items; };
    choice.montage = {position(1, 10), position(2, 3), position(3, 4), position(4, 5), position(5, 2), position(6, 2), position(7, 5)};
    const std::optional<vantrel::MontageParts> parts = vantrel::MontagePartNumbers(choice.montage, vantrel::SkinGroup(choice.faceSkin));
    std::array<std::string, 3> partFiles;
    std::array<std::optional<Bytes>, 3> partBytes;
    for (int i = 0; i < 3; ++i) {
        const std::int32_t p = !parts ? i : i == 0 ? parts->p0 : i == 1 ? parts->p1 : parts->p2;
        partFiles[i] = vantrel::FacePartFile(sources.faceCacheBase, i, p);
        partBytes[i] = in.File();
        Put(partFiles[i], partBytes[i]);
    }
    // The skin palettes: a file and the positions of the four pictures.
    const std::optional<Bytes> skins = in.File();
    if (Put(dir + "/SKIN.BIN", skins)) sources.skinPalettes.path = dir + "/SKIN.BIN";
    for (std::size_t k = 0; k < 4; ++k) sources.skinPalettes.offsets[k] = in.Long(kSkinPositionsAt + 4 * k);

    Bytes palette(static_cast<std::size_t>(vantrel::kPaletteBytes), 0);
    (void)vantrel::ReadSkinPalette(sources.skinPalettes, palette, 0, choice.faceSkin);
    const std::optional<Bytes> montage = vantrel::AssembleMontage(partFiles, palette);
    Check(!montage || montage->size() == static_cast<std::size_t>(vantrel::kMontageFileSize));
    vantrel::clsMediaPack reader;
    const std::string made = vantrel::FacePreviewFile(sources, reader, choice);
    if (!made.empty()) Check(parts && montage && tk::ReadFile(made) == *montage);
    for (int i = 0; i < 3; ++i) Unchanged(partFiles[i], partBytes[i]);
}

void Palettes(Input& in, const std::string& dir) {
    const std::string file = dir + "/PACK.BIN";
    const std::optional<Bytes> pack = in.File();
    vantrel::SkinPalettePlaces skins;
    vantrel::BootsPackPlace boots;
    if (Put(file, pack)) skins.path = boots.path = file;
    // Positions past the end of the file or before its start (negative) too.
    for (std::size_t k = 0; k < 4; ++k) skins.offsets[k] = in.Long(kSkinPositionsAt + 4 * k) - (in.Byte(7) & 0x80 ? 0x8000 : 0);
    for (std::size_t c = 0; c < boots.offsets.size(); ++c) boots.offsets[c] = in.Long(kBootsPositionsAt + 4 * c);

    const Bytes fill(in.Word(0) % 2100, 0xEE);
    Bytes buffer = fill;
    const std::size_t position = in.Byte(2) * 8u;
    const int k = in.Byte(3) % 6 - 1;
    if (vantrel::ReadSkinPalette(skins, buffer, position, k)) {
        Check(position + vantrel::kPaletteBytes <= buffer.size());
        Check(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(position), fill.begin()));
        Check(std::equal(buffer.begin() + static_cast<std::ptrdiff_t>(position) + vantrel::kPaletteBytes, buffer.end(), fill.begin()));
    } else {
        Check(buffer == fill);
    }
    buffer = fill;
    const std::int32_t first = static_cast<std::int8_t>(in.Byte(4)) + 8, count = in.Byte(5) & 0x7F;
    const int c = in.Byte(6) % 11 - 1;
    if (vantrel::CopyBootsPaletteSlice(boots, buffer, first, count, c)) {
        Check(buffer.size() >= static_cast<std::size_t>(vantrel::kPaletteBytes) && first >= 0 && first + count <= 256);
        Check(std::equal(buffer.begin(), buffer.begin() + 4 * first, fill.begin()));
        Check(std::equal(buffer.begin() + 4 * (first + count), buffer.end(), fill.begin() + 4 * (first + count)));
    } else {
        Check(buffer == fill);
    }
    Unchanged(file, pack);
}

void Boots(Input& in, const std::string& dir) {
    vantrel::PreviewSources sources;
    sources.bootsCacheBase = dir + "/BOOT.TMP";
    vantrel::BootsChoice choice;
    choice.model = in.Byte(0) % 11 - 1;
    for (std::size_t r = 0; r < 5; ++r) choice.colours[r] = in.Byte(1 + r) % 10;
    const std::string sheet = vantrel::BootsSheetFile(sources.bootsCacheBase, std::max(0, choice.model) / vantrel::kModelsPerSheet);
    const std::optional<Bytes> sheetBytes = in.File(), baseBytes = in.File(), packBytes = in.File();
    const bool hadSheet = Put(sheet, sheetBytes);
    Put(sources.bootsCacheBase, baseBytes);
    if (Put(dir + "/PALETTES.BIN", packBytes)) sources.bootsPack.path = dir + "/PALETTES.BIN";
    for (std::size_t c = 0; c < sources.bootsPack.offsets.size(); ++c) sources.bootsPack.offsets[c] = in.Long(kBootsPositionsAt + 4 * c);

    vantrel::clsMediaPack reader;
    const std::string made = vantrel::BootsPreviewFile(sources, reader, choice);
    reader.DeleteTemporaryFile();
    if (!made.empty()) Check(vantrel::HasBitmapPaletteLayout(made));
    if (hadSheet) Unchanged(sheet, sheetBytes);
    Unchanged(sources.bootsCacheBase, baseBytes);
    if (packBytes) Unchanged(sources.bootsPack.path, packBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tk::TempDir dir;
    static tk::TmpdirOverride tmp(dir.Path());
    const std::string work = dir.Path() + "/work";
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    std::filesystem::create_directories(work);
    Input in(data, size);
    switch (in.Scenario() % 4) {
    case 0: BitmapPalette(in, work); break;
    case 1: Montage(in, work); break;
    case 2: Palettes(in, work); break;
    default: Boots(in, work); break;
    }
    return 0;
}
