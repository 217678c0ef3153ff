/*
 * Builds and edits the archives and zips that the patch suites work on. An edit opens the archive,
 * first makes room for the contents that are too large, regenerates and reopens it if needed, and
 * only then imports the bytes. The regeneration can move sub-files, so positions found before it
 * are not used after it.
 */
#include "tests/patch/support/patch_fixtures.h"

#include <zip.h>

#include "archive/afs_layout.h"
#include "archive/disc_image.h"
#include "platform/binary_file.h"
#include "testkit/afs_builder.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "workbench/regenerate.h"
#include "workbench/regenerate_in_image.h"
#include "workbench/reserved_space.h"

namespace vantrel::testkit {
namespace {

// A path that does not split into image and inner path is opened as a plain archive file.
// Otherwise the list is limited to the extent that the inner archive takes up in the image.
bool OpenEdited(const std::string& path, clsArchiveList& list) {
    std::string image, inner;
    if (!SplitDiscImagePath(path, image, inner)) return list.Open(path);
    FileExtent extent;
    return LocateInDiscImage(image, inner, extent).Ok() && list.OpenAt(image, extent.lOffset, extent.End(), inner);
}

}  // namespace

Bytes SmallNest() {
    AfsBuilder inner;
    inner.Add("in.bin", Pattern(100, 3));
    return AfsBuilder().Add("a.bin", Pattern(3000, 1)).AddArchive("SUB.AFS", inner).Add("c.bin", Pattern(10, 2)).Build();
}

bool EditArchive(const std::string& path, const std::vector<SubFileEdit>& edits) {
    clsArchiveList list;
    if (!OpenEdited(path, list)) return false;
    bool grow = false;
    for (const SubFileEdit& e : edits) {
        std::int32_t k = 0, i = 0;
        if (!FindSubFile(list, e.path, k, i)) return false;
        // Bytes that exactly fill the space still fit. The new spaces are only noted in the list
        // here, so one regeneration serves all the edits.
        if (static_cast<std::int64_t>(e.bytes.size()) > list.Archive(k).GetFileSpace(i)) {
            ChangeNewFileSpace(list, k, i, RoundUpToAfsBlock(static_cast<std::int64_t>(e.bytes.size())));
            grow = true;
        }
    }
    if (grow) {
        if (CanRegenerateIntoImage(list)) {
            if (!RegenerateIntoImage(list, {}).Ok()) return false;
        } else {
            // Written beside the original and renamed over it only when complete.
            const std::string out = path + ".grown";
            if (!RegenerateArchive(list, out).Ok() || !RenameFile(out, path)) return false;
        }
        // The list still describes the layout from before the regeneration.
        if (!OpenEdited(path, list)) return false;
    }
    for (const SubFileEdit& e : edits) {
        std::int32_t k = 0, i = 0;
        if (!FindSubFile(list, e.path, k, i) || !ImportSubFileContent(list, k, i, e.bytes, {}) || !RebuildNameBlockInNest(list, k))
            return false;
    }
    return true;
}

bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries, bool deflate) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr) return false;
    for (const auto& [name, data] : entries) {
        // libzip does not copy the buffer (last argument 0) and reads it in zip_close, so
        // `entries` must stay alive until then.
        zip_source_t* src = zip_source_buffer(zip, data.data(), data.size(), 0);
        const zip_int64_t at = src == nullptr ? -1 : zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (at < 0 || zip_set_file_compression(zip, static_cast<zip_uint64_t>(at), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0) {
            // Drops the archive without writing anything to disk.
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

}  // namespace vantrel::testkit
