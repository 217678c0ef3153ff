// Test-side writer of synthetic AFS archives: nested archives, odd names and dates, chosen
// reserved spaces. No game file is needed; damaged variants are made by changing the bytes of
// a valid build (see Patch helpers).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"
// Most users of the builder write what it builds into a test folder.
#include "testkit/temp_folder.h"

namespace vantrel::testkit {

struct AfsDate {
    std::int16_t year = 2003, month = 11, day = 9, hour = 6, minute = 51, second = 12;
};

struct AfsEntry {
    std::string name;           // written as raw bytes, cut to 32
    Bytes data;
    std::uint32_t reserved = 0; // at least the data's size rounded up to 2048
    AfsDate date;
};

class AfsBuilder {
public:
    AfsBuilder& Add(std::string name, Bytes data, std::uint32_t reserved = 0, AfsDate date = {});
    AfsBuilder& AddArchive(std::string name, const AfsBuilder& nested, std::uint32_t reserved = 0);
    // Lays the archive out as this system writes it: header padded to 2048, each sub-file in
    // its reserved space, the name block with header copy words, padded to 2048. One entry of
    // size 0 with reserved 0 gives the single-empty-slot form (2048 bytes).
    Bytes Build() const;
    const std::vector<AfsEntry>& Entries() const { return m_entries; }

private:
    std::vector<AfsEntry> m_entries;
};

// A damaged nest in which entries share their archives: `depth` archives one after another,
// each of `fan` sub-files named "S.AFS" that all start at the next archive; the last one holds
// no sub-files. Expanded as a tree it would have fan^depth archives in a file of a few
// kilobytes.
Bytes SharedNestArchive(int depth, int fan);

// Bytes of `n` values counting up from `seed`, so that misplaced copies show.
Bytes Pattern(std::size_t n, std::uint8_t seed = 1);

}  // namespace vantrel::testkit
