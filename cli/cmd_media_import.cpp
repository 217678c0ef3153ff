// afsvantrel media-import FILE [--offset N] INDEX IN [--dither] [--out NEW.BIN]: picture INDEX of
// the picture container at the offset replaced with the PNG or bitmap file IN, which must have
// the picture's size; "all DIR" instead takes each picture's file of DIR as media-export all
// names it (NNN_NAME.png or NNN.png, or .bmp), skipping pictures without a file or whose file
// shows the picture as it is. Colours that do not fit the picture's 16 or 256 are reduced,
// dithered with --dither.
//
// Where it goes: FILE an archive (or "IMAGE:PATH" of one): the container must be the sub-file
// starting at the offset, and the new one is imported over it in place through the ordinary
// import, after which the name block is rewritten. One that does not fit the sub-file's reserved
// space prints the two "Not enough room!" lines and how many bytes it needs against the space
// there is, exits 1 and changes nothing. FILE that is no archive: the container is the file from
// the offset on, and the file is replaced whole (offset 0 only). --out NEW.BIN writes the new
// container to NEW.BIN instead and leaves FILE alone.
//
// Prints "File Imported!" (INDEX) or "<n> Files Imported!" and "<m> unchanged." (all), or that
// nothing changed; a refused picture (another size, not a picture file, a damaged container)
// exits 1 with the reason and writes nothing.
#include <algorithm>
#include <iostream>
#include <map>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "media/media_pack.h"
#include "media/picture_import.h"
#include "media/picture_input.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/paths.h"
#include "platform/whole_file.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "media-import FILE [--offset N] INDEX IN.png|IN.bmp | all DIR [--dither] [--out NEW.BIN]";

// Where the container comes from and goes back to.
struct Source {
    bool archive = false;  // a sub-file of an opened archive (k, i)
    clsArchiveList list;
    std::int32_t k = 0, i = 0;
    std::string file;  // otherwise the plain file, from `offset` on
    std::int64_t offset = 0;
    Bytes container;
};

bool ReadSource(const std::string& argument, std::int64_t offset, Source& source) {
    FileExtent extent;
    if (!LocateArgument(argument, extent)) return false;
    std::string image, inner;
    const bool inImage = SplitDiscImagePath(argument, image, inner);
    const bool opened = inImage ? source.list.OpenAt(extent.sFile, extent.lOffset, extent.lOffset + extent.lSize, inner)
                                : source.list.Open(argument);
    const std::int64_t at = extent.lOffset + offset;
    if (opened) {
        source.archive = true;
        if (!FindSubFileAt(source.list, at, source.k, source.i)) {
            std::cerr << "No sub-file of " << argument << " starts at offset " << offset << " (list shows where they start).\n";
            return false;
        }
        if (const Outcome read = ReadSubFile(source.list, source.k, source.i, source.container); !read) {
            std::cerr << read.Reason() << '\n';
            return false;
        }
        return true;
    }
    // No archive: a container file of its own (or one inside a disc image).
    source.file = extent.sFile;
    source.offset = at;
    BinaryFile in(extent.sFile, BinaryFile::Mode::Read);
    const std::int64_t end = inImage ? extent.lOffset + extent.lSize : in.Length();
    if (!in.IsOpen() || at > end) {
        std::cerr << "Cannot read " << argument << " at offset " << offset << ".\n";
        return false;
    }
    source.container.resize(static_cast<std::size_t>(end - at));
    if (end > at && !in.ReadAt(at, source.container.data(), end - at)) {
        std::cerr << "Cannot read " << argument << ": " << LastFileError() << ".\n";
        return false;
    }
    return true;
}

// The picture file for picture k in DIR under either name the export gives it; empty when there
// is none. Two candidates at once are refused: which one the user edited cannot be told.
bool FindPictureFile(const std::string& dir, std::int32_t k, const std::string& name, std::string& found) {
    found.clear();
    std::vector<std::string> names;
    for (const char* ext : {".png", ".bmp"}) {
        if (!name.empty()) names.push_back(MediaItemFileName(k, name, ext));
        names.push_back(MediaItemFileName(k, {}, ext));
    }
    for (const std::string& candidate : names) {
        const std::string path = FindFileNoCase(dir, candidate);
        if (path.empty()) continue;
        if (!found.empty()) {
            std::cerr << "Both " << found << " and " << path << " are there for picture " << k << "; keep one.\n";
            return false;
        }
        found = path;
    }
    return true;
}

// Whether a file shows a picture exactly as `now` holds it.
bool ShowsTheSame(const InputPicture& now, const InputPicture& picture) {
    Bytes a = picture.Rgba(), b = now.Rgba();
    if (a.size() != b.size()) return false;
    if (!picture.hasAlpha)
        for (std::size_t p = 3; p < a.size(); p += 4) a[p] = b[p] = 0;
    return a == b;
}

