/*
 * Recognises a container by its first bytes, picks one handler from a table and sends later
 * requests for items, pictures, sounds and texts to it. The file, path and memory forms of the
 * detection share one test, which gets its extra reads through callbacks. A load sets the current
 * handler, the kind, the source path and its end, and the other pack methods answer from that
 * state. Sounds and listed texts are fetched in two steps: the handler names a path and position,
 * then a decoder or text reader works from there within the source's end.
 */
#include "media/media_pack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/adx_decoder.h"
#include "media/bitmap.h"
#include "media/ces_codec.h"
#include "media/pic_10300.h"
#include "media/pic_10500.h"
#include "media/pic_10600.h"
#include "media/pic_200.h"
#include "media/pic_600.h"
#include "media/picture_info.h"
#include "media/png_file.h"
#include "media/snd_adx.h"
#include "media/snd_compressed.h"
#include "media/txt_400.h"
#include "platform/bytes.h"
#include "platform/safe_names.h"
#include "platform/whole_file.h"

namespace vantrel {

namespace {

// Reads `count` bytes at `position`; bytes past the end of the file stay zero. False when the
// position is negative or nothing at all could be read.
bool ReadPadded(BinaryFile& file, std::int64_t position, std::uint8_t* data, std::int64_t count) {
    // Clearing comes before any return, so a short read leaves zeros: with four bytes left, a
    // six-byte head still holds a full tag followed by two zeros.
    std::memset(data, 0, static_cast<std::size_t>(count));
    if (position < 0 || !file.Seek(position)) return false;
    return file.Read(data, count) > 0;
}

}  // namespace

namespace {

// The recognition itself, over whatever holds the data: `head` the six bytes at the position
// (zero past the end), `pairAt4` the eight bytes at position + 4 and `adxAt` the ADX signature
// test.
template <typename ReadPair, typename AdxAt>
MediaFormat Recognise(const std::uint8_t (&head)[6], ReadPair&& pairAt4, AdxAt&& adxAt) {
    // The tag is little-endian, so the bytes 00 03 01 00 give 0x10300.
    switch (ReadUInt32LE(head, 0)) {
        case 0x200: return MediaFormat::Pic200;
        case 0x600: return MediaFormat::Pic600;
        case 0x10300: return MediaFormat::Pic10300;
        case 0x10500: return MediaFormat::Pic10500;
        case 0x10600: return MediaFormat::Pic10600;
        case 0x10700: return MediaFormat::Snd10700;
        case 0x10C00: return MediaFormat::Snd10C00;
        case 0x400: {
            // A text container repeats one 32-bit value at offsets 4 and 8.
            std::uint8_t pair[8];
            // The pair is fetched for this tag alone, so the other formats need no bytes there. A
            // failed read must return here, since the pair would hold no values to compare.
            if (!pairAt4(pair)) return MediaFormat::None;
            return ReadUInt32LE(pair, 0) == ReadUInt32LE(pair, 4) ? MediaFormat::Txt400 : MediaFormat::None;
        }
        default: break;
    }
    // The word counts from the start of the data: 0x0120 is 288, so the signature is tested at
    // offset 286. The word is signed, so the offset handed on can be negative.
    if (head[0] == 0x80 && head[1] == 0x00) {
        // ADX: the big-endian word at 2 points just past the "(c)CRI" copyright text.
        if (adxAt(ReadInt16BE(head, 2) - 2)) return MediaFormat::SndAdx;
    }
    return MediaFormat::None;
}

}  // namespace

MediaFormat DetectMediaKind(BinaryFile& file, std::int64_t position) {
    // The path form depends on this test, because it passes its file on without checking that it
    // opened.
    if (!file.IsOpen()) return MediaFormat::None;
    std::uint8_t head[6];
    if (!ReadPadded(file, position, head, sizeof head)) return MediaFormat::None;
    // Both callbacks add the container's position, since the shared test knows only offsets within
    // the container.
    return Recognise(
        head, [&](std::uint8_t* pair) { return file.ReadAt(position + 4, pair, 8); },
        [&](std::int64_t at) { return HasAdxSignatureAt(file, position + at); });
}

MediaFormat DetectMediaKind(ByteView data, std::int64_t position) {
    // The sign is tested before the cast, which would turn a negative position into a huge one. A
    // position equal to the size holds no data and matches nothing.
    if (position < 0 || static_cast<std::uint64_t>(position) >= data.size()) return MediaFormat::None;
    std::uint8_t head[6] = {};
    // The copy stops at the end of the data, and the zero-initialised array supplies the padding
    // that the file form gets from ReadPadded.
    std::copy_n(data.begin() + position, std::min<std::size_t>(sizeof head, data.size() - static_cast<std::size_t>(position)), head);
    return Recognise(
        head,
        [&](std::uint8_t* pair) {
            // Unlike the head, the pair is not padded: all eight bytes must be there.
            if (!RangeFits(data.size(), position + 4, 8)) return false;
            std::copy_n(data.begin() + position + 4, 8, pair);
            return true;
        },
        [&](std::int64_t at) { return HasAdxSignatureAt(data, position + at); });
}

MediaFormat DetectMediaKind(const std::string& path, std::int64_t position) {
    BinaryFile file(path, BinaryFile::Mode::Read);
    return DetectMediaKind(file, position);
}

std::string MediaItemFileName(std::int32_t nIndex, const std::string& sName, const std::string& sExtension) {
    char number[16];
    // Three digits are a minimum: 7 gives "007" and 1234 stays "1234". The number also keeps items
    // with equal names apart.
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(nIndex));
    return number + (sName.empty() ? std::string() : "_" + SafeFileName(sName, nIndex)) + sExtension;
}

