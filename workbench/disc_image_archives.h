// The AFS archives of a disc image, for the main window: every file of the image that begins
// with the archive signature, each opened at its extent (with the extent's end as its limit)
// together with its nest, as an archive list of its own. One of them is the current archive
// list at a time (the one the export, import, reserved-space and regeneration commands work
// on); switching keeps each one's state, reserved-space changes included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "workbench/archive_list.h"

namespace vantrel {

class clsDiscImageArchives {
public:
    // Lists the image's archives and loads each one's nest; archive 0 becomes the current
    // archive list. False with `sReason` set when the image is damaged or holds no archive
    // (the current archive list is then reset).
    bool Open(const std::string& sImageFile, std::string& sReason);
    // Forgets every archive; the current archive list is left as it is.
    void Clear();

    std::size_t Count() const { return m_archives.size(); }
    // The archive's path in the image ("/DATA_E.AFS").
    const std::string& PathInImage(std::size_t n) const { return m_archives[n].sPath; }
    // Makes archive n the current archive list; the one current before keeps its state here.
    void Activate(std::size_t n);
    std::size_t Active() const { return m_active; }

private:
    // One archive of the image with its archive list (while it is current, the list held here
    // is the one that was current before).
    struct Held {
        std::string sPath;
        clsArchiveList list;
    };

    std::vector<Held> m_archives;
    std::size_t m_active = 0;
};

}  // namespace vantrel
