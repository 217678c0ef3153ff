#include "archive/disc_image.h"


#include <algorithm>
#include <set>
#include <vector>

#include "archive/afs_file.h"
#include "archive/iso9660_records.h"
#include "platform/binary_file.h"
#include "platform/text_case.h"
#include "texts/system_texts.h"

namespace vantrel {

namespace {

using iso9660::kFirstDescriptor;
using iso9660::kSector;
constexpr int kRootRecordSize = 34;  // a volume descriptor's root record: its fixed part and the one-byte name
// A folder nested deeper than this is taken for a damaged structure (ISO 9660 allows 8 levels,
// Rock Ridge images go deeper, no game disc comes near it).
constexpr int kMaxFolderDepth = 64;
// The longest path kept (the longest a file system takes): deeper names would let a small image
// claim paths of many times its size.
constexpr std::size_t kMaxPath = 4096;
// A folder is read this many sectors at a time.
constexpr std::int64_t kReadSectors = 32;

// The name as the image shows it to a user: plain ISO 9660 names carry a version (";1") and
// names without an extension a trailing dot; Joliet and Rock Ridge names carry neither.
std::string DisplayName(std::string sName) {
    if (const auto semi = sName.rfind(';'); semi != std::string::npos &&
        sName.find_first_not_of("0123456789", semi + 1) == std::string::npos)
        sName.erase(semi);
    if (sName.size() > 1 && sName.back() == '.') sName.pop_back();
    return sName;
}

// One record of a folder, as far as the listing needs it.
struct Child {
    std::string sName;  // as shown
    std::uint32_t nSector = 0, nSize = 0;
    bool bFolder = false;
};

// Walks the folders from the root, each read once: the records of a folder are checked and
// gathered, then its files listed and its folders walked in the records' order. Every extent is
// kept to the image and the folders read, all together, to the image's size.
class ImageReader {
public:
    ImageReader(BinaryFile& file, DiscImage& image) : m_file(file), m_image(image), m_names(file, image.lImageSize) {}

    bool ReadFolder(std::uint32_t nSector, std::uint32_t nSize, const std::string& sPath, bool bJoliet, int nDepth,
                    std::string& sReason) {
        const std::string sShown = sPath.empty() ? std::string("/") : sPath;
        if (nDepth > kMaxFolderDepth) {
            sReason = "The image's folders nest deeper than " + std::to_string(kMaxFolderDepth) + " levels.";
            return false;
        }
        if (!InsideImage(nSector, nSize, sShown, sReason)) return false;
        // A folder whose extent was read already is a loop (or two entries for one folder).
        if (!m_visitedFolders.insert(nSector).second) {
            sReason = "The folder " + sShown + " of the image contains itself.";
            return false;
        }
        const std::int64_t lStart = std::int64_t(nSector) * kSector;
        const std::int64_t lSectors = (std::int64_t(nSize) + kSector - 1) / kSector;
        m_lFolderBytes += lSectors * kSector;
        if (nSize == 0 || lStart + lSectors * kSector > m_image.lImageSize) {
            sReason = "The folder " + sShown + " of the image cannot be read.";
            return false;
        }
        if (m_lFolderBytes > m_image.lImageSize) {
            sReason = "The image is damaged: its folders claim more than the image holds.";
            return false;
        }
        std::vector<Child> children;
        if (!ReadRecords(lStart, nSize, sShown, bJoliet, children, sReason)) return false;
        for (Child& child : children) {
            const std::string sChild = sPath + "/" + child.sName;
            if (sChild.size() > kMaxPath) {
                sReason = "The image holds a path longer than " + std::to_string(kMaxPath) + " bytes.";
                return false;
            }
            if (child.bFolder) {
                if (!ReadFolder(child.nSector, child.nSize, sChild, bJoliet, nDepth + 1, sReason)) return false;
            } else {
                if (!InsideImage(child.nSector, child.nSize, sChild, sReason)) return false;
                m_image.files.push_back({sChild, std::int64_t(child.nSector) * kSector, std::int64_t(child.nSize)});
            }
        }
        return true;
    }

private:
    // The records of the folder's `nSize` bytes at `lStart`. No record crosses a sector: each
    // lies within its sector (and the folder's extent), is long enough for its fixed part and
    // its name, and a length of 0 ends the records of a sector; a folder with a record that
    // breaks this is taken for damaged.
    bool ReadRecords(std::int64_t lStart, std::uint32_t nSize, const std::string& sShown, bool bJoliet,
                     std::vector<Child>& children, std::string& sReason) {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(nSize, kReadSectors * kSector)));
        std::string sName;
        for (std::int64_t lChunk = 0; lChunk < nSize; lChunk += kReadSectors * kSector) {
            const std::int64_t lChunkBytes = std::min<std::int64_t>(kReadSectors * kSector, nSize - lChunk);
            if (!m_file.ReadAt(lStart + lChunk, buffer.data(), lChunkBytes)) {
                sReason = "The folder " + sShown + " of the image cannot be read.";
                return false;
            }
            for (std::int64_t lSectorAt = 0; lSectorAt < lChunkBytes; lSectorAt += kSector) {
                const std::uint8_t* sector = buffer.data() + lSectorAt;
                const std::int64_t lBytes = std::min(kSector, lChunkBytes - lSectorAt);
                for (std::int64_t pos = 0; pos < lBytes && sector[pos] != 0; pos += sector[pos]) {
                    if (!iso9660::RecordFits(sector, pos, lBytes)) {
                        sReason = "The image is damaged: a record of the folder " + sShown + " runs past the end of its sector.";
                        return false;
                    }
                    const std::uint8_t* rec = sector + pos;
                    switch (m_names.Name(rec, rec[0], bJoliet, sName)) {
                    case iso9660::NameRead::Read:
                        break;
                    case iso9660::NameRead::Unreadable:
                        sReason = "The folder " + sShown + " of the image cannot be read.";
                        return false;
                    case iso9660::NameRead::ContinuationsPast:
                        sReason = "The image is damaged: its Rock Ridge continuation areas claim more than the image holds.";
                        return false;
                    }
                    if (sName.empty() || sName == "." || sName == "..") continue;
                    // Sector and length as the little-endian halves of their fields give them.
                    children.push_back({DisplayName(std::move(sName)), iso9660::Le32(rec + iso9660::kRecordExtent),
                                        iso9660::Le32(rec + iso9660::kRecordLength),
                                        (rec[iso9660::kRecordFlags] & iso9660::kFlagFolder) != 0});
                    sName.clear();
                }
            }
        }
        return true;
    }

