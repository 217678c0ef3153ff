#include "tools/spf_import.h"

#include <cstring>

#include "media/compressed_wrapper.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/file_helpers.h"

namespace vantrel {
namespace {

// The fields of an ADX header the import works with. The signature position is read from the
// first four bytes as v - 0x80000002, which for a stream starting 0x80 0x00 is the signature
// offset minus 2; anything else gives a position that the signature check refuses.
struct StreamHead {
    std::int64_t signaturePos = 0;
    std::int32_t channels = 0;
    std::int32_t sampleRate = 0;
    std::int32_t totalSamples = 0;
};

StreamHead ReadStreamHead(ByteView head) {
    StreamHead h;
    h.signaturePos = static_cast<std::int64_t>(ReadUInt32BE(head, 0)) - 0x80000002LL;
    h.channels = head.size() > 7 ? head[7] : 0;
    h.sampleRate = ReadInt32BE(head, 8);
    h.totalSamples = ReadInt32BE(head, 12);
    return h;
}

bool Fail(std::string* sError, const std::string& text) {
    if (sError != nullptr) *sError = text;
    return false;
}

bool WriteAll(BinaryFile& f, const void* data, std::int64_t n) { return f.Write(data, n) == n; }

}  // namespace

std::string SpfAdxPathFor(const std::string& sSpfPath) {
    const std::string folder = FolderPart(sSpfPath);
    const std::string name = NamePart(sSpfPath);
    const std::size_t dot = FindLastNoCase(name, ".SPF");
    if (dot == std::string::npos) return {};
    return FindFileNoCase(folder.empty() ? std::string("./") : folder, name.substr(0, dot) + ".ADX");
}

bool ImportAdxIntoSpf(const std::string& sAdxPath, const std::string& sSpfPath, std::string* sError) {
    // The ADX to import: its header, signature and the frames its sample count needs.
    BinaryFile adx(sAdxPath, BinaryFile::Mode::Read);
    if (!adx.IsOpen()) return Fail(sError, "cannot open the ADX file");
    std::uint8_t adxHead[spf::kAdxHeaderSize] = {};
    if (!adx.ReadAt(0, adxHead, sizeof adxHead)) return Fail(sError, "the ADX file is shorter than its header");
    const StreamHead in = ReadStreamHead(ByteView(adxHead, sizeof adxHead));
    const std::int64_t adxLength = adx.Length();
    char signature[6] = {};
    if (!RangeFits(static_cast<std::uint64_t>(adxLength), in.signaturePos, 6) ||
        !adx.ReadAt(in.signaturePos, signature, 6) || std::memcmp(signature, "(c)CRI", 6) != 0)
        return Fail(sError, "the ADX file has no (c)CRI signature");
    // The new header is the SPF stream's 20 bytes followed by the signature; a stream whose
    // signature lies inside those 20 bytes cannot be written that way. The new header stores
    // the signature offset in 16 bits, which holds every stream that begins 0x80 0x00 and no
    // other: anything else would be written with an offset pointing elsewhere.
    if (in.signaturePos < spf::kAdxHeaderSize) return Fail(sError, "the ADX header is too short");
    if (in.signaturePos + 2 > 0xFFFF) return Fail(sError, "the ADX file does not begin 0x80 0x00");
    if (in.totalSamples < 0) return Fail(sError, "the ADX file declares a negative sample count");
    const std::int64_t audio = (static_cast<std::int64_t>(in.totalSamples) + 31) / 32 * 18 * in.channels;
    const std::int64_t firstFrame = in.signaturePos + 6;
    if (!RangeFits(static_cast<std::uint64_t>(adxLength), firstFrame, audio))
        return Fail(sError, "the ADX file ends before its last frame");
    const std::int64_t streamLength = in.signaturePos + 6 + audio + 18;
    if (streamLength > 0x7FFFFFFF) return Fail(sError, "the ADX stream is too long");

    // The SPF: a wrapper with the sound tag.
    {
        BinaryFile spfFile(sSpfPath, BinaryFile::Mode::Read);
        std::uint8_t tag[4] = {};
        if (!spfFile.IsOpen() || !spfFile.ReadAt(0, tag, 4)) return Fail(sError, "cannot read the SPF file");
        if (ReadUInt32LE(ByteView(tag, 4), 0) != spf::kTag) return Fail(sError, "the SPF file is not a sound wrapper");
    }
    Bytes content;
    if (InflateWrapperFile(sSpfPath, content) <= 0) return Fail(sError, "the SPF file cannot be decompressed");

    // The SPF's own stream: where it lies and the format it has.
    if (content.size() < static_cast<std::size_t>(spf::kHeaderSize)) return Fail(sError, "the SPF content is too short");
    const std::int64_t streamOffset = ReadInt32LE(content, spf::kStreamOffset);
    if (streamOffset < spf::kHeaderSize || !RangeFits(content.size(), streamOffset, spf::kAdxHeaderSize))
        return Fail(sError, "the SPF content has no ADX stream");
    const ByteView oldHead = ByteView(content).subspan(static_cast<std::size_t>(streamOffset), spf::kAdxHeaderSize);
    const StreamHead old = ReadStreamHead(oldHead);
    if (!RangeFits(content.size(), streamOffset + old.signaturePos, 6) ||
        std::memcmp(content.data() + streamOffset + old.signaturePos, "(c)CRI", 6) != 0)
        return Fail(sError, "the SPF's ADX stream has no (c)CRI signature");
    if (old.channels != in.channels) return Fail(sError, "the channel counts differ");
    if (old.sampleRate != in.sampleRate) return Fail(sError, "the sample rates differ");

    // The new content: the kept header with the new stream length, zeros up to the stream, the
    // stream's header, the ADX's frames, the end frame, zeros to a multiple of 16 bytes.
    std::uint8_t head[spf::kHeaderSize];
    std::memcpy(head, content.data(), sizeof head);
    WriteInt32LE(std::span<std::uint8_t>(head, sizeof head), spf::kStreamLength, static_cast<std::int32_t>(streamLength));
    std::uint8_t newHead[spf::kAdxHeaderSize];
    std::memcpy(newHead, oldHead.data(), sizeof newHead);
    const std::span<std::uint8_t> nh(newHead, sizeof newHead);
    newHead[0] = 0x80;
    newHead[1] = 0x00;
    WriteInt16BE(nh, 2, static_cast<std::int16_t>(static_cast<std::uint16_t>(in.signaturePos + 2)));
    newHead[7] = static_cast<std::uint8_t>(in.channels);
    WriteUInt32BE(nh, 8, static_cast<std::uint32_t>(in.sampleRate));
    WriteUInt32BE(nh, 12, static_cast<std::uint32_t>(in.totalSamples));
    static const std::uint8_t kEndFrame[18] = {0x80, 0x01, 0x00, 0x0E};
    const std::string tempPath = sSpfPath + ".TMP";
    {
        BinaryFile temp(tempPath, BinaryFile::Mode::Create);
        const std::int64_t written = streamOffset + streamLength;
        const std::int64_t padding = (16 - written % 16) % 16;
        const bool ok = temp.IsOpen() && WriteAll(temp, head, sizeof head) &&
                        WriteZeros(temp, streamOffset - spf::kHeaderSize) && WriteAll(temp, newHead, sizeof newHead) &&
                        WriteZeros(temp, in.signaturePos - spf::kAdxHeaderSize) && WriteAll(temp, "(c)CRI", 6) &&
                        adx.Seek(firstFrame) && CopyBytes(adx, temp, audio) == audio &&
                        WriteAll(temp, kEndFrame, sizeof kEndFrame) && WriteZeros(temp, padding);
        if (!ok) return Fail(sError, "cannot write the working copy: " + LastFileError());
    }
    adx.Close();
    SetLastFileError(0);
    if (DeflateToWrapper(tempPath, sSpfPath, spf::kTag) <= 0) return Fail(sError, "cannot write the SPF file: " + LastFileError());
    return true;
}

std::int32_t ImportSpfFolder(const std::string& sFolder, const SpfImportFailure& onFailure,
                             const SpfImportProgress& progress) {
    if (sFolder.empty()) return 0;
    const std::string folder = WithSlash(sFolder);
    const std::vector<std::string> names = MatchingNames(folder, "*.SPF");
    std::int32_t count = 0;
    const int total = static_cast<int>(names.size());
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total, names[static_cast<std::size_t>(i)])) break;
        const std::string spfPath = folder + names[static_cast<std::size_t>(i)];
        const std::string adxPath = SpfAdxPathFor(spfPath);
        if (adxPath.empty()) continue;
        std::string error;
        if (ImportAdxIntoSpf(adxPath, spfPath, &error)) ++count;
        else if (onFailure) onFailure(spfPath, error);
    }
    return count;
}

std::string SpfImportSummary(std::int32_t nCount) { return std::to_string(nCount) + " Files Imported!"; }

}  // namespace vantrel
