#include "gamedata/preview_sources.h"

#include <limits>
#include <array>
#include <cstdio>

#include "archive/archive_path.h"
#include "gamedata/game_data.h"
#include "media/media_pack.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/whole_file.h"

namespace vantrel {

namespace {

// The archives inside the data archive are read only up to the end of its extent, whatever
// size they claim.
constexpr std::int64_t kAnySize = std::numeric_limits<std::int64_t>::max();

constexpr const char* kFlagCache = "WE7E_FLAG.TMP";
constexpr const char* kBootCache = "WE7E_BOOT.TMP";
constexpr const char* kFaceCache = "WE7E_FACE.TMP";

// The sub-file an archive path names inside the data archive; -1 when the edition lacks it or
// the data archive cannot be opened.
std::int64_t Resolve(const FileExtent& archive, const std::string& path) {
    const std::int64_t at = ResolveArchivePath(archive.sFile, archive.lOffset, path);
    return at <= 0 ? -1 : at;
}

// A place found inside the media reader's inflated copy of a pack lasts only until the
// reader's next temporary file is deleted: such a file is kept as a cache file of our own,
// which is what the place then names. Empty when the copy cannot be made.
std::string KeepPlaceFile(const std::string& found, const std::string& loadedFrom, const std::string& copy) {
    if (found.empty() || found == loadedFrom) return found;
    if (copy.empty()) return {};
    BinaryFile from(found, BinaryFile::Mode::Read);
    const std::int64_t length = from.Length();
    if (length < 0) return {};
    Bytes bytes(static_cast<std::size_t>(length));
    if (!from.ReadAt(0, bytes.data(), length) || !WriteWholeFile(copy, bytes)) return {};
    return copy;
}

// Entries `entries` of the pack the reader has loaded from `loadedFrom`: the positions where
// the reader finds them, and the file they lie in, kept as `copy` when that is the reader's
// temporary file. An empty path when an entry cannot be located.
template <std::size_t N>
std::string PackEntries(clsMediaPack& reader, const std::array<std::int32_t, N>& entries,
                        std::array<std::int64_t, N>& offsets, const std::string& loadedFrom, const std::string& copy) {
    std::string file;
    for (std::size_t e = 0; e < N; ++e) {
        std::int64_t position = 0;
        file = reader.ExtractFileInfo(entries[e], position);
        if (file.empty()) return {};
        offsets[e] = position;
    }
    return KeepPlaceFile(file, loadedFrom, copy);
}

}  // namespace

void DeletePreviewCaches(const std::string& tempFolder) {
    if (tempFolder.empty()) return;
    for (const char* base : {kFlagCache, kBootCache, kFaceCache}) DeleteFiles(tempFolder, std::string(base) + "*");
}

PreviewSources FindPreviewSources(const clsWE7GameData& data, const std::string& tempFolder, clsMediaPack& reader,
                                  PreviewArchives& archives) {
    PreviewSources media;
    media.faceArchive = &archives.faces;
    media.facePartArchive = &archives.faceParts;
    media.faceCountBySkin = data.Layout().FaceCountBySkin;
    if (!tempFolder.empty()) {
        media.bootsCacheBase = tempFolder + kBootCache;
        media.faceCacheBase = tempFolder + kFaceCache;
    }
    DeletePreviewCaches(tempFolder);
    reader.DeleteTemporaryFile();
    archives = PreviewArchives();
    if (!data.HasDataArchive()) return media;
    const FileExtent& archive = data.DataArchiveExtent();
    media.dataArchive = archive.sFile;
    media.dataArchiveEnd = archive.End();

    // Boots: the pack is copied out of the data archive into the boots cache base; its entries
    // 3 to 11 are the palettes.
    if (const std::int64_t at = Resolve(archive, kBootsPackPath); at > 0 && !media.bootsCacheBase.empty()) {
        clsAfsFile boots;
        if (boots.LoadAFSInfo(archive.sFile, at, kAnySize, archive.End()) && boots.ExtractSingleFile(3, media.bootsCacheBase) &&
            reader.LoadInfo(media.bootsCacheBase, 0) > 0) {
            static constexpr std::array<std::int32_t, 9> kEntries{3, 4, 5, 6, 7, 8, 9, 10, 11};
            media.bootsPack.path =
                PackEntries(reader, kEntries, media.bootsPack.offsets, media.bootsCacheBase, media.bootsCacheBase + "PACK");
        }
        reader.DeleteTemporaryFile();
    }

    // Skin palettes: entries 4, 5, 2 and 1 are skin colours 1 to 4.
    if (const std::int64_t at = Resolve(archive, data.Layout().SkinPalettesPath); at > 0) {
        if (reader.LoadInfo(archive.sFile, at, archive.End()) > 0) {
            static constexpr std::array<std::int32_t, 4> kEntries{4, 5, 2, 1};
            media.skinPalettes.path = PackEntries(reader, kEntries, media.skinPalettes.offsets, archive.sFile,
                                                  media.faceCacheBase.empty() ? "" : media.faceCacheBase + "SKIN");
            if (media.skinPalettes.path == archive.sFile) media.skinPalettes.end = archive.End();
        }
        reader.DeleteTemporaryFile();
    }

    if (const std::int64_t at = Resolve(archive, data.Layout().FacesPath); at > 0) archives.faces.LoadAFSInfo(archive.sFile, at, kAnySize, archive.End());
    if (const std::int64_t at = Resolve(archive, data.Layout().FacePartsPath); at > 0)
        archives.faceParts.LoadAFSInfo(archive.sFile, at, kAnySize, archive.End());
    if (const std::int64_t at = Resolve(archive, data.Layout().PlayerCallVoicesPath); at > 0)
        archives.voices.LoadAFSInfo(archive.sFile, at, kAnySize, archive.End());
    return media;
}

std::vector<Bitmap> ReadTeamFlags(const clsWE7GameData& data, const std::string& tempFolder, clsMediaPack& reader) {
    std::vector<Bitmap> flags;
    if (!data.HasDataArchive() || tempFolder.empty()) return flags;
    const FileExtent& archive = data.DataArchiveExtent();
    const std::int64_t at = Resolve(archive, data.Layout().FlagsPath);
    if (at > 0 && reader.LoadInfo(archive.sFile, at, archive.End()) == kMediaPictures) {
        const std::string base = tempFolder + kFlagCache;
        flags.resize(kTeamCount);
        for (int t = 0; t < kTeamCount; ++t) {
            const std::string file = base + std::to_string(t);
            Bitmap bitmap;
            if (reader.SaveImage(t, file) && LoadBitmapFile(file, 0, 0, 0, 0, bitmap)) flags[static_cast<std::size_t>(t)] = std::move(bitmap);
            std::remove(file.c_str());
        }
        std::remove(base.c_str());
    }
    reader.DeleteTemporaryFile();
    return flags;
}

}  // namespace vantrel