    bool InsideImage(std::uint32_t nSector, std::uint32_t nSize, const std::string& sPath, std::string& sReason) const {
        const std::int64_t lStart = std::int64_t(nSector) * kSector;
        if (lStart > m_image.lImageSize || std::int64_t(nSize) > m_image.lImageSize - lStart) {
            sReason = "The image is damaged: " + sPath + " lies past its end.";
            return false;
        }
        return true;
    }

    BinaryFile& m_file;
    DiscImage& m_image;
    iso9660::RecordNames m_names;
    std::set<std::uint32_t> m_visitedFolders;
    std::int64_t m_lFolderBytes = 0;
};

// The root folder's record of the tree the listing reads: the first Joliet volume's when there
// is one (its names are the long ones), else the primary volume's. The descriptors end at the
// terminator, at a sector that is none, or at the image's end. False when sector 16 holds no
// primary volume descriptor.
bool FindRoot(BinaryFile& file, std::uint8_t root[kRootRecordSize], bool& bJoliet) {
    std::uint8_t vd[kSector];
    if (!file.ReadAt(kFirstDescriptor * kSector, vd, kSector) || vd[0] != 1 ||
        std::string_view(reinterpret_cast<const char*>(vd + 1), 5) != "CD001")
        return false;
    std::copy_n(vd + iso9660::kDescriptorRoot, kRootRecordSize, root);
    bJoliet = false;
    for (std::int64_t lSector = kFirstDescriptor + 1; !bJoliet && file.ReadAt(lSector * kSector, vd, kSector); ++lSector) {
        if (vd[0] == 255 || std::string_view(reinterpret_cast<const char*>(vd + 1), 5) != "CD001") break;
        if (iso9660::IsJolietDescriptor(vd)) {
            std::copy_n(vd + iso9660::kDescriptorRoot, kRootRecordSize, root);
            bJoliet = true;
        }
    }
    return true;
}

}  // namespace

