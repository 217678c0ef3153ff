// An independent listing of a disc image's files through libiso9660 (libcdio's ISO 9660 library,
// installed by scripts/install-deps.sh), walking the folders by their paths as that library
// does: the tests compare the toolkit's own reading of the directory records with it.
#pragma once

#include <string>
#include <vector>

#include "archive/disc_image.h"
#include "platform/outcome.h"

namespace vantrel::testkit {

// Every file of the image, in its folders' order, as the library names and places it; a
// failure, saying why, where the library cannot read the image.
Outcome ListWithIsoLibrary(const std::string& sImageFile, std::vector<DiscImageFile>& files);

}  // namespace vantrel::testkit
