// The UDF side of a disc image as an independent reader (libudf of libcdio, installed by
// scripts/install-deps.sh) lists it: every file's path, first sector, length and bytes, so a
// test can hold the UDF view of an image against its ISO 9660 view.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "testkit/disc_image_tools.h"

namespace vantrel::testkit {

// The files of the image's UDF file system sorted by path, with their bytes; empty when the
// reader cannot open it. An empty file lists sector 0.
std::vector<std::pair<ListedFile, Bytes>> ReadWithLibudf(const std::string& sImageFile);

}  // namespace vantrel::testkit
