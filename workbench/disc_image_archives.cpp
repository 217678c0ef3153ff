#include "workbench/disc_image_archives.h"

#include <utility>

#include "archive/disc_image.h"
#include "platform/binary_file.h"

namespace vantrel {

void clsDiscImageArchives::Swap(Held& held) {
    std::swap(held.archives, g_Archives);
    std::swap(held.nLastArchive, g_nLastArchive);
    std::swap(held.sAfsPath, g_sAfsPath);
    std::swap(held.sInnerPath, g_sAfsInnerPath);
    std::swap(held.lOriginalSize, g_lOriginalSize);
    std::swap(held.lModifiedSize, g_lModifiedSize);
    std::swap(held.lLimit, g_lAfsLimit);
}

bool clsDiscImageArchives::Open(const std::string& sImageFile, std::string& sReason) {
    Clear();
    ResetArchiveList();
    DiscImage image;
    if (!OpenDiscImage(sImageFile, image, sReason)) return false;
    BinaryFile file(sImageFile, BinaryFile::Mode::Read);
    for (const DiscImageFile& f : image.files) {
        if (f.lSize < 8 || !HasAfsSignatureAt(file, f.lOffset)) continue;
        if (!OpenArchiveNestAt(sImageFile, f.lOffset, f.lOffset + f.lSize, f.sPath)) continue;
        Held held;
        held.sPath = f.sPath;
        Swap(held);  // the list just opened moves here; the current list is left empty
        m_archives.push_back(std::move(held));
    }
    ResetArchiveList();
    if (m_archives.empty()) {
        sReason = "The disc image " + sImageFile + " holds no AFS archive.";
        return false;
    }
    // Nothing is current yet: the empty list takes archive 0's place and archive 0 comes in.
    m_active = 0;
    Swap(m_archives[0]);
    return true;
}

void clsDiscImageArchives::Clear() {
    m_archives.clear();
    m_active = 0;
}

void clsDiscImageArchives::Activate(std::size_t n) {
    if (n >= m_archives.size() || n == m_active) return;
    Swap(m_archives[m_active]);  // the current list goes back to its place
    Swap(m_archives[n]);
    m_active = n;
}

}  // namespace vantrel
