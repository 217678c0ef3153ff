#include "cli/open_archive.h"

#include <iostream>
#include <set>

#include "platform/binary_file.h"
#include "platform/journal.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

namespace vantrel::cli {

// An unfinished change found beside the file is undone (or, when its journal cannot be applied,
// left alone) before anything is read, and told once per file however often it is opened.
void RecoverBeforeOpening(const std::string& file) {
    static std::set<std::string> told;
    const JournalRecovery r = RecoverUnfinishedChange(file);
    if (!r.sMessage.empty() && told.insert(file).second) std::cerr << r.sMessage << "\n";
}

namespace {

// Tells a plain file from "IMAGE:PATH" once (each try looks at the file system) and locates
// it: a plain file as it stands, or PATH's extent in IMAGE with PATH in `inner`.
bool Locate(const std::string& text, FileExtent& extent, std::string& inner) {
    std::string image;
    inner.clear();
    if (!SplitDiscImagePath(text, image, inner)) {
        RecoverBeforeOpening(text);
        extent = {text, 0, FileLength(text), false};
        return true;
    }
    RecoverBeforeOpening(image);
    const Outcome located = LocateInDiscImage(image, inner, extent);
    if (located) return true;
    std::cerr << located.Reason() << "\n";
    return false;
}

}  // namespace

bool LocateArgument(const std::string& text, FileExtent& extent) {
    std::string inner;
    return Locate(text, extent, inner);
}

bool OpenArchiveFile(const std::string& file, clsArchiveList& list) {
    FileExtent extent;
    std::string inner;
    if (!Locate(file, extent, inner)) return false;
    const bool opened = extent.bInImage ? list.OpenAt(extent.sFile, extent.lOffset, extent.lOffset + extent.lSize, inner)
                                        : list.Open(file);
    if (opened) return true;
    std::cerr << kFailedToOpenAfs << "\n";
    // A disc image given where an archive belongs: say how to reach the archives inside it.
    if (!extent.bInImage && LooksLikeDiscImage(file))
        std::cerr << file << " is a disc image: 'afsvantrel iso-list " << file
                  << "' lists its files, and IMAGE:PATH names an archive inside it (" << file << ":/DATA_E.AFS).\n";
    return false;
}

void PrintNotEnoughRoom() { std::cerr << kNotEnoughRoomLine1 << '\n' << kNotEnoughRoomLine2 << '\n'; }

void PrintRoomSizes(const clsArchiveList& list, const std::string& file, std::int32_t k, std::int32_t i) {
    const clsAfsFile& archive = list.Archive(k);
    if (!archive.InRange(i)) return;
    std::cerr << file << " is " << FileLength(file) << " bytes; sub-file " << list.ArchivePathOf(k, i)
              << " has room for " << archive.GetFileSpace(i) << ".\n";
}

bool OpenSubFile(const Args& args, clsArchiveList& list, std::int32_t& k, std::int32_t& i) {
    if (!OpenArchiveFile(args[0], list)) return false;
    if (FindSubFile(list, args[1], k, i)) return true;
    std::cerr << "No sub-file " << args[1] << " in " << args[0] << ".\n";
    return false;
}

std::int64_t OpenedArchiveStart(const clsArchiveList& list) { return list.Archive(0).BaseOffset(); }

std::int32_t OpenArchiveAt(const Args& args, clsArchiveList& list) {
    if (!OpenArchiveFile(args[0], list)) return -1;
    const std::string path = args.size() == 3 ? args[1] : std::string();
    const std::int32_t k = FindArchive(list, path);
    if (k < 0) std::cerr << "No nested archive " << path << " in " << args[0] << ".\n";
    return k;
}

}  // namespace vantrel::cli
