// afsvantrel media-export FILE [--offset N] INDEX OUT: item INDEX of what the media pack
// recognises at the offset, written to OUT: a picture as a bitmap file (a PNG file when OUT
// ends in ".png"), a sound (ADX or CES) as
// a WAV file, the strings of a text container (INDEX 0) or of text container INDEX of a list as
// tab-separated lines "id text length" (OUT "-" prints them). Tabs and line breaks inside a
// text are written as spaces so that every string stays one line. OUT may not be FILE itself;
// it is written beside itself and renamed into place, so a failed run leaves an existing OUT.
// FILE may be "IMAGE:PATH"; the offset is then counted from the start of PATH, and OUT may not
// be the image.
// "all DIR" writes every item into DIR as NNN.png (NNN.bmp with --bmp), NNN.wav or NNN.txt, a
// picture of a container that names its pictures as NNN_NAME.png ("000_FRANCE.png"), and prints
// "<n> Files Exported!".
#include <algorithm>
#include <iostream>
#include <sstream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "media/media_pack.h"
#include "platform/binary_file.h"
#include "platform/paths.h"
#include "platform/whole_file.h"
#include "texts/system_texts.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "media-export FILE [--offset N] INDEX OUT | all DIR [--bmp]";

// "id text length" lines of the strings.
std::string TextLines(const std::vector<MediaText>& strings) {
    std::ostringstream out;
    for (std::size_t k = 0; k < strings.size(); ++k)
        out << k << '\t' << OneLine(strings[k].sText) << '\t' << strings[k].lLength << '\n';
    return out.str();
}

int Export(clsMediaPack& pack, std::int32_t kind, std::int32_t index, const std::string& out) {
    if (kind == kMediaPictures) {
        std::string why;
        if (pack.SavePicture(index, out, &why)) return 0;
        std::cerr << "Cannot write picture " << index << " to " << out << ": " << why << ".\n";
        return 1;
    }
    if (kind == kMediaAdx || kind == kMediaCes) {
        const Bytes wav = pack.GetSoundWavImage(index);
        if (wav.empty()) {
            std::cerr << "The sound does not decode.\n";
            return 1;
        }
        if (!ReplaceWholeFile(out, ByteView(wav))) {
            std::cerr << "Can't write to file: " << LastFileError() << ".\n";
            return 1;
        }
        return 0;
    }
    const auto strings = pack.GetTextStrings(index);
    if (!strings) {
        std::cerr << "Text container " << index << " does not load.\n";
        return 1;
    }
    const std::string lines = TextLines(*strings);
    if (out == "-") {
        std::cout << lines;
        return 0;
    }
    if (!ReplaceWholeFile(out, ByteView(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()))) {
        std::cerr << "Can't write to file: " << LastFileError() << ".\n";
        return 1;
    }
    return 0;
}

// Every item into DIR under its MediaItemFileName: NNN.png (NNN.bmp with --bmp), NNN.wav or NNN.txt.
int ExportAll(clsMediaPack& pack, std::int32_t kind, std::int32_t count, const std::string& file, const std::string& dir,
              bool bmp) {
    if (!CreateFolder(dir)) {
        std::cerr << "Cannot create " << dir << ": " << LastFileError() << ".\n";
        return 1;
    }
    const char* ext = kind == kMediaPictures ? (bmp ? ".bmp" : ".png") : kind == kMediaAdx || kind == kMediaCes ? ".wav" : ".txt";
    int result = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::string path = WithSlash(dir) + MediaItemFileName(k, pack.GetSubPicName(k), ext);
        if (IsSameFile(path, file)) {
            std::cerr << "Will not write over " << file << " itself.\n";
            result = 1;
        } else if (Export(pack, kind, k, path) != 0) {
            result = 1;
        }
    }
    if (result == 0) std::cout << FilesExportedText(count) << "\n";
    return result;
}

int Run(const Args& given) {
    Args args = given;
    long long offset = 0, index = 0;
    const auto bmpOption = std::find(args.begin(), args.end(), "--bmp");
    const bool bmp = bmpOption != args.end();
    if (bmp) args.erase(bmpOption);
    if (!TakeOffset(args, offset) || args.size() != 3) return UsageError(kUsage);
    const bool all = args[1] == "all";
    if ((!all && !ParseNumber(args[1], index)) || (bmp && !all)) return UsageError(kUsage);
    FileExtent extent;
    if (!LocateArgument(args[0], extent)) return 1;
    const std::string& file = args[0];
    const std::string& out = args[2];
    if (out != "-" && IsSameFile(out, extent.sFile)) {
        std::cerr << "Will not write over " << file << " itself.\n";
        return 1;
    }

    clsMediaPack pack;
    const std::int32_t kind = pack.LoadInfo(extent.sFile, extent.lOffset + offset, extent.End());
    int result = 1;
    if (kind <= 0) {
        std::cerr << "Nothing at offset " << offset << " of " << file << " can be shown or played.\n";
    } else {
        const std::int32_t count = pack.ItemCount();
        if (all)
            result = ExportAll(pack, kind, count, extent.sFile, out, bmp);
        else if (index < 0 || index >= count)
            std::cerr << "No item " << index << ": there are " << count << ".\n";
        else
            result = Export(pack, kind, static_cast<std::int32_t>(index), out);
    }
    pack.DeleteTemporaryFile();
    return result;
}

const Register reg("media-export", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
