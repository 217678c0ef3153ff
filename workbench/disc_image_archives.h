// The AFS archives of a disc image, for the main window: every file of the image that begins
// with the archive signature, each opened at its extent (with the extent's end as its limit)
// together with its nest, as an archive list of its own. One of them is current at a time (the
// one the export, import, reserved-space and regeneration commands work on); each keeps its
// state, reserved-space changes included, while another is current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/outcome.h"
#include "workbench/archive_list.h"

namespace vantrel {

class clsDiscImageArchives {
public:
    // Lists the image's archives and loads each one's nest; archive 0 becomes current. A
    // failure, saying why, when the image is damaged or holds no archive (the set is then empty).
    Outcome Open(const std::string& sImageFile);
    // Forgets every archive.
    void Clear();

    std::size_t Count() const { return m_archives.size(); }
    // The archive's path in the image ("/DATA_E.AFS").
    const std::string& PathInImage(std::size_t n) const { return m_archives[n].sPath; }
    // Makes archive n current (nothing changes for an n out of range).
    void Activate(std::size_t n);
    std::size_t Active() const { return m_active; }
    // The archive list of the current archive, or of archive n; only while Count() > 0.
    clsArchiveList& Current() { return m_archives[m_active].list; }
    const clsArchiveList& Current() const { return m_archives[m_active].list; }
    const clsArchiveList& List(std::size_t n) const { return m_archives[n].list; }

private:
    // One archive of the image with its archive list.
    struct Held {
        std::string sPath;
        clsArchiveList list;
    };

    std::vector<Held> m_archives;
    std::size_t m_active = 0;
};

}  // namespace vantrel
