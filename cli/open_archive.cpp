#include "cli/open_archive.h"

#include <iostream>

#include "platform/binary_file.h"
#include "platform/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

namespace vantrel::cli {

bool LocateArgument(const std::string& text, FileExtent& extent) {
    std::string image, inner, reason;
    if (!SplitDiscImagePath(text, image, inner)) {
        extent = {text, 0, FileLength(text), false};
        return true;
    }
    if (LocateFile(text, extent, reason)) return true;
    std::cerr << reason << "\n";
    return false;
}

bool OpenArchiveFile(const std::string& file) {
    std::string image, inner;
    if (!SplitDiscImagePath(file, image, inner)) {
        if (g_ArchiveList.Open(file)) return true;
    } else {
        FileExtent extent;
        if (!LocateArgument(file, extent)) return false;
        if (g_ArchiveList.OpenAt(extent.sFile, extent.lOffset, extent.lOffset + extent.lSize, inner)) return true;
    }
    std::cerr << kFailedToOpenAfs << "\n";
    // A disc image given where an archive belongs: say how to reach the archives inside it.
    if (!SplitDiscImagePath(file, image, inner) && LooksLikeDiscImage(file))
        std::cerr << file << " is a disc image: 'afsvantrel iso-list " << file
                  << "' lists its files, and IMAGE:PATH names an archive inside it (" << file << ":/DATA_E.AFS).\n";
    return false;
}

void PrintNotEnoughRoom() { std::cerr << kNotEnoughRoomLine1 << '\n' << kNotEnoughRoomLine2 << '\n'; }

void PrintRoomSizes(const std::string& file, std::int32_t k, std::int32_t i) {
    const clsAfsFile& archive = g_ArchiveList.Archive(k);
    if (!archive.InRange(i)) return;
    std::cerr << file << " is " << FileLength(file) << " bytes; sub-file " << g_ArchiveList.ArchivePathOf(k, i)
              << " has room for " << archive.GetFileSpace(i) << ".\n";
}

bool OpenSubFile(const Args& args, std::int32_t& k, std::int32_t& i) {
    if (!OpenArchiveFile(args[0])) return false;
    if (FindSubFile(args[1], k, i)) return true;
    std::cerr << "No sub-file " << args[1] << " in " << args[0] << ".\n";
    return false;
}

std::int64_t OpenedArchiveStart() { return g_ArchiveList.Archive(0).BaseOffset(); }

std::int32_t OpenArchiveAt(const Args& args) {
    if (!OpenArchiveFile(args[0])) return -1;
    const std::string path = args.size() == 3 ? args[1] : std::string();
    const std::int32_t k = FindArchive(path);
    if (k < 0) std::cerr << "No nested archive " << path << " in " << args[0] << ".\n";
    return k;
}

}  // namespace vantrel::cli
