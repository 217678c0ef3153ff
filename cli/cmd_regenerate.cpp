// afsvantrel regenerate ARCHIVE OUTFILE [--space PATH=BYTES]... [--allow-cut]: sets the new
// reserved space of each named sub-file (carried up through every enclosing archive, as the
// window's editor does), then writes the whole nest afresh to OUTFILE. A space is a whole
// number of 2048-byte blocks, as the window's editor steps them, so that every later sub-file
// still starts on a block: one that is not is rounded up, and the command says so on standard
// error. A space smaller than the sub-file's stored size would cut it: refused (exit 2,
// nothing written) unless --allow-cut is given. Prints "Original AFS Size: <n>",
// "Modified AFS Size: <n>" and "AFS regenerated succesfully!"; a failure prints its reason
// (for a file that cannot be created or written, the system's: a missing or write-protected
// folder, a full disk) and "Failed to regenerate AFS!" on standard error and exits 1, leaving
// no OUTFILE behind.
//
// afsvantrel regenerate IMAGE:PATH --in-place [--beyond-dvd] [--space PATH=BYTES]...: the same
// regeneration, put back into the disc image in place of PATH (see iso-replace, whose lines it
// prints after "AFS regenerated succesfully!").
#include <algorithm>
#include <iostream>

#include "archive/afs_layout.h"
#include "cli/command.h"
#include "cli/open_archive.h"
#include "cli/progress.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "workbench/regenerate.h"
#include "workbench/regenerate_in_image.h"
#include "workbench/reserved_space.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "regenerate ARCHIVE (OUTFILE | --in-place [--beyond-dvd]) [--space PATH=BYTES]... [--allow-cut]";

struct SpaceChange {
    std::string path;
    long long bytes = 0;
};

int Run(const Args& given) {
    Args args = given;
    const bool bInPlace = TakeFlag(args, "--in-place");
    DiscImageReplaceOptions options;
    options.bBeyondDvd = TakeFlag(args, "--beyond-dvd");
    if (options.bBeyondDvd && !bInPlace) return UsageError(kUsage);
    std::vector<SpaceChange> changes;
    for (std::string value; ;) {
        bool bad = false;
        if (!TakeOption(args, "--space", value, bad)) {
            if (bad) return UsageError(kUsage);
            break;
        }
        const auto eq = value.find('=');
        SpaceChange change;
        // A space at most as large as a 32-bit offset of the format can step over, in whole blocks.
        constexpr long long kLargestSpace = 0xFFFFF800;
        if (eq == std::string::npos || !ParseNumber(value.substr(eq + 1), change.bytes) || change.bytes < 0 ||
            change.bytes > kLargestSpace) {
            std::cerr << "Bad --space " << value << ": PATH=BYTES expected.\n";
            return 2;
        }
        change.path = value.substr(0, eq);
        changes.push_back(change);
    }
    const bool bAllowCut = TakeFlag(args, "--allow-cut");
    if (args.size() != (bInPlace ? 1u : 2u)) return UsageError(kUsage);
    clsArchiveList list;
    if (!OpenArchiveFile(args[0], list)) return 1;
    if (bInPlace && !CanRegenerateIntoImage(list)) return BadArgument("--in-place needs an archive inside a disc image (IMAGE:PATH).");
    std::vector<std::pair<std::int32_t, std::int32_t>> places;
    for (auto& change : changes) {
        std::int32_t k = 0, i = 0;
        if (!FindSubFile(list, change.path, k, i)) {
            std::cerr << "No sub-file " << change.path << " in " << args[0] << ".\n";
            return 1;
        }
        const long long asked = change.bytes;
        change.bytes = RoundUpToAfsBlock(asked);
        if (change.bytes != asked)
            std::cerr << "The space of " << change.path << " is rounded up from " << asked << " to " << change.bytes
                      << " bytes, a whole number of 2048-byte blocks.\n";
        const clsAfsFile& archive = list.Archive(k);
        const std::int64_t size = archive.GetActualFileSize(i);
        if (change.bytes < size && !bAllowCut)
            return BadArgument("A space of " + std::to_string(change.bytes) + " bytes for " + change.path + " (" +
                               OneLine(archive.GetFileName(i)) + ") would cut its " + std::to_string(size) +
                               " bytes: give at least " + std::to_string(RoundUpToAfsBlock(size)) +
                               ", or --allow-cut to cut it; nothing written.");
        places.emplace_back(k, i);
    }
    for (std::size_t c = 0; c < changes.size(); ++c) ChangeNewFileSpace(list, places[c].first, places[c].second, changes[c].bytes);
    std::cout << "Original AFS Size: " << list.m_lOriginalSize << "\nModified AFS Size: " << list.m_lModifiedSize << '\n';
    RegenOutcome outcome;
    ImageRegenOutcome inImage;
    {
        TerminalProgress progress("regenerate");
        if (bInPlace) {
            inImage = RegenerateIntoImage(list, options, progress.Callback());
            outcome = inImage.regen;
        } else {
            outcome = RegenerateArchive(list, args[1], progress.Callback());
        }
    }
    if (!inImage.replace) {
        std::cerr << inImage.replace.Reason() << '\n' << kFailedToRegenerate << "\n";
        return 1;
    }
    const std::string sOut = bInPlace ? "a file beside " + list.m_sAfsPath : args[1];
    if (!outcome.Ok()) {
        if (outcome.result == RegenResult::SameAsOpened) std::cerr << kCantSaveOverOriginal << "\n";
        if (outcome.result == RegenResult::CannotReadSource) std::cerr << kFailedToOpenAfs << "\n";
        if (outcome.ReasonIsSentence()) std::cerr << outcome.Reason() << '\n';
        if (outcome.result == RegenResult::CannotCreate)
            std::cerr << "Cannot create " << sOut << ": " << outcome.Reason() << ".\n";
        if (outcome.result == RegenResult::WriteFailed)
            std::cerr << "Cannot write " << sOut << ": " << outcome.Reason() << ".\n";
        std::cerr << kFailedToRegenerate << "\n";
        return 1;
    }
    std::cout << kAfsRegenerated << "\n";
    if (bInPlace) PrintReplaced(inImage.plan);
    return 0;
}

const Register reg("regenerate", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
