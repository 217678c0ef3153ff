#include "cli/open_archive.h"

#include <iostream>
#include <set>

#include "platform/binary_file.h"
#include "platform/journal.h"
#include "platform/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

namespace vantrel::cli {

void RecoverBeforeOpening(const std::string& text) {
    std::string image, inner;
    const std::string file = SplitDiscImagePath(text, image, inner) ? image : text;
    static std::set<std::string> told;  // one message per file, however often it is opened
    const JournalRecovery r = RecoverUnfinishedChange(file);
    if (!r.sMessage.empty() && told.insert(file).second) std::cerr << r.sMessage << "\n";
}

bool LocateArgument(const std::string& text, FileExtent& extent) {
    RecoverBeforeOpening(text);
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
    RecoverBeforeOpening(file);
    std::string image, inner;
    if (!SplitDiscImagePath(file, image, inner)) {
        if (g_ArchiveList.Open(file)) return true;
    } else {
        FileExtent extent;
        if (!LocateArgument(file, extent)) return false;
        if (g_ArchiveList.OpenAt(extent.sFile, extent.lOffset, extent.lOffset + extent.lSize, inner)) return true;
    }
    std::cerr << kFailedToOpenAfs << "\n";
    return false;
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
