// Test-side disc images made by either of Debian's two image writers (xorriso and genisoimage,
// installed by scripts/install-deps.sh), and the file lists that each tool's own reader gives of
// an image, so a test can compare what the toolkit wrote with what other readers see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/disc_image_builder.h"
#include "testkit/host_system.h"

namespace vantrel::testkit {

enum class ImageMaker { Xorriso, Genisoimage };

// Writes the image of everything below `sFolder` with the chosen writer; further arguments
// (such as "-udf") are passed on. False when the writer fails.
bool BuildDiscImageWith(ImageMaker maker, const std::string& sFolder, const std::string& sImageFile,
                        DiscImageOptions options, const std::vector<std::string>& extra = {});

struct ListedFile {
    std::string sPath;  // "/SUB/B.AFS", without version or a trailing dot
    std::int64_t lSector = 0;
    std::int64_t lSize = 0;
    bool operator==(const ListedFile&) const = default;
};

// The image's files as `isoinfo -l` lists them (`sNames` "" for the ISO 9660 names, "-J" or
// "-R"), and as xorriso reports their extents; sorted by path. Empty when the tool fails.
std::vector<ListedFile> ListWithIsoinfo(const std::string& sImageFile, const std::string& sNames = "");
std::vector<ListedFile> ListWithXorriso(const std::string& sImageFile);

// Sets the volume space size of every volume descriptor (both byte orders) to `nSectors`.
bool SetVolumeSectors(const std::string& sImageFile, std::uint32_t nSectors);

}  // namespace vantrel::testkit