bool Write(Source& source, ByteView made, const std::string& out) {
    if (!out.empty()) {
        if (ReplaceWholeFile(out, made)) return true;
        std::cerr << "Can't write to file: " << LastFileError() << ".\n";
        return false;
    }
    if (source.archive) {
        bool noRoom = false;
        const Outcome imported = ImportSubFileContent(source.list, source.k, source.i, made, [&] { noRoom = true; });
        if (imported) {
            if (RebuildNameBlockInNest(source.list, source.k)) return true;
            std::cerr << kFileImportFailure << '\n';
            return false;
        }
        if (!noRoom) {
            std::cerr << imported.Reason() << '\n';
            return false;
        }
        PrintNotEnoughRoom();
        std::cerr << "The new container needs " << made.size() << " bytes; sub-file "
                  << source.list.ArchivePathOf(source.k, source.i) << " has room for "
                  << source.list.Archive(source.k).GetFileSpace(source.i) << ".\n";
        return false;
    }
    if (source.offset != 0) {
        std::cerr << "The container lies inside " << source.file << ", which is no archive: give --out NEW.BIN.\n";
        return false;
    }
    if (ReplaceWholeFile(source.file, made)) return true;
    std::cerr << "Can't write to file: " << LastFileError() << ".\n";
    return false;
}

int Run(const Args& given) {
    Args args = given;
    long long offset = 0, index = 0;
    const auto ditherOption = std::find(args.begin(), args.end(), "--dither");
    const bool dither = ditherOption != args.end();
    if (dither) args.erase(ditherOption);
    std::string out;
    bool bad = false;
    TakeOption(args, "--out", out, bad);
    if (bad || !TakeOffset(args, offset) || args.size() != 3) return UsageError(kUsage);
    const bool all = args[1] == "all";
    if (!all && !ParseNumber(args[1], index)) return UsageError(kUsage);
    if (!out.empty()) {
        FileExtent extent;
        if (!LocateArgument(args[0], extent)) return 1;
        if (IsSameFile(out, extent.sFile)) return Failed("Will not write over " + args[0] + " itself.");
    }

    Source source;
    if (!ReadSource(args[0], offset, source)) return 1;
    std::vector<PictureShape> shapes;
    std::string error;
    if (!ListContainerPictures(source.container, shapes, error)) return Failed(error);
    const auto count = static_cast<std::int32_t>(shapes.size());

    std::vector<PictureReplacement> replacements;
    std::int32_t unchanged = 0;
    std::map<std::int32_t, InputPicture> current;
    if (all) CurrentPictures(source.container, current);
    const auto take = [&](std::int32_t k, const std::string& path) {
        const PictureShape& shape = shapes[static_cast<std::size_t>(k)];
        if (!shape.refusal.empty()) {
            error = "Picture " + std::to_string(k) + " cannot be replaced: " + shape.refusal + ".";
            return false;
        }
        PictureReplacement r;
        r.nIndex = k;
        if (!ReadInputPicture(path, shape.width, shape.height, r.picture, error)) return false;
        if (all && current.count(k) != 0 && ShowsTheSame(current.at(k), r.picture)) {
            ++unchanged;
            return true;
        }
        replacements.push_back(std::move(r));
        return true;
    };
    if (all) {
        for (std::int32_t k = 0; k < count; ++k) {
            std::string path;
            if (!FindPictureFile(WithSlash(args[2]), k, shapes[static_cast<std::size_t>(k)].name, path)) return 1;
            if (!path.empty() && !take(k, path)) return Failed(error);
        }
    } else {
        if (index < 0 || index >= count) return Failed("No picture " + std::to_string(index) + ": there are " + std::to_string(count) + ".");
        if (!take(static_cast<std::int32_t>(index), args[2])) return Failed(error);
    }

    Bytes made;
    std::vector<std::int32_t> changed;
    if (!ReplacePictures(source.container, replacements, dither, made, changed, error)) return Failed(error);
    if (changed.empty()) {
        std::cout << (all ? FilesImportedText(0) + "\n" + std::to_string(unchanged) + " unchanged."
                          : "Picture " + std::to_string(index) + " is unchanged; nothing was written.")
                  << '\n';
        return 0;
    }
    if (!Write(source, made, out)) return 1;
    if (!all) {
        std::cout << kFileImported << '\n';
        return 0;
    }
    // Pictures sharing a palette may change with another one's colours; the counts are of files.
    std::int32_t imported = 0;
    for (const PictureReplacement& r : replacements)
        imported += std::binary_search(changed.begin(), changed.end(), r.nIndex) ? 1 : 0;
    unchanged += static_cast<std::int32_t>(replacements.size()) - imported;
    std::cout << FilesImportedText(imported) << '\n' << unchanged << " unchanged.\n";
    return 0;
}

const Register reg("media-import", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