bool LooksLikeDiscImage(const std::string& sFile) {
    BinaryFile file(sFile, BinaryFile::Mode::Read);
    std::uint8_t id[6] = {};
    if (!file.IsOpen() || !file.ReadAt(kFirstDescriptor * kSector, id, sizeof id)) return false;
    return id[1] == 'C' && id[2] == 'D' && id[3] == '0' && id[4] == '0' && id[5] == '1';
}

bool OpensAsDiscImage(const std::string& sFile) {
    BinaryFile file(sFile, BinaryFile::Mode::Read);
    return file.IsOpen() && !HasAfsSignatureAt(file, 0) && LooksLikeDiscImage(sFile);
}

Outcome OpenDiscImage(const std::string& sImageFile, DiscImage& image) {
    image = DiscImage{};
    image.sImageFile = sImageFile;
    image.lImageSize = FileLength(sImageFile);
    if (image.lImageSize < 0) {
        image.lImageSize = 0;
        return Outcome::Failure(CannotOpenText(sImageFile));
    }
    if (!LooksLikeDiscImage(sImageFile)) return Outcome::Failure(sImageFile + " is no ISO 9660 disc image.");
    BinaryFile file(sImageFile, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return Outcome::Failure(CannotOpenText(sImageFile));
    std::uint8_t root[kRootRecordSize];
    bool bJoliet = false;
    if (!FindRoot(file, root, bJoliet))
        return Outcome::Failure("The disc image " + sImageFile + " is damaged: its volume descriptor cannot be read.");
    ImageReader reader(file, image);
    std::string sReason;
    const bool bRead = (root[iso9660::kRecordFlags] & iso9660::kFlagFolder) != 0
                           ? reader.ReadFolder(iso9660::Le32(root + iso9660::kRecordExtent),
                                               iso9660::Le32(root + iso9660::kRecordLength), "", bJoliet, 0, sReason)
                           : (sReason = "The folder / of the image cannot be read.", false);
    if (!bRead) {
        image.files.clear();
        return Outcome::Failure(std::move(sReason));
    }
    return Outcome::Success();
}

const DiscImageFile* FindDiscImageFile(const DiscImage& image, std::string_view sPath) {
    std::string sWanted(sPath);
    if (sWanted.empty() || sWanted.front() != '/') sWanted.insert(sWanted.begin(), '/');
    const auto it = std::find_if(image.files.begin(), image.files.end(),
                                 [&](const DiscImageFile& f) { return EqualsNoCase(f.sPath, sWanted); });
    return it == image.files.end() ? nullptr : &*it;
}

std::string ShownDiscImageName(std::string sStored) { return DisplayName(std::move(sStored)); }

bool SplitDiscImagePath(const std::string& sText, std::string& sImageFile, std::string& sInnerPath) {
    // A file of that very name is a plain file, whatever characters its name holds.
    if (FileExists(sText) || IsDirectory(sText)) return false;
    for (std::size_t at = sText.rfind(":/"); at != std::string::npos && at > 0; at = sText.rfind(":/", at - 1)) {
        const std::string sImage = sText.substr(0, at);
        if (FileExists(sImage)) {
            sImageFile = sImage;
            sInnerPath = sText.substr(at + 1);
            return true;
        }
        if (at == 0) break;
    }
    return false;
}

Outcome LocateFile(const std::string& sText, FileExtent& extent) {
    extent = FileExtent{};
    std::string sImageFile, sInner;
    if (!SplitDiscImagePath(sText, sImageFile, sInner)) {
        const std::int64_t lSize = FileLength(sText);
        if (lSize < 0) return Outcome::Failure(CannotOpenText(sText));
        extent.sFile = sText;
        extent.lSize = lSize;
        return Outcome::Success();
    }
    return LocateInDiscImage(sImageFile, sInner, extent);
}

Outcome LocateInDiscImage(const std::string& sImageFile, const std::string& sInnerPath, FileExtent& extent) {
    extent = FileExtent{};
    DiscImage image;
    if (Outcome opened = OpenDiscImage(sImageFile, image); !opened) return opened;
    const DiscImageFile* found = FindDiscImageFile(image, sInnerPath);
    if (!found) return Outcome::Failure("The disc image " + sImageFile + " holds no file " + sInnerPath + ".");
    extent.sFile = sImageFile;
    extent.lOffset = found->lOffset;
    extent.lSize = found->lSize;
    extent.bInImage = true;
    return Outcome::Success();
}

}  // namespace vantrel