clsMediaPack::clsMediaPack() {
    // The enum value is the slot, so the None slot stays null and Current returns null for it.
    auto put = [this](MediaFormat f, std::unique_ptr<clsMediaHandler> h) { m_handlers[static_cast<std::size_t>(f)] = std::move(h); };
    put(MediaFormat::Pic200, std::make_unique<clsPic200>());
    put(MediaFormat::Pic600, std::make_unique<clsPic600>());
    put(MediaFormat::Pic10300, std::make_unique<clsPic10300>());
    put(MediaFormat::Pic10500, std::make_unique<clsPic10500>());
    put(MediaFormat::Pic10600, std::make_unique<clsPic10600>());
    put(MediaFormat::Snd10700, std::make_unique<clsSnd10700>());
    put(MediaFormat::Snd10C00, std::make_unique<clsSnd10C00>());
    put(MediaFormat::SndAdx, std::make_unique<clsSndAdx>());
    put(MediaFormat::Txt400, std::make_unique<clsTxt400>());
}

clsMediaPack::~clsMediaPack() = default;

// The array keeps ownership. The handler comes back non-const even from a const pack, so const
// methods can still make it change its state or write files.
clsMediaHandler* clsMediaPack::Current() const { return m_handlers[static_cast<std::size_t>(m_current)].get(); }

std::int32_t clsMediaPack::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset, std::int64_t lFileEnd) {
    MediaFormat format;
    // The kind is cleared before the file is opened, so a failed open reports nothing while the
    // earlier handler, source and end stay together for the clean-up.
    m_nKind = kMediaNone;
    {
        BinaryFile file;
        if (!OpenMediaSource(file, sFilename, lFileEnd)) return 0;
        format = DetectMediaKind(file, lFileOffset);
    }
    // Source and end are stored as a pair because EndOf compares paths with the one and returns
    // the other.
    m_sSource = sFilename;
    m_lEnd = lFileEnd;
    m_current = format;
    clsMediaHandler* handler = Current();
    if (handler == nullptr) {
        m_current = MediaFormat::None;
        return 0;
    }
    m_nKind = handler->LoadInfo(sFilename, lFileOffset, lFileEnd);
    return m_nKind;
}

std::int32_t clsMediaPack::GetSubPicCount() const {
    const clsMediaHandler* handler = Current();
    // After a failed load this can still be an earlier container's count, so the kind has to be
    // tested first.
    return handler != nullptr ? handler->lSubFileCount : 0;
}

std::string clsMediaPack::GetSubPicName(std::int32_t nIndex) const {
    clsMediaHandler* handler = Current();
    return handler != nullptr && m_current == MediaFormat::Pic200 ? handler->GetSubFileName(nIndex) : std::string();
}

std::string clsMediaPack::ExtractFileInfo(std::int32_t nIndex, std::int64_t& lFileOffset) const {
    clsMediaHandler* handler = Current();
    return handler != nullptr ? handler->ExtractSingleFile(nIndex, lFileOffset) : std::string();
}

bool clsMediaPack::SaveImage(std::int32_t nIndex, const std::string& sOutFile) const {
    clsMediaHandler* handler = Current();
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function.
    return handler != nullptr && vantrel::SaveImage(*handler, nIndex, sOutFile);
}

