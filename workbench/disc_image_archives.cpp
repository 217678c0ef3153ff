/*
 * Opens the files of a disc image that carry the AFS signature as separate archive lists and
 * remembers which one is current.
 */
#include "workbench/disc_image_archives.h"

#include <utility>

#include "archive/disc_image.h"
#include "platform/binary_file.h"

namespace vantrel {

Outcome clsDiscImageArchives::Open(const std::string& sImageFile) {
    Clear();
    DiscImage image;
    if (Outcome opened = OpenDiscImage(sImageFile, image); !opened) return opened;
    BinaryFile file(sImageFile, BinaryFile::Mode::Read);
    for (const DiscImageFile& f : image.files) {
        if (f.lSize < 8 || !HasAfsSignatureAt(file, f.lOffset)) continue;
        Held held;
        held.sPath = f.sPath;
        // A file with the signature whose list does not open is left out without a message; Open
        // fails when none remains, or earlier when the image itself cannot be opened.
        if (held.list.OpenAt(sImageFile, f.lOffset, f.lOffset + f.lSize, f.sPath)) m_archives.push_back(std::move(held));
    }
    if (m_archives.empty()) return Outcome::Failure("The disc image " + sImageFile + " holds no AFS archive.");
    m_active = 0;
    return Outcome::Success();
}

void clsDiscImageArchives::Clear() {
    m_archives.clear();
    m_active = 0;
}

void clsDiscImageArchives::Activate(std::size_t n) {
    if (n < m_archives.size()) m_active = n;
}

}  // namespace vantrel
