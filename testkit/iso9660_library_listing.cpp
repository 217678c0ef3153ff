#include "testkit/iso9660_library_listing.h"

#include <cdio/iso9660.h>
#include <cdio/logging.h>

#include <algorithm>
#include <memory>
#include <set>

#include "platform/binary_file.h"

namespace vantrel::testkit {

namespace {

constexpr std::int64_t kSectorSize = ISO_BLOCKSIZE;  // 2048
// A folder nested deeper than this is taken for a damaged structure (ISO 9660 allows 8 levels,
// Rock Ridge images go deeper, no game disc comes near it).
constexpr int kMaxFolderDepth = 64;

// The library keeps sector numbers in a signed type; on the disc they are unsigned 32-bit.
std::int64_t SectorOffset(lsn_t lsn) { return static_cast<std::int64_t>(static_cast<std::uint32_t>(lsn)) * kSectorSize; }

struct IsoCloser {
    void operator()(iso9660_t* p) const { iso9660_close(p); }
};
using IsoHandle = std::unique_ptr<iso9660_t, IsoCloser>;

struct StatFree {
    void operator()(iso9660_stat_t* p) const { iso9660_stat_free(p); }
};
using StatHandle = std::unique_ptr<iso9660_stat_t, StatFree>;

struct ListFree {
    void operator()(CdioList_t* p) const { iso9660_filelist_free(p); }
};
using ListHandle = std::unique_ptr<CdioList_t, ListFree>;

class ImageReader {
public:
    ImageReader(iso9660_t* pIso, const std::string& sImageFile, std::vector<DiscImageFile>& files)
        : m_pIso(pIso), m_sImageFile(sImageFile), m_lImageSize(FileLength(sImageFile)), m_files(files) {}

    bool ReadFolder(const std::string& sPath, int nDepth, std::string& sReason) {
        const std::string sShown = sPath.empty() ? std::string("/") : sPath;
        if (nDepth > kMaxFolderDepth) {
            sReason = "The image's folders nest deeper than " + std::to_string(kMaxFolderDepth) + " levels.";
            return false;
        }
        // The library reads a folder by looking its path up again and allocating what that
        // record claims; check that very record (two entries may share a name) before it does.
        StatHandle folder(iso9660_ifs_stat(m_pIso, sShown.c_str()));
        if (!folder || folder->type != iso9660_stat_s::_STAT_DIR) {
            sReason = "The folder " + sShown + " of the image cannot be read.";
            return false;
        }
        if (!InsideImage(*folder, sShown, sReason)) return false;
        if (!RecordsKeepToTheirSectors(*folder, sShown, sReason)) return false;
        // A folder whose extent was read already is a loop (or two entries for one folder).
        if (!m_visitedFolders.insert(folder->lsn).second) {
            sReason = "The folder " + sShown + " of the image contains itself.";
            return false;
        }
        ListHandle entries(iso9660_ifs_readdir(m_pIso, sShown.c_str()));
        if (!entries) {
            sReason = "The folder " + sShown + " of the image cannot be read.";
            return false;
        }
        for (CdioListNode_t* node = _cdio_list_begin(entries.get()); node; node = _cdio_list_node_next(node)) {
            const auto* entry = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
            const std::string sName = entry->filename;
            if (sName.empty() || sName == "." || sName == "..") continue;
            const std::string sChild = sPath + "/" + ShownDiscImageName(sName);
            if (entry->type == iso9660_stat_s::_STAT_DIR) {
                // The library finds a folder by its path; it needs the name as stored.
                const std::string sStored = sPath + "/" + sName;
                if (!ReadFolderAt(sStored, sChild, nDepth + 1, sReason)) return false;
            } else {
                if (!InsideImage(*entry, sChild, sReason)) return false;
                m_files.push_back({sChild, SectorOffset(entry->lsn),
                                         static_cast<std::int64_t>(entry->size)});
            }
        }
        return true;
    }

private:
    bool ReadFolderAt(const std::string& sStored, const std::string& sShown, int nDepth, std::string& sReason) {
        // Paths of the files below keep the names the library looks folders up by; the shown
        // names replace them once the folder has been read.
        const std::size_t nFirst = m_files.size();
        if (!ReadFolder(sStored, nDepth, sReason)) return false;
        if (sStored != sShown)
            for (std::size_t n = nFirst; n < m_files.size(); ++n)
                m_files[n].sPath.replace(0, sStored.size(), sShown);
        return true;
    }

    // A folder's records never cross a sector: each lies within its sector (and the folder's
    // extent), is long enough for its fixed part and its name, and a length of 0 ends the
    // records of a sector. The library passes over a record that breaks this, and every record
    // after it in the folder with it, so such a folder is taken for damaged instead.
    bool RecordsKeepToTheirSectors(const iso9660_stat_t& folder, const std::string& sPath, std::string& sReason) const {
        constexpr std::int64_t kFixedPart = 33;  // the record's fields before its name
        BinaryFile image(m_sImageFile, BinaryFile::Mode::Read);
        const std::int64_t lStart = SectorOffset(folder.lsn);
        const auto lSize = static_cast<std::int64_t>(folder.size);
        std::uint8_t sector[kSectorSize];
        for (std::int64_t at = 0; at < lSize; at += kSectorSize) {
            const std::int64_t lBytes = std::min(kSectorSize, lSize - at);
            if (!image.ReadAt(lStart + at, sector, lBytes)) {
                sReason = "The folder " + sPath + " of the image cannot be read.";
                return false;
            }
            for (std::int64_t pos = 0; pos < lBytes && sector[pos] != 0; pos += sector[pos]) {
                const std::int64_t lLength = sector[pos];
                const bool fits = pos + lLength <= lBytes && lLength >= kFixedPart &&
                                  (pos + kFixedPart > lBytes || kFixedPart + sector[pos + 32] <= lLength);
                if (!fits) {
                    sReason = "The image is damaged: a record of the folder " + sPath + " runs past the end of its sector.";
                    return false;
                }
            }
        }
        return true;
    }

    bool InsideImage(const iso9660_stat_t& entry, const std::string& sPath, std::string& sReason) const {
        const std::int64_t lStart = SectorOffset(entry.lsn);
        const std::int64_t lSize = static_cast<std::int64_t>(entry.size);
        if (lStart > m_lImageSize || lSize > m_lImageSize - lStart) {
            sReason = "The image is damaged: " + sPath + " lies past its end.";
            return false;
        }
        return true;
    }

    iso9660_t* m_pIso;
    std::string m_sImageFile;
    std::int64_t m_lImageSize;
    std::vector<DiscImageFile>& m_files;
    std::set<lsn_t> m_visitedFolders;
};

// The library reports what it dislikes on standard error; the reasons given here say it once,
// in the program's own words.
void QuietLibraryLog(cdio_log_level_t, const char*) {}


}  // namespace

Outcome ListWithIsoLibrary(const std::string& sImageFile, std::vector<DiscImageFile>& files) {
    files.clear();
    cdio_log_set_handler(QuietLibraryLog);
    IsoHandle iso(iso9660_open_ext(sImageFile.c_str(), ISO_EXTENSION_ALL));
    if (!iso) return Outcome::Failure("The library cannot read the volume descriptor of " + sImageFile + ".");
    ImageReader reader(iso.get(), sImageFile, files);
    if (std::string sReason; !reader.ReadFolder("", 0, sReason)) {
        files.clear();
        return Outcome::Failure(std::move(sReason));
    }
    return Outcome::Success();
}

}  // namespace vantrel::testkit
