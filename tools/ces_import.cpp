/*
 * Pairs each CES file of a folder with a WAV file and builds a new CES file from the two. The
 * folder import lists the CES files once, then takes them one by one through path pairing and the
 * single-file import. That import unpacks the CES sound into memory, encodes the WAV with it into
 * a working copy and compresses the copy into the output folder. A failed pair is reported and the
 * loop goes on.
 */
#include "tools/ces_import.h"

#include <vector>

#include "media/ces_codec.h"
#include "media/compressed_wrapper.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "platform/text_case.h"

namespace vantrel {

std::string CesWavPathFor(const std::string& sCesPath) {
    const std::string folder = FolderPart(sCesPath);
    const std::string name = NamePart(sCesPath);
    // Only the last extension is cut: "a.CES.ces" gives "a.CES.WAV".
    const std::string wavName = name.substr(0, FindLastNoCase(name, ".CES")) + ".WAV";
    const std::string found = FindFileNoCase(folder.empty() ? std::string(".") : folder, wavName);
    // With no match the expected path is still returned, so the import's open test fails and names
    // it.
    if (found.empty()) return folder + wavName;
    // A bare name was searched for in ".", so the folder part is dropped again to keep the result
    // bare.
    return folder.empty() ? NamePart(found) : found;
}

std::string CesOutputPathFor(const std::string& sCesPath) {
    return FolderPart(sCesPath) + kCesOutputFolder + "/" + NamePart(sCesPath);
}

Outcome ImportWavIntoCes(const std::string& sWavPath, const std::string& sCesPath) {
    std::string reason;
    // Only the existence of the WAV file is tested here; the encoder reads it.
    if (!BinaryFile(sWavPath, BinaryFile::Mode::Read).IsOpen()) {
        reason = "cannot open " + sWavPath;
    } else {
        const std::string outPath = CesOutputPathFor(sCesPath);
        Bytes sound;
        // The new sound is encoded after the CES file's own into a working copy beside the CES
        // file, a side file of the toolkit's own form that goes again whatever happens, and
        // compressed from there into the output.
        if (InflateWrapperFile(sCesPath, sound) <= 0) {
            reason = "the CES file cannot be decompressed";
        } else if (WorkingCopy temp(sCesPath); !temp.IsOpen()) {
            // temp is declared in the condition, so it lives until the whole chain ends, after the
            // compression has read it.
            reason = "cannot create the working copy: " + LastFileError();
        } else if (Outcome encoded; EncodeWavToCesFile(sWavPath, sound, temp.File(), &encoded) <= 0) {
            reason = encoded.Reason();
        } else if (SetLastFileError(0); DeflateToWrapper(temp.File(), outPath, wrapper::kTagCesSound) <= 0) {
            // The error was cleared just before compressing, so an older one cannot show up here.
            reason = "cannot write " + outPath + ": " + LastFileError();
        }
    }
    // Empty means success, so each failing branch must set a text.
    if (reason.empty()) return Outcome::Success();
    return Outcome::Failure(std::move(reason));
}

std::int32_t ImportCesFolder(const std::string& sFolder, const CesImportProgress& progress,
                             const CesImportFailure& onFailure) {
    if (sFolder.empty()) return 0;
    const std::string folder = WithSlash(sFolder);
    std::vector<std::string> names = MatchingNames(folder, "*.CES");
    // Folders named like CES files go before counting, so the total given to progress excludes
    // them.
    std::erase_if(names, [&](const std::string& name) { return IsDirectory(folder + name); });

    CreateFolder(folder + kCesOutputFolder);
    std::int32_t count = 0;
    const int total = static_cast<int>(names.size());
    for (int i = 0; i < total; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        // Asked before the work: stopping at index 2 leaves files 0 and 1 handled.
        if (progress && !progress(i, total, name)) break;
        const std::string cesPath = folder + name;
        if (const Outcome imported = ImportWavIntoCes(CesWavPathFor(cesPath), cesPath))
            ++count;
        else if (onFailure)
            onFailure(cesPath, imported.Reason());
    }
    return count;
}

}  // namespace vantrel