bool clsMediaPack::SavePicture(std::int32_t nIndex, const std::string& sOutFile, std::string* sWhy) const {
    clsMediaHandler* handler = Current();
    Bitmap bitmap;
    std::string why;
    // The null test comes first because the count is read through the handler. The kind test
    // rejects a count left by an earlier load.
    if (handler == nullptr || m_nKind != kMediaPictures || nIndex < 0 || nIndex >= handler->lSubFileCount) {
        why = "there is no picture " + std::to_string(nIndex);
    } else if (!BuildHandlerBitmap(*handler, nIndex, bitmap)) {
        why = "its palette or pixels run past the end of its container";
    } else {
        const Bytes bytes = IsPngPath(sOutFile) ? PngFileBytes(bitmap) : BitmapFileBytes(bitmap);
        if (bytes.empty()) {
            // A PNG needs pixels; a bitmap file is written with its headers and palette alone.
            PictureInfo info{};
            // Zeroed because the handler may leave it untouched; the width then reads as 0 and the
            // reason becomes "no pixels to draw".
            handler->GetFileInfo(nIndex, info);
            const std::int32_t colours = GetInfoValue(info, kInfoColours);
            if (GetInfoValue(info, kInfoNoPixels) != 0 || GetInfoValue(info, kInfoWidth) <= 0 || GetInfoValue(info, kInfoHeight) <= 0)
                why = "it has no pixels to draw";
            else if (colours != 16 && colours < 256)
                why = "it has " + std::to_string(colours) + " colours; only pictures of 16 or 256 colours have pixels";
            else
                why = "the PNG encoder refused it";
        } else if (ReplaceWholeFile(sOutFile, bytes, ReplacingFile::Sync::NoFlush))
            return true;
        else
            why = LastFileError();
    }
    // Only failures get here, so a successful save leaves the caller's string as it was.
    if (sWhy != nullptr) *sWhy = why;
    return false;
}

Bytes clsMediaPack::GetSoundWavImage(std::int32_t nIndex) const {
    if (m_nKind != kMediaAdx && m_nKind != kMediaCes) return {};
    std::int64_t position = 0;
    // The path can be the loaded file or a handler's temporary copy, so the decoders get their
    // bound from EndOf, not from the load's end directly.
    const std::string file = ExtractFileInfo(nIndex, position);
    if (file.empty()) return {};
    Bytes wav;
    const std::int32_t length =
        m_nKind == kMediaAdx ? DecodeAdxToWav(file, position, wav, EndOf(file)) : DecodeCesToWav(file, position, wav, EndOf(file));
    if (length <= 0) return {};
    // The decoder's returned length decides the size of the image handed out.
    wav.resize(static_cast<std::size_t>(length));
    return wav;
}

std::optional<std::vector<MediaText>> clsMediaPack::GetTextStrings(std::int32_t nIndex) const {
    std::vector<MediaText> strings;
    const auto read = [&strings](clsMediaHandler& texts) {
        // A negative count is raised to 0, since the cast would otherwise ask for an enormous
        // vector.
        strings.resize(static_cast<std::size_t>(std::max(texts.lSubFileCount, 0)));
        for (std::int32_t k = 0; k < texts.lSubFileCount; ++k) {
            MediaText& t = strings[static_cast<std::size_t>(k)];
            // A text reader returns the string itself and puts its field length where other
            // handlers put an offset.
            t.sText = texts.ExtractSingleFile(k, t.lLength);
        }
    };
    // Any other index of a single container falls through to the next test and gives nullopt,
    // whereas a container without strings gives an empty vector.
    if (m_nKind == kMediaText && nIndex == 0) {
        read(*Current());
        return strings;
    }
    if (m_nKind != kMediaTextList) return std::nullopt;
    // Each entry of a list is a text container of its own, read with a reader of its own.
    std::int64_t position = 0;
    const std::string file = ExtractFileInfo(nIndex, position);
    clsTxt400 texts;
    // A separate reader leaves the list current in the pack, so its other entries can still be
    // asked for.
    if (file.empty() || texts.LoadInfo(file, position, EndOf(file)) != kMediaText) return std::nullopt;
    read(texts);
    return strings;
}

void clsMediaPack::DeleteTemporaryFile() {
    // Only the current handler is reached, so call this before a load that may switch to another
    // one.
    if (clsMediaHandler* handler = Current()) handler->DeleteTemporaryFile();
}

}  // namespace vantrel
