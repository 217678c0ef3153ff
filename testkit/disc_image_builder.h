// Test-side disc images: a folder of files made into an ISO 9660 image by Debian's xorriso or
// genisoimage (installed by scripts/install-deps.sh), with or without Joliet and Rock Ridge
// names, and the byte patches that make a damaged image of a valid one.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel::testkit {

struct DiscImageOptions {
    bool bJoliet = false;
    bool bRockRidge = false;
    // Made by genisoimage, which writes only the extensions asked for: xorriso adds Rock Ridge
    // records even when not asked, so only this makes an image of plain ISO 9660 names
    // ("README.;1" for a file without an extension).
    bool bGenisoimage = false;
};

// Writes the image of everything below `sFolder` to `sImageFile`. False when the tool fails.
bool BuildDiscImage(const std::string& sFolder, const std::string& sImageFile, DiscImageOptions options = {});

// The sector of the folder record named `sName` (as stored, "SUB") in the root folder of the
// primary volume, and a patch that points that record at another sector: the root's own
// sector makes a folder that contains itself. -1 / false when there is no such record.
std::int64_t RootSector(const std::string& sImageFile);
bool PointRootEntryAt(const std::string& sImageFile, const std::string& sName, std::uint32_t nSector);
// Lengthens the last record of the root folder's first sector so that it runs one byte past the
// sector (the root needs enough entries to fill most of it). False when it cannot.
bool StretchRootRecordPastItsSector(const std::string& sImageFile);

}  // namespace vantrel::testkit
