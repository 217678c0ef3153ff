#include "tools/spf_import.h"

#include <cstring>

#include "media/adx_decoder.h"
#include "media/compressed_wrapper.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/file_copy.h"
#include "platform/folder_search.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "platform/text_case.h"

namespace vantrel {

std::string SpfAdxPathFor(const std::string& sSpfPath) {
    const std::string folder = FolderPart(sSpfPath);
    const std::string name = NamePart(sSpfPath);
    const std::size_t dot = FindLastNoCase(name, ".SPF");
    if (dot == std::string::npos) return {};
    return FindFileNoCase(folder.empty() ? std::string("./") : folder, name.substr(0, dot) + ".ADX");
}

namespace {

bool WriteAll(BinaryFile& f, const void* data, std::int64_t n) { return f.Write(data, n) == n; }

// The ADX file to import, open at its frames' start once checked.
struct ImportedAdx {
    BinaryFile file;
    AdxHeaderInfo head;
    std::int64_t lFirstFrame = 0;    // just past the signature
    std::int64_t lAudioBytes = 0;    // the frames its sample count needs
    std::int64_t lStreamLength = 0;  // the new stream: header up to the signature, frames, end frame
};

// The SPF's decompressed content and the ADX stream inside it.
struct SpfStream {
    Bytes content;
    std::int64_t lOffset = 0;  // where the stream starts in the content
    AdxHeaderInfo head;
};

// Opens the ADX file and checks its header, signature and the frames its sample count needs.
Outcome OpenImportedAdx(const std::string& sAdxPath, ImportedAdx& adx) {
    if (!adx.file.Open(sAdxPath, BinaryFile::Mode::Read)) return Outcome::Failure("cannot open the ADX file");
    std::uint8_t head[spf::kAdxHeaderSize] = {};
    if (!adx.file.ReadAt(0, head, sizeof head)) return Outcome::Failure("the ADX file is shorter than its header");
    // Only a stream that begins 0x80 0x00 has a signature offset the new header's 16 bits hold.
    AdxHeaderInfo& in = adx.head;
    if (!ParseAdxHeader(ByteView(head, sizeof head), in)) return Outcome::Failure("the ADX file does not begin 0x80 0x00");
    if (!HasAdxSignatureAt(adx.file, in.lSignaturePos)) return Outcome::Failure("the ADX file has no (c)CRI signature");
    // The new header is the SPF stream's 20 bytes followed by the signature; a stream whose
    // signature lies inside those 20 bytes cannot be written that way.
    if (in.lSignaturePos < spf::kAdxHeaderSize) return Outcome::Failure("the ADX header is too short");
    if (in.lTotalSamples < 0) return Outcome::Failure("the ADX file declares a negative sample count");
    adx.lAudioBytes = (static_cast<std::int64_t>(in.lTotalSamples) + adx::kFrameSamples - 1) / adx::kFrameSamples *
                      adx::kFrameBytes * in.nChannels;
    adx.lFirstFrame = in.lSignaturePos + adx::kSignatureLength;
    if (!RangeFits(static_cast<std::uint64_t>(adx.file.Length()), adx.lFirstFrame, adx.lAudioBytes))
        return Outcome::Failure("the ADX file ends before its last frame");
    adx.lStreamLength = adx.lFirstFrame + adx.lAudioBytes + adx::kFrameBytes;
    if (adx.lStreamLength > 0x7FFFFFFF) return Outcome::Failure("the ADX stream is too long");
    return Outcome::Success();
}

// Reads the SPF, a wrapper with the sound tag, and finds the ADX stream in its content.
Outcome ReadSpfStream(const std::string& sSpfPath, SpfStream& spf) {
    {
        BinaryFile spfFile(sSpfPath, BinaryFile::Mode::Read);
        std::uint8_t tag[4] = {};
        if (!spfFile.IsOpen() || !spfFile.ReadAt(0, tag, 4)) return Outcome::Failure("cannot read the SPF file");
        if (ReadUInt32LE(ByteView(tag, 4), 0) != wrapper::kTagAdxSound) return Outcome::Failure("the SPF file is not a sound wrapper");
    }
    if (InflateWrapperFile(sSpfPath, spf.content) <= 0) return Outcome::Failure("the SPF file cannot be decompressed");
    if (spf.content.size() < static_cast<std::size_t>(spf::kHeaderSize)) return Outcome::Failure("the SPF content is too short");
    spf.lOffset = ReadInt32LE(spf.content, spf::kStreamOffset);
    if (spf.lOffset < spf::kHeaderSize || !RangeFits(spf.content.size(), spf.lOffset, spf::kAdxHeaderSize))
        return Outcome::Failure("the SPF content has no ADX stream");
    if (!ParseAdxHeader(ByteView(spf.content).subspan(static_cast<std::size_t>(spf.lOffset), spf::kAdxHeaderSize), spf.head) ||
        !HasAdxSignatureAt(spf.content, spf.lOffset + spf.head.lSignaturePos))
        return Outcome::Failure("the SPF's ADX stream has no (c)CRI signature");
    return Outcome::Success();
}

// Writes the new content into the working copy: the SPF's header with the new stream length,
// zeros up to the stream, the SPF stream's 20 header bytes carrying the ADX's signature offset
// and format, zeros up to the signature, the ADX's frames, the end frame, zeros to a multiple
// of 16 bytes.
Outcome WriteWorkingCopy(BinaryFile& temp, const SpfStream& spf, ImportedAdx& adx) {
    std::uint8_t head[spf::kHeaderSize];
    std::memcpy(head, spf.content.data(), sizeof head);
    WriteInt32LE(std::span<std::uint8_t>(head, sizeof head), spf::kStreamLength, static_cast<std::int32_t>(adx.lStreamLength));
    std::uint8_t newHead[spf::kAdxHeaderSize];
    std::memcpy(newHead, spf.content.data() + spf.lOffset, sizeof newHead);
    const std::span<std::uint8_t> nh(newHead, sizeof newHead);
    const AdxHeaderInfo& in = adx.head;
    newHead[0] = 0x80;
    newHead[1] = 0x00;
    WriteInt16BE(nh, 2, static_cast<std::int16_t>(static_cast<std::uint16_t>(in.lSignaturePos + 2)));
    newHead[7] = static_cast<std::uint8_t>(in.nChannels);
    WriteUInt32BE(nh, 8, static_cast<std::uint32_t>(in.lSampleRate));
    WriteUInt32BE(nh, 12, static_cast<std::uint32_t>(in.lTotalSamples));
    static const std::uint8_t kEndFrame[adx::kFrameBytes] = {0x80, 0x01, 0x00, 0x0E};

    const std::int64_t written = spf.lOffset + adx.lStreamLength;
    const std::int64_t padding = (16 - written % 16) % 16;
    const bool ok = temp.IsOpen() && WriteAll(temp, head, sizeof head) &&
                    WriteZeros(temp, spf.lOffset - spf::kHeaderSize) && WriteAll(temp, newHead, sizeof newHead) &&
                    WriteZeros(temp, in.lSignaturePos - spf::kAdxHeaderSize) &&
                    WriteAll(temp, adx::kSignature, adx::kSignatureLength) && adx.file.Seek(adx.lFirstFrame) &&
                    CopyBytes(adx.file, temp, adx.lAudioBytes) == adx.lAudioBytes &&
                    WriteAll(temp, kEndFrame, sizeof kEndFrame) && WriteZeros(temp, padding);
    return ok ? Outcome::Success() : Outcome::Failure("cannot write the working copy: " + LastFileError());
}

}  // namespace

Outcome ImportAdxIntoSpf(const std::string& sAdxPath, const std::string& sSpfPath) {
    ImportedAdx adx;
    if (Outcome opened = OpenImportedAdx(sAdxPath, adx); !opened) return opened;
    SpfStream spf;
    if (Outcome read = ReadSpfStream(sSpfPath, spf); !read) return read;
    if (spf.head.nChannels != adx.head.nChannels) return Outcome::Failure("the channel counts differ");
    if (spf.head.lSampleRate != adx.head.lSampleRate) return Outcome::Failure("the sample rates differ");
    // The working copy is a side file of the SPF, gone again on every path out.
    WorkingCopy temp(sSpfPath);
    if (!temp.IsOpen()) return Outcome::Failure("cannot create the working copy: " + LastFileError());
    if (Outcome written = WriteWorkingCopy(temp.File(), spf, adx); !written) return written;
    adx.file.Close();
    SetLastFileError(0);
    if (DeflateToWrapper(temp.File(), sSpfPath, wrapper::kTagAdxSound) <= 0)
        return Outcome::Failure("cannot write the SPF file: " + LastFileError());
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
        else if (onFailure) onFailure(spfPath, imported.Reason());
    }
    return count;
}

}  // namespace vantrel
