#include "tools/spf_import.h"

#include <cstring>

#include "media/adx_decoder.h"
#include "media/compressed_wrapper.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/file_helpers.h"

namespace vantrel {
namespace {

bool WriteAll(BinaryFile& f, const void* data, std::int64_t n) { return f.Write(data, n) == n; }

}  // namespace

std::string SpfAdxPathFor(const std::string& sSpfPath) {
    const std::string folder = FolderPart(sSpfPath);
    const std::string name = NamePart(sSpfPath);
    const std::size_t dot = FindLastNoCase(name, ".SPF");
    if (dot == std::string::npos) return {};
    return FindFileNoCase(folder.empty() ? std::string("./") : folder, name.substr(0, dot) + ".ADX");
}

Outcome ImportAdxIntoSpf(const std::string& sAdxPath, const std::string& sSpfPath) {
    // The ADX to import: its header, signature and the frames its sample count needs.
    BinaryFile adx(sAdxPath, BinaryFile::Mode::Read);
    if (!adx.IsOpen()) return Outcome::Failure("cannot open the ADX file");
    std::uint8_t adxHead[spf::kAdxHeaderSize] = {};
    if (!adx.ReadAt(0, adxHead, sizeof adxHead)) return Outcome::Failure("the ADX file is shorter than its header");
    // Only a stream that begins 0x80 0x00 has a signature offset the new header's 16 bits hold.
    AdxHeaderInfo in;
    if (!ParseAdxHeader(ByteView(adxHead, sizeof adxHead), in)) return Outcome::Failure("the ADX file does not begin 0x80 0x00");
    if (!HasAdxSignatureAt(adx, in.lSignaturePos)) return Outcome::Failure("the ADX file has no (c)CRI signature");
    // The new header is the SPF stream's 20 bytes followed by the signature; a stream whose
    // signature lies inside those 20 bytes cannot be written that way.
    if (in.lSignaturePos < spf::kAdxHeaderSize) return Outcome::Failure("the ADX header is too short");
    if (in.lTotalSamples < 0) return Outcome::Failure("the ADX file declares a negative sample count");
    const std::int64_t audio = (static_cast<std::int64_t>(in.lTotalSamples) + adx::kFrameSamples - 1) /
                               adx::kFrameSamples * adx::kFrameBytes * in.nChannels;
    const std::int64_t firstFrame = in.lSignaturePos + adx::kSignatureLength;
    if (!RangeFits(static_cast<std::uint64_t>(adx.Length()), firstFrame, audio))
        return Outcome::Failure("the ADX file ends before its last frame");
    const std::int64_t streamLength = firstFrame + audio + adx::kFrameBytes;
    if (streamLength > 0x7FFFFFFF) return Outcome::Failure("the ADX stream is too long");

    // The SPF: a wrapper with the sound tag.
    {
        BinaryFile spfFile(sSpfPath, BinaryFile::Mode::Read);
        std::uint8_t tag[4] = {};
        if (!spfFile.IsOpen() || !spfFile.ReadAt(0, tag, 4)) return Outcome::Failure("cannot read the SPF file");
        if (ReadUInt32LE(ByteView(tag, 4), 0) != spf::kTag) return Outcome::Failure("the SPF file is not a sound wrapper");
    }
    Bytes content;
    if (InflateWrapperFile(sSpfPath, content) <= 0) return Outcome::Failure("the SPF file cannot be decompressed");

    // The SPF's own stream: where it lies and the format it has.
    if (content.size() < static_cast<std::size_t>(spf::kHeaderSize)) return Outcome::Failure("the SPF content is too short");
    const std::int64_t streamOffset = ReadInt32LE(content, spf::kStreamOffset);
    if (streamOffset < spf::kHeaderSize || !RangeFits(content.size(), streamOffset, spf::kAdxHeaderSize))
        return Outcome::Failure("the SPF content has no ADX stream");
    const ByteView oldHead = ByteView(content).subspan(static_cast<std::size_t>(streamOffset), spf::kAdxHeaderSize);
    AdxHeaderInfo old;
    if (!ParseAdxHeader(oldHead, old) || !HasAdxSignatureAt(content, streamOffset + old.lSignaturePos))
        return Outcome::Failure("the SPF's ADX stream has no (c)CRI signature");
    if (old.nChannels != in.nChannels) return Outcome::Failure("the channel counts differ");
    if (old.lSampleRate != in.lSampleRate) return Outcome::Failure("the sample rates differ");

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
    WriteInt16BE(nh, 2, static_cast<std::int16_t>(static_cast<std::uint16_t>(in.lSignaturePos + 2)));
    newHead[7] = static_cast<std::uint8_t>(in.nChannels);
    WriteUInt32BE(nh, 8, static_cast<std::uint32_t>(in.lSampleRate));
    WriteUInt32BE(nh, 12, static_cast<std::uint32_t>(in.lTotalSamples));
    static const std::uint8_t kEndFrame[adx::kFrameBytes] = {0x80, 0x01, 0x00, 0x0E};
    const std::string tempPath = sSpfPath + ".TMP";
    {
        BinaryFile temp(tempPath, BinaryFile::Mode::Create);
        const std::int64_t written = streamOffset + streamLength;
        const std::int64_t padding = (16 - written % 16) % 16;
        const bool ok = temp.IsOpen() && WriteAll(temp, head, sizeof head) &&
                        WriteZeros(temp, streamOffset - spf::kHeaderSize) && WriteAll(temp, newHead, sizeof newHead) &&
                        WriteZeros(temp, in.lSignaturePos - spf::kAdxHeaderSize) &&
                        WriteAll(temp, adx::kSignature, adx::kSignatureLength) &&
                        adx.Seek(firstFrame) && CopyBytes(adx, temp, audio) == audio &&
                        WriteAll(temp, kEndFrame, sizeof kEndFrame) && WriteZeros(temp, padding);
        if (!ok) return Outcome::Failure("cannot write the working copy");
    }
    adx.Close();
    if (DeflateToWrapper(tempPath, sSpfPath, spf::kTag) <= 0) return Outcome::Failure("cannot write the SPF file");
    return Outcome::Success();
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
        if (const Outcome imported = ImportAdxIntoSpf(adxPath, spfPath)) ++count;
        else if (onFailure) onFailure(spfPath, imported.sReason);
    }
    return count;
}

}  // namespace vantrel
