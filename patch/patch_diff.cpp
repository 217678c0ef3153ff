/*
 * Finds what differs between two copies of the same kind and collects it as a manifest of changes
 * plus a parallel list saying where the new bytes lie. DiffForPatch picks the kind of comparison;
 * archives, images and folders then feed one Differ, which holds references to the caller's
 * manifest and sources. Differences are found by digest and only places are remembered, so no
 * content is held here; the bytes are read again when the patch is written. The entry at one index
 * of the changes belongs to the entry at the same index of the sources, so both must be added to,
 * moved and cleared together. Game fields have no source, because their old and new values go into
 * the manifest itself.
 */
#include "patch/patch_diff.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "archive/disc_image.h"
#include "gamedata/game_data.h"
#include "patch/game_fields.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/paths.h"
#include "workbench/archive_list.h"
#include "workbench/pack_manifest.h"

namespace vantrel {
namespace {

// Both sides of one comparison: the archive lists of the old and the new copy, each with its
// file open for reading inside the archive's extent.
struct DiffSide {
    // Both members are references, so passing a side by value down the recursion copies no list
    // and opens no second file. The list and the file must outlive the comparison.
    const clsArchiveList& list;
    BinaryFile& file;
};

// Collects changes into the manifest and sources it was given. Its methods return false only when
// something could not be compared, with the reason in m_why; finding no difference is a success
// that adds nothing.
class Differ {
public:
    Differ(PatchManifest& manifest, std::vector<PatchSource>& sources) : m_manifest(manifest), m_sources(sources) {}

    // Adds the change of `length` bytes at `newOffset` of the new copy over `oldLength` bytes at
    // `oldOffset` of the old one, when they differ. False when either cannot be read.
    bool Compare(BinaryFile& oldFile, std::int64_t oldOffset, std::int64_t oldLength, BinaryFile& newFile,
                 const std::string& newPath, std::int64_t newOffset, std::int64_t newLength, PatchChange change,
                 std::vector<PatchChange>& changes, std::vector<PatchSource>& sources) {
        // Both digests go into the change before it is known to be needed: they decide whether
        // there is a difference, and they are what applying the patch later checks the target's
        // bytes against.
        if (!Sha256OfFileBytes(oldFile, oldOffset, oldLength, change.oldDigest) ||
            !Sha256OfFileBytes(newFile, newOffset, newLength, change.newDigest))
            return m_why = "Cannot read " + change.Where() + " whole.", false;
        // Equal length and equal digest count as unchanged, and nothing is added.
        if (oldLength == newLength && change.oldDigest == change.newDigest) return true;
        change.lOldSize = oldLength;
        change.lNewSize = newLength;
        // These two additions must stay a pair, since WritePatchFile takes the content of change n
        // from source n.
        changes.push_back(std::move(change));
        sources.push_back({newPath, newOffset, newLength});
        return true;
    }

