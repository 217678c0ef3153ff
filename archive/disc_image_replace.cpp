#include "archive/disc_image_replace.h"

#include <algorithm>
#include <set>

#include "archive/disc_image.h"
#include "archive/iso9660_records.h"
#include "archive/udf_bridge.h"
#include "platform/binary_file.h"
#include "platform/in_place_writes.h"
#include "platform/journal.h"
#include "platform/text_case.h"

namespace vantrel {

namespace {

// The listing gives each file's extent and length but not where its directory records lie, so
// the records are found here by walking every tree (the primary and each supplementary one),
// every record checked against its sector and its folder before it is trusted.

using iso9660::Be32;
using iso9660::kFlagFolder;
using iso9660::kFlagMoreExtents;
using iso9660::kRecordExtent;
using iso9660::kRecordFlags;
using iso9660::kRecordGap;
using iso9660::kRecordLength;
using iso9660::kRecordName;
using iso9660::kRecordNameLength;
using iso9660::kRecordUnit;
using iso9660::kSector;
using iso9660::kFirstDescriptor;
using iso9660::Le32;

// Descriptors before the terminator; real images have two to four.
constexpr int kMaxDescriptors = 64;
constexpr int kMaxFolderDepth = 64;
constexpr std::uint32_t kMaxField = 0xFFFFFFFFu;
// Records of one extent and length in one tree: one, or several empty files sharing a sector.
constexpr std::size_t kMaxCandidates = 64;

// Offsets in a volume descriptor and in a directory record.
constexpr int kVolumeSpaceSize = 80;  // both byte orders, 8 bytes
constexpr int kBlockSize = 128;
constexpr int kPathTableSize = 132;
constexpr int kPathTableL = 140, kPathTableLOptional = 144, kPathTableM = 148, kPathTableMOptional = 152;
constexpr int kRootRecord = iso9660::kDescriptorRoot;
constexpr int kMinRecord = 34;

std::int64_t RoundUp(std::int64_t n) { return (n + kSector - 1) / kSector * kSector; }

// A both-byte-order field: little-endian then big-endian. One whose halves disagree is damaged.
bool ReadBoth32(const std::uint8_t* p, std::uint32_t& value) {
    value = Le32(p);
    return value == Be32(p + 4);
}

Bytes Both32(std::uint32_t v) {
    Bytes b(8);
    for (int i = 0; i < 4; ++i) b[i] = b[7 - i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
}

struct Range {
    std::int64_t lStart = 0, lLength = 0;
    std::string sWhat;
    std::uint32_t nSize = 0;  // for the file looked for: its length
    bool Overlaps(std::int64_t start, std::int64_t length) const {
        return lLength > 0 && length > 0 && lStart < start + length && start < lStart + lLength;
    }
};

struct FileRecord {
    std::int64_t lRecord = 0;  // where the record lies in the image
    std::uint32_t nSector = 0, nSize = 0;
    bool bSeveralExtents = false;
    bool bInterleavedOrExtended = false;
    std::string sPath;
};

// Walks a tree looking for the records of one file, given by its extent: it keeps those
// records, and the first other file or folder found in the sectors the file occupies. Nothing
// else is kept, so memory stays small whatever the folders hold.
class TreeWalker {
public:
    TreeWalker(BinaryFile& image, std::int64_t lImageSize, const Range& target)
        : m_image(image), m_lImageSize(lImageSize), m_target(target), m_names(image, lImageSize) {}

    std::vector<FileRecord> candidates;  // records with the file's extent and length
    std::string sInTheWay;               // what else lies in its sectors (empty when nothing)

    // Walks the tree whose root record lies at `lRootRecord`.
    bool Walk(std::int64_t lRootRecord, bool bJoliet, std::string& sReason) {
        std::uint8_t root[kMinRecord] = {};
        std::uint32_t nSector = 0, nSize = 0;
        if (!m_image.ReadAt(lRootRecord, root, sizeof root) || !ReadBoth32(root + kRecordExtent, nSector) ||
            !ReadBoth32(root + kRecordLength, nSize)) {
            sReason = "The image is damaged: a root folder record cannot be read.";
            return false;
        }
        m_bJoliet = bJoliet;
        m_visited.clear();
        return WalkFolder(nSector, nSize, "", 0, sReason);
    }

private:
    bool WalkFolder(std::uint32_t nSector, std::uint32_t nSize, const std::string& sPath, int nDepth, std::string& sReason) {
        const std::string sShown = sPath.empty() ? std::string("/") : sPath;
        const std::int64_t lStart = std::int64_t(nSector) * kSector;
        if (!RangeFits(static_cast<std::uint64_t>(m_lImageSize), lStart, nSize)) {
            sReason = "The image is damaged: the folder " + sShown + " lies past its end.";
            return false;
        }
        if (nDepth > kMaxFolderDepth) {
            sReason = "The image's folders nest deeper than " + std::to_string(kMaxFolderDepth) + " levels.";
            return false;
        }
        if (!m_visited.insert(nSector).second) {
            sReason = "The image is damaged: the folder " + sShown + " contains itself.";
            return false;
        }
        // Every folder is read once per tree; all of them together are no larger than the image.
        m_lFolderBytes += nSize;
        if (m_lFolderBytes > m_lImageSize) {
            sReason = "The image is damaged: its folders claim more than the image holds.";
            return false;
        }
        if (sInTheWay.empty() && Range{lStart, RoundUp(nSize), ""}.Overlaps(m_target.lStart, m_target.lLength))
            sInTheWay = "the folder " + sShown;
        std::uint8_t sector[kSector];
        bool bPreviousContinues = false;
        std::string sPreviousName;
        for (std::int64_t lSectorAt = 0; lSectorAt < nSize; lSectorAt += kSector) {
            const std::int64_t lInSector = std::min<std::int64_t>(kSector, nSize - lSectorAt);
            if (!m_image.ReadAt(lStart + lSectorAt, sector, lInSector)) {
                sReason = "The folder " + sShown + " of the image cannot be read.";
                return false;
            }
            for (std::int64_t at = 0; at < lInSector;) {
                const int nLength = sector[at];
                if (nLength == 0) break;  // records never cross a sector: the rest is padding
                if (nLength < kMinRecord || at + nLength > lInSector ||
                    kRecordName + sector[at + kRecordNameLength] > nLength || sector[at + kRecordNameLength] == 0) {
                    sReason = "The image is damaged: a record of the folder " + sShown + " runs past its sector.";
                    return false;
                }
                const std::uint8_t* rec = sector + at;
                std::uint32_t nChild = 0, nChildSize = 0;
                if (!ReadBoth32(rec + kRecordExtent, nChild) || !ReadBoth32(rec + kRecordLength, nChildSize)) {
                    sReason = "The image is damaged: a record of the folder " + sShown + " disagrees with itself.";
                    return false;
                }
                if (!iso9660::IsSelfOrParent(rec)) {
                    // The names the listing shows, so that a record is told apart by its path.
                    std::string sName;
                    if (const iso9660::NameRead read = m_names.Name(rec, nLength, m_bJoliet, sName); read != iso9660::NameRead::Read) {
                        sReason = read == iso9660::NameRead::Unreadable
                                      ? "The folder " + sShown + " of the image cannot be read."
                                      : "The image is damaged: its Rock Ridge continuation areas claim more than the image holds.";
                        return false;
                    }
                    sName = ShownDiscImageName(std::move(sName));
                    const std::string sChild = sPath + "/" + sName;
                    const std::uint8_t flags = rec[kRecordFlags];
                    if (flags & kFlagFolder) {
                        if (!WalkFolder(nChild, nChildSize, sChild, nDepth + 1, sReason)) return false;
                    } else {
                        FileRecord f;
                        f.lRecord = lStart + lSectorAt + at;
                        f.nSector = nChild;
                        f.nSize = nChildSize;
                        f.bSeveralExtents = (flags & kFlagMoreExtents) || (bPreviousContinues && sName == sPreviousName);
                        f.bInterleavedOrExtended = rec[1] != 0 || rec[kRecordUnit] != 0 || rec[kRecordGap] != 0;
                        f.sPath = sChild;
                        if (std::int64_t(nChild) * kSector == m_target.lStart && nChildSize == m_target.nSize) {
                            if (candidates.size() >= kMaxCandidates) {
                                sReason = sChild + " shares its extent with many files of the image.";
                                return false;
                            }
                            candidates.push_back(std::move(f));
                        } else if (sInTheWay.empty() && nChildSize > 0 &&
                                   Range{std::int64_t(nChild) * kSector, nChildSize, ""}.Overlaps(m_target.lStart, m_target.lLength)) {
                            sInTheWay = sChild;
                        }
                    }
                    bPreviousContinues = (flags & kFlagMoreExtents) != 0;
                    sPreviousName = sName;
                }
                at += nLength;
            }
        }
        return true;
    }

    BinaryFile& m_image;
    std::int64_t m_lImageSize;
    Range m_target;  // the file's extent and the sectors it occupies (lLength)
    iso9660::RecordNames m_names;
    bool m_bJoliet = false;
    std::set<std::uint32_t> m_visited;
    std::int64_t m_lFolderBytes = 0;
};

struct Descriptor {
    std::int64_t lOffset = 0;
    std::uint8_t nType = 0;
    bool bJoliet = false;
    std::uint32_t nVolumeSectors = 0;
};

// The volume descriptors from sector 16 to the terminator, and the areas they claim (their own
// sectors and the path tables). Refuses what this change could not keep consistent.
bool ReadDescriptors(BinaryFile& image, std::int64_t lImageSize, std::vector<Descriptor>& descriptors,
                     std::vector<Range>& used, std::int64_t& lBootCatalog, bool& bUdf, std::string& sReason) {
    std::uint8_t vd[kSector];
    std::int64_t lSector = kFirstDescriptor;
    for (bool bEnd = false; !bEnd; ++lSector) {
        if (lSector - kFirstDescriptor >= kMaxDescriptors || !image.ReadAt(lSector * kSector, vd, kSector) ||
            std::string_view(reinterpret_cast<const char*>(vd + 1), 5) != "CD001") {
            sReason = "The image is damaged: its volume descriptors do not end.";
            return false;
        }
        const std::uint8_t nType = vd[0];
        if (nType == 255) bEnd = true;
        if (nType == 0 && std::string_view(reinterpret_cast<const char*>(vd + 7), 23) == "EL TORITO SPECIFICATION")
            lBootCatalog = Le32(vd + 71);
        if (nType != 1 && nType != 2) continue;
        Descriptor d;
        d.lOffset = lSector * kSector;
        d.nType = nType;
        d.bJoliet = iso9660::IsJolietDescriptor(vd);
        std::uint32_t nPathTable = 0;
        if (!ReadBoth32(vd + kVolumeSpaceSize, d.nVolumeSectors) || !ReadBoth32(vd + kPathTableSize, nPathTable) ||
            (vd[kBlockSize] | (vd[kBlockSize + 1] << 8)) != kSector) {
            sReason = "The image is damaged: a volume descriptor disagrees with itself or has no 2048-byte blocks.";
            return false;
        }
        for (const std::uint32_t nTable : {Le32(vd + kPathTableL), Le32(vd + kPathTableLOptional),
                                           Be32(vd + kPathTableM), Be32(vd + kPathTableMOptional)})
            if (nTable != 0) used.push_back({std::int64_t(nTable) * kSector, RoundUp(nPathTable), "a path table"});
        descriptors.push_back(d);
    }
    used.push_back({0, lSector * kSector, "the volume descriptors"});
    if (descriptors.empty() || descriptors.front().nType != 1) {
        sReason = "The image is damaged: it has no primary volume descriptor.";
        return false;
    }
    for (const Descriptor& d : descriptors)
        if (d.nVolumeSectors != descriptors.front().nVolumeSectors) {
            sReason = "The image's volume descriptors disagree about its size.";
            return false;
        }
    // A UDF bridge announces itself right after the terminator; its file entries then change too.
    if (const std::int64_t lNsr = FindUdfBridge(image, lImageSize, lSector); lNsr >= 0) {
        bUdf = true;
        used.push_back({lSector * kSector, (lNsr + 2 - lSector) * kSector, "the UDF recognition sequence"});
    }
    return true;
}

// Sectors the boot catalog points at: the catalog itself and every boot image it loads.
std::vector<std::uint32_t> BootSectors(BinaryFile& image, std::int64_t lCatalog) {
    std::vector<std::uint32_t> sectors;
    if (lCatalog < 0) return sectors;
    sectors.push_back(static_cast<std::uint32_t>(lCatalog));
    std::uint8_t catalog[kSector];
    if (!image.ReadAt(lCatalog * kSector, catalog, kSector)) return sectors;
    for (int at = 32; at + 32 <= kSector; at += 32)
        if ((catalog[at] == 0x88 || catalog[at] == 0x00) && Le32(catalog + at + 8) != 0)
            sectors.push_back(Le32(catalog + at + 8));
    return sectors;
}

// The plan, each refusal saying why in `sReason`.
bool WorkOutReplace(const std::string& sImageFile, std::string_view sPath, std::int64_t lNewSize,
                    const DiscImageReplaceOptions& options, DiscImageReplacePlan& plan, std::string& sReason) {
    plan = DiscImageReplacePlan{};
    plan.sImageFile = sImageFile;
    plan.lNewSize = lNewSize;
    DiscImage image;
    if (const Outcome opened = OpenDiscImage(sImageFile, image); !opened) return sReason = opened.Reason(), false;
    const DiscImageFile* target = FindDiscImageFile(image, sPath);
    if (!target) {
        sReason = "The disc image " + sImageFile + " holds no file " + std::string(sPath) + ".";
        return false;
    }
    plan.sPath = target->sPath;
    plan.lOldOffset = target->lOffset;
    plan.lOldSize = target->lSize;
    plan.lOldImageSize = image.lImageSize;
    if (lNewSize < 0 || lNewSize > kMaxField) {
        sReason = "The new file is larger than one extent of the image holds (4 GiB less one byte).";
        return false;
    }

    BinaryFile file(sImageFile, BinaryFile::Mode::Read);
    if (!file.IsOpen()) {
        sReason = "Cannot open " + sImageFile + ": " + LastFileError() + ".";
        return false;
    }
    std::vector<Descriptor> descriptors;
    std::vector<Range> used;
    std::int64_t lBootCatalog = -1;
    bool bUdf = false;
    if (!ReadDescriptors(file, image.lImageSize, descriptors, used, lBootCatalog, bUdf, sReason)) return false;
    const std::int64_t lVolumeEnd = std::int64_t(descriptors.front().nVolumeSectors) * kSector;
    if (lVolumeEnd > RoundUp(image.lImageSize)) {
        sReason = "The image is cut short: its volume is " + std::to_string(lVolumeEnd) + " bytes long.";
        return false;
    }
    if (lVolumeEnd < RoundUp(image.lImageSize)) {
        sReason = "The image holds data past the end of its volume (a further session or trailing data), "
                  "which this change cannot account for.";
        return false;
    }

    // The sectors the old file occupies must be its own: nothing else of the image lies there.
    const std::int64_t lOldSpan = std::min(RoundUp(target->lSize), image.lImageSize - target->lOffset);
    std::vector<FileRecord> mine;
    for (const Descriptor& d : descriptors) {
        TreeWalker walker(file, image.lImageSize, {target->lOffset, lOldSpan, "", static_cast<std::uint32_t>(target->lSize)});
        if (!walker.Walk(d.lOffset + kRootRecord, d.bJoliet, sReason)) return false;
        // The records of the target in this tree: those with its extent and length; several
        // only where empty files share a sector, told apart by their paths.
        std::vector<FileRecord>& found = walker.candidates;
        if (found.size() > 1) {
            const auto others = std::stable_partition(found.begin(), found.end(),
                                                      [&](const FileRecord& f) { return EqualsNoCase(f.sPath, target->sPath); });
            // Another file with these very sectors (a hard link) would lose them.
            if (others != found.end() && target->lSize > 0) {
                sReason = target->sPath + " shares its sectors with " + others->sPath + ".";
                return false;
            }
            found.erase(others, found.end());
        }
        if (found.size() > 1) {
            sReason = target->sPath + " shares its extent with another file of the image.";
            return false;
        }
        if (found.empty() && d.nType == 1) {
            sReason = "The image's own record of " + target->sPath + " cannot be found.";
            return false;
        }
        if (!walker.sInTheWay.empty()) {
            sReason = target->sPath + " shares its sectors with " + walker.sInTheWay + ".";
            return false;
        }
        for (const FileRecord& f : found)
            if (std::none_of(mine.begin(), mine.end(), [&](const FileRecord& m) { return m.lRecord == f.lRecord; }))
                mine.push_back(f);
    }
    for (const FileRecord& f : mine) {
        if (f.bSeveralExtents) {
            sReason = target->sPath + " lies in several extents of the image.";
            return false;
        }
        if (f.bInterleavedOrExtended) {
            sReason = target->sPath + " is interleaved or has extended attributes in its extent.";
            return false;
        }
    }
    plan.nRecords = static_cast<int>(mine.size());

    for (const Range& r : used)
        if (r.Overlaps(target->lOffset, lOldSpan)) {
            sReason = "The image is damaged: " + target->sPath + " overlaps " + r.sWhat + ".";
            return false;
        }
    for (const std::uint32_t nBoot : BootSectors(file, lBootCatalog))
        if (Range{std::int64_t(nBoot) * kSector, kSector, ""}.Overlaps(target->lOffset, std::max(lOldSpan, kSector))) {
            sReason = target->sPath + " holds the image's boot catalog or a boot image, which point at its sectors.";
            return false;
        }

    plan.bMoves = lNewSize > lOldSpan;
    plan.lNewOffset = plan.bMoves ? lVolumeEnd : target->lOffset;
    // A UDF bridge needs an anchor at the image's last sector: one more sector after the file.
    plan.lNewImageSize = plan.bMoves ? lVolumeEnd + RoundUp(lNewSize) + (bUdf ? kSector : 0) : image.lImageSize;
    if (plan.bMoves && (plan.lNewImageSize / kSector > kMaxField)) {
        sReason = "The image would grow past what its sector numbers can address.";
        return false;
    }
    if (plan.bMoves && plan.lNewImageSize > kSingleLayerDvdBytes && !options.bBeyondDvd) {
        sReason = "The image would grow to " + std::to_string(plan.lNewImageSize) + " bytes, past what a single-layer DVD holds (" +
                  std::to_string(kSingleLayerDvdBytes) + ").";
        return false;
    }
    for (const FileRecord& f : mine) {
        if (plan.bMoves)
            plan.patches.push_back({f.lRecord + kRecordExtent, Both32(static_cast<std::uint32_t>(plan.lNewOffset / kSector))});
        if (lNewSize != target->lSize)
            plan.patches.push_back({f.lRecord + kRecordLength, Both32(static_cast<std::uint32_t>(lNewSize))});
    }
    if (plan.bMoves)
        for (const Descriptor& d : descriptors)
            plan.patches.push_back({d.lOffset + kVolumeSpaceSize, Both32(static_cast<std::uint32_t>(plan.lNewImageSize / kSector))});
    plan.lClearOffset = plan.bMoves ? target->lOffset : target->lOffset + lNewSize;
    plan.lClearLength = plan.bMoves ? lOldSpan : lOldSpan - lNewSize;
    if (bUdf) {
        std::vector<DiscImagePatch> udf;
        const UdfBridgeTarget t{target->sPath, target->lOffset, target->lSize, lOldSpan, plan.lNewOffset,
                                lNewSize, plan.bMoves, plan.lNewImageSize};
        if (const Outcome planned = PlanUdfBridgeChange(file, image.lImageSize, t, udf); !planned)
            return sReason = planned.Reason(), false;
        plan.nUdfEntries = 1;
        plan.patches.insert(plan.patches.end(), udf.begin(), udf.end());
    }
    // A field the change writes must not lie inside another file's bytes (a damaged image whose
    // file overlaps a folder or a descriptor): that file would change with it.
    for (const DiscImagePatch& p : plan.patches)
        for (const DiscImageFile& other : image.files) {
            if (&other == target || other.lSize <= 0 || other.lOffset == target->lOffset) continue;
            const std::int64_t length = static_cast<std::int64_t>(p.bytes.size());
            if (p.lOffset < other.lOffset + other.lSize && other.lOffset < p.lOffset + length) {
                sReason = "The image is damaged: the file " + other.sPath + " overlaps the records this change writes.";
                return false;
            }
        }
    return true;
}

}  // namespace

Outcome PlanDiscImageReplace(const std::string& sImageFile, std::string_view sPath, std::int64_t lNewSize,
                             const DiscImageReplaceOptions& options, DiscImageReplacePlan& plan) {
    if (std::string sReason; !WorkOutReplace(sImageFile, sPath, lNewSize, options, plan, sReason))
        return Outcome::Failure(std::move(sReason));
    return Outcome::Success();
}

Outcome ApplyDiscImageReplace(const DiscImageReplacePlan& plan, const std::string& sNewFile, ChangeGroup* pGroup) {
    BinaryFile image(plan.sImageFile, BinaryFile::Mode::Write);
    BinaryFile source(sNewFile, BinaryFile::Mode::Read);
    if (!image.IsOpen() || !source.IsOpen())
        return Outcome::Failure("Cannot open " + (image.IsOpen() ? sNewFile : plan.sImageFile) + ": " + LastFileError() + ".");
    if (image.Length() != plan.lOldImageSize || source.Length() != plan.lNewSize)
        return Outcome::Failure("The disc image or the new file changed since the replacement was worked out; nothing was written.");
    // One change through the rollback journal: a kill or a failed write at any point leaves the
    // image as it was once it is opened again (the journal puts back the old bytes and cuts off
    // what was written past the old end). The new file's bytes come first, then the records and
    // volume sizes that point at them, then the cleared old sectors.
    InPlaceChange change(pGroup);
    const std::size_t nImage = change.AddFile(image, plan.sImageFile);
    if (plan.bMoves) {
        change.Extend(nImage, plan.lNewImageSize);
        change.CopyFrom(nImage, plan.lNewOffset, source, 0, plan.lNewSize);
        change.Zeros(nImage, plan.lNewOffset + plan.lNewSize, plan.lNewImageSize - plan.lNewOffset - plan.lNewSize);
    } else {
        change.CopyFrom(nImage, plan.lNewOffset, source, 0, plan.lNewSize);
    }
    for (const DiscImagePatch& p : plan.patches) change.Write(nImage, p.lOffset, p.bytes);
    change.Zeros(nImage, plan.lClearOffset, plan.lClearLength);
    return change.Commit();
}

Outcome ReplaceDiscImageFile(const std::string& sImageFile, std::string_view sPath, const std::string& sNewFile,
                             const DiscImageReplaceOptions& options, DiscImageReplacePlan& plan) {
    const std::int64_t lNewSize = IsDirectory(sNewFile) ? -1 : FileLength(sNewFile);
    if (lNewSize < 0) return Outcome::Failure("Cannot open " + sNewFile + ".");
    if (IsSameFile(sNewFile, sImageFile)) return Outcome::Failure("The new file is the disc image itself.");
    // A change to the image that a kill cut short is put back before the image is read.
    if (options.pGroup == nullptr || !options.pGroup->Holds(JournalPathFor(sImageFile)))
        plan.sNotice = RecoverUnfinishedChange(sImageFile).sMessage;
    const std::string sNotice = plan.sNotice;
    Outcome done = PlanDiscImageReplace(sImageFile, sPath, lNewSize, options, plan);
    if (done) done = ApplyDiscImageReplace(plan, sNewFile, options.pGroup);
    plan.sNotice = sNotice;
    return done;
}

}  // namespace vantrel