    // The changes inside archive ko of the old side and kn of the new one, whose path is
    // `prefix`. False with `shapeChanged` when they differ in count or names (nothing is
    // added then), or with m_why set when something cannot be read.
    bool DiffNest(DiffSide o, std::int32_t ko, DiffSide n, std::int32_t kn, const std::string& sFile,
                  const std::string& prefix, bool& shapeChanged, std::vector<PatchChange>& changes,
                  std::vector<PatchSource>& sources) {
        const clsAfsFile& a = o.list.Archive(ko);
        const clsAfsFile& b = n.list.Archive(kn);
        // The count is compared first, and the loop stops at the first differing name, so
        // GetFileName is asked only for indexes that both archives have.
        shapeChanged = a.m_nCount != b.m_nCount;
        for (std::int32_t i = 0; !shapeChanged && i < b.m_nCount; ++i) shapeChanged = a.GetFileName(i) != b.GetFileName(i);
        // A changed shape is no failure: the result is true with nothing added, and the caller
        // records the whole archive instead.
        if (shapeChanged) return true;
        for (std::int32_t i = 0; i < b.m_nCount; ++i) {
            // The path is built from indexes: at the top level sub-file 3 is "3", and sub-file 0
            // of the archive inside it is "3/0".
            const std::string path = prefix.empty() ? std::to_string(i) : prefix + "/" + std::to_string(i);
            const std::int32_t co = o.list.ChildArchiveOf(ko, i), cn = n.list.ChildArchiveOf(kn, i);
            // Descends only when both sides hold an archive with at least one sub-file here. When
            // one side is plain data or an empty archive, the sub-file is compared as bytes below.
            if (co >= 0 && cn >= 0 && o.list.Archive(co).m_nCount > 0 && n.list.Archive(cn).m_nCount > 0) {
                // The inner level collects into lists of its own, which are taken over only once
                // its shape is known to match.
                std::vector<PatchChange> inner;
                std::vector<PatchSource> innerSources;
                bool innerShape = false;
                if (!DiffNest(o, co, n, cn, sFile, path, innerShape, inner, innerSources)) return false;
                // With a changed inner shape the code falls through to the comparison of the whole
                // sub-file. If the archive at "3" went from 5 sub-files to 6, the patch gets one
                // change with path "3" and none with paths below it.
                if (!innerShape) {
                    std::move(inner.begin(), inner.end(), std::back_inserter(changes));
                    std::move(innerSources.begin(), innerSources.end(), std::back_inserter(sources));
                    continue;
                }
            }
            PatchChange change;
            change.sFile = sFile;
            change.sPath = path;
            const std::string name = b.GetFileName(i);
            // The stored name is handed over as raw bytes and escaped, so that it can be put into
            // the manifest's text whatever bytes it holds.
            change.sName = EscapeStoredName(ByteView(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
            // The space of the slot in the new copy, which applying needs when the new bytes do
            // not fit the target's slot. It is recorded but not compared: a slot whose space alone
            // differs makes no change.
            change.lNewSpace = b.GetFileSpace(i);
            if (!Compare(o.file, a.GetFileStartOffset(i), a.GetActualFileSize(i), n.file, n.list.m_sAfsPath,
                         b.GetFileStartOffset(i), b.GetActualFileSize(i), change, changes, sources))
                return false;
        }
        return true;
    }

    // The changes of one archive (a file of its own, or a file inside a disc image): its nest,
    // or the whole of it when its own shape changed.
    bool DiffArchive(const clsArchiveList& oldList, const clsArchiveList& newList, const std::string& sFile,
                     std::int64_t oldOffset, std::int64_t oldLength, std::int64_t newOffset, std::int64_t newLength) {
        BinaryFile oldFile, newFile;
        if (!oldList.OpenSource(oldFile) || !newList.OpenSource(newFile))
            return m_why = "Cannot read " + oldList.m_sAfsPath + " or " + newList.m_sAfsPath + ".", false;
        bool shapeChanged = false;
        // Collected locally and moved to the manifest at the end, so an archive that fails
        // halfway, or turns out to have another shape, adds none of its sub-files.
        std::vector<PatchChange> changes;
        std::vector<PatchSource> sources;
        // Archive 0 is the outermost archive of each list, and its empty prefix makes the paths
        // start at the bare index.
        if (!DiffNest({oldList, oldFile}, 0, {newList, newFile}, 0, sFile, "", shapeChanged, changes, sources)) return false;
        // Here the shape of the outermost archive differs, so there is no parent sub-file to
        // record it as. The given extent is compared instead: the whole file, or the file's range
        // inside the image.
        if (shapeChanged) return DiffWhole(oldFile, oldOffset, oldLength, newFile, newList.m_sAfsPath, newOffset, newLength, sFile);
        std::move(changes.begin(), changes.end(), std::back_inserter(m_manifest.changes));
        std::move(sources.begin(), sources.end(), std::back_inserter(m_sources));
        return true;
    }

    bool DiffWhole(BinaryFile& oldFile, std::int64_t oldOffset, std::int64_t oldLength, BinaryFile& newFile,
                   const std::string& newPath, std::int64_t newOffset, std::int64_t newLength, const std::string& sFile) {
        // Only sFile is set. The path, name and space keep their defaults, because the change
        // stands for a whole file and not for a sub-file.
        PatchChange change;
        change.sFile = sFile;
        return Compare(oldFile, oldOffset, oldLength, newFile, newPath, newOffset, newLength, change, m_manifest.changes, m_sources);
    }

    const std::string& Why() const { return m_why; }
    std::string m_why;

private:
    PatchManifest& m_manifest;
    std::vector<PatchSource>& m_sources;
};

// Two archive files, named `sFile` in the patch ("" for the archive the patch is applied to,
// "/dat/DATA.AFS" for one in a game folder).
bool DiffArchiveFiles(const std::string& sOld, const std::string& sNew, const std::string& sFile, Differ& differ, std::string& sWhy) {
    // Both files must open as archives. Unlike a file inside a disc image, one that does not is
    // refused and not compared as plain bytes.
    clsArchiveList oldList, newList;
    if (!oldList.Open(sOld)) return sWhy = sOld + " is no archive.", false;
    if (!newList.Open(sNew)) return sWhy = sNew + " is no archive.", false;
    if (!differ.DiffArchive(oldList, newList, sFile, 0, oldList.m_lOriginalSize, 0, newList.m_lOriginalSize))
        return sWhy = differ.Why(), false;
    return true;
}

bool DiffDiscImages(const std::string& sOld, const std::string& sNew, Differ& differ, std::string& sWhy) {
    DiscImage oldImage, newImage;
    if (const Outcome opened = OpenDiscImage(sOld, oldImage); !opened) return sWhy = sOld + ": " + opened.Reason(), false;
    if (const Outcome opened = OpenDiscImage(sNew, newImage); !opened) return sWhy = sNew + ": " + opened.Reason(), false;
    // A patch changes files; it adds or removes none, so both images must list the same ones.
    std::map<std::string, const DiscImageFile*> olds;
    // The map points into oldImage.files, so that vector must not change while the map is in use.
    for (const DiscImageFile& f : oldImage.files) olds[f.sPath] = &f;
    // With equal counts, looking up the new paths among the old ones also reveals a removed file:
    // for old A, B and new A, C the counts agree, but C is not found.
    if (olds.size() != newImage.files.size()) return sWhy = "The two images do not hold the same files.", false;
    BinaryFile oldFile(sOld, BinaryFile::Mode::Read), newFile(sNew, BinaryFile::Mode::Read);
    if (!oldFile.IsOpen() || !newFile.IsOpen()) return sWhy = "Cannot read " + sOld + " or " + sNew + ".", false;
    for (const DiscImageFile& f : newImage.files) {
        const auto it = olds.find(f.sPath);
        if (it == olds.end()) return sWhy = "The two images do not hold the same files: " + f.sPath + " is new.", false;
        const DiscImageFile& o = *it->second;
        bool ok = false;
        // The signature is a cheap first test. A file is compared as an archive only if both
        // copies carry it and both lists open within the file's extent; otherwise it is compared
        // whole.
        if (HasAfsSignatureAt(oldFile, o.lOffset) && HasAfsSignatureAt(newFile, f.lOffset)) {
            clsArchiveList oldList, newList;
            if (oldList.OpenAt(sOld, o.lOffset, o.lOffset + o.lSize, o.sPath) &&
                newList.OpenAt(sNew, f.lOffset, f.lOffset + f.lSize, f.sPath)) {
                ok = differ.DiffArchive(oldList, newList, f.sPath, o.lOffset, o.lSize, f.lOffset, f.lSize);
                // Once both lists have opened, a failure is final; it does not fall back to
                // comparing the file whole.
                if (!ok) return sWhy = differ.Why(), false;
                continue;
            }
        }
        if (!differ.DiffWhole(oldFile, o.lOffset, o.lSize, newFile, sNew, f.lOffset, f.lSize, f.sPath)) return sWhy = differ.Why(), false;
    }
    return true;
}

// Every field of the two data sets, compared in the one order both editions' sets list them;
// then the folders' archives.
bool DiffGameFolders(const std::string& sOld, const std::string& sNew, Differ& differ, PatchManifest& manifest, std::string& sWhy) {
    clsWE7GameData oldData, newData;
    if (const Outcome loaded = oldData.LoadGameData(sOld); !loaded) return sWhy = sOld + ": " + loaded.Reason(), false;
    if (const Outcome loaded = newData.LoadGameData(sNew); !loaded) return sWhy = sNew + ": " + loaded.Reason(), false;
    if (oldData.GameVersion() != newData.GameVersion())
        return sWhy = sOld + " and " + sNew + " are games of different editions (" + std::to_string(oldData.GameVersion()) + " and " +
                      std::to_string(newData.GameVersion()) + ").",
               false;
    manifest.nEdition = newData.GameVersion();
    std::vector<std::string> olds;
    // The first pass only gathers the old values in visiting order. The second matches them by
    // position, so ForEachGameField must visit the same fields in the same order for both sets.
    ForEachGameField(oldData, [&](const char*, std::int32_t, const std::string&, const std::string& value) { olds.push_back(value); });
    std::size_t n = 0;
    ForEachGameField(newData, [&](const char* table, std::int32_t id, const std::string& field, const std::string& value) {
        // If position 7 held "75" and now holds "80", one field change is added with both values,
        // the old one for checking the target. The size test keeps the index within the old
        // values.
        if (n < olds.size() && olds[n] != value) manifest.fields.push_back({table, id, field, olds[n], value});
        // Counts unchanged fields too, or the two passes would fall out of step.
        ++n;
    });
    // Both folders must hold the same archives, as both images must hold the same files.
    const std::vector<std::string> oldArchives = GameFolderArchives(sOld, oldData), newArchives = GameFolderArchives(sNew, newData);
    // The binary searches rely on GameFolderArchives returning its names sorted. Both directions
    // are checked, so that the message can say which folder has the extra archive.
    for (const std::string& f : newArchives)
        if (!std::binary_search(oldArchives.begin(), oldArchives.end(), f))
            return sWhy = "The two game folders do not hold the same archives: " + f + " is only in " + sNew + ".", false;
    for (const std::string& f : oldArchives)
        if (!std::binary_search(newArchives.begin(), newArchives.end(), f))
            return sWhy = "The two game folders do not hold the same archives: " + f + " is only in " + sOld + ".", false;
    // The names begin with a slash, which substr(1) drops before joining: "/dat/DATA.AFS" becomes
    // "dat/DATA.AFS" below either folder, while the patch keeps the name with its slash.
    for (const std::string& f : newArchives)
        if (!DiffArchiveFiles(WithSlash(sOld) + f.substr(1), WithSlash(sNew) + f.substr(1), f, differ, sWhy)) return false;
    return true;
}

}  // namespace

std::vector<std::string> GameFolderArchives(const std::string& sFolder, const clsWE7GameData& data) {
    std::vector<std::string> found;
    FileIdentity over{};
    // The over archive is recognised by file identity and not by the text of its path, so another
    // spelling of the path still matches. When it has no path or cannot be identified, nothing is
    // left out on its account.
    const bool hasOver = !data.OverArchivePath().empty() && IdentityAt(data.OverArchivePath(), over);
    // Breadth-first through the folder and its subfolders, never through a link; the game's
    // folders are a few levels deep.
    std::vector<std::string> folders{""};
    for (std::size_t at = 0; at < folders.size() && folders.size() < 4096; ++at) {
        // This must be a copy: push_back below can move the vector's elements, and a reference
        // into it would then dangle.
        const std::string rel = folders[at];
        for (const std::string& name : ListFolder(WithSlash(sFolder) + rel)) {
            // Hidden names are no game file's: the side files of our writers among them.
            if (name.empty() || name[0] == '.') continue;
            const std::string path = WithSlash(sFolder) + rel + name;
            if (IsSymbolicLink(path)) continue;
            if (IsDirectory(path)) {
                // The slashes in `rel` give its depth: "" is 0 and "a/b/" is 2. A folder at depth
                // 7 still adds its subfolders; one at depth 8 has its files looked at but adds
                // none, which bounds the walk.
                if (std::count(rel.begin(), rel.end(), '/') < 8) folders.push_back(rel + name + "/");
                continue;
            }
            bool exists = false;
            FileIdentity id;
            if (!IsRegularFileNoLink(path, exists) || (hasOver && IdentityAt(path, id) && id == over)) continue;
            BinaryFile file(path, BinaryFile::Mode::Read);
            // The signature at the start of the file decides, not the extension.
            if (file.IsOpen() && HasAfsSignatureAt(file, 0)) found.push_back("/" + rel + name);
        }
    }
    // DiffGameFolders searches this list with binary_search, and sorting also keeps the order of
    // the changes independent of how the folder is listed.
    std::sort(found.begin(), found.end());
    return found;
}

Outcome DiffForPatch(const std::string& sOld, const std::string& sNew, PatchManifest& manifest, std::vector<PatchSource>& sources) {
    manifest = {};
    sources.clear();
    Differ differ(manifest, sources);
    std::string why;
    bool ok = false;
    // One directory is enough to enter this branch, so that a folder paired with a file gets a
    // message of its own.
    if (IsDirectory(sOld) || IsDirectory(sNew)) {
        if (!IsDirectory(sOld) || !IsDirectory(sNew))
            return Outcome::Failure("One of " + sOld + " and " + sNew + " is a game folder and the other not.");
        manifest.kind = PatchKind::GameFolder;
        ok = DiffGameFolders(sOld, sNew, differ, manifest, why);
    } else {
        const bool oldImage = OpensAsDiscImage(sOld), newImage = OpensAsDiscImage(sNew);
        if (oldImage != newImage) return Outcome::Failure("One of " + sOld + " and " + sNew + " is a disc image and the other not.");
        manifest.kind = oldImage ? PatchKind::DiscImage : PatchKind::Archive;
        ok = oldImage ? DiffDiscImages(sOld, sNew, differ, why) : DiffArchiveFiles(sOld, sNew, "", differ, why);
    }
    // Archives compared before the failure have already added their changes, so changes, fields
    // and sources are emptied together and no partial result is left.
    if (!ok) {
        manifest.changes.clear();
        manifest.fields.clear();
        sources.clear();
        return Outcome::Failure(why);
    }
    // Entry names come from the final positions, so they are given only after the last change is
    // added: change 12 becomes "data/000012". The number is padded to six digits, not cut to them,
    // and the buffer has room for any 64-bit index.
    for (std::size_t n = 0; n < manifest.changes.size(); ++n) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "data/%06zu", n);
        manifest.changes[n].sEntry = entry;
    }
    return Outcome::Success();
}

// The manifest belongs to the caller and stays filled when the comparison succeeds but writing the
// patch fails.
Outcome MakePatch(const std::string& sOld, const std::string& sNew, const std::string& sPatch, PatchManifest& manifest) {
    std::vector<PatchSource> sources;
    if (Outcome diffed = DiffForPatch(sOld, sNew, manifest, sources); !diffed) return diffed;
    return WritePatchFile(sPatch, manifest, sources);
}

}  // namespace vantrel
