/*
 * Reads archive bytes back and compares them with the layout expected for given spaces.
 * LayoutProblems gets the stored header from ParseWritten, then walks the slots with its own
 * running position and collects mismatches as texts. Reads go through Le32 and AllZero, which
 * check their bounds, so a file cut short shows up as wrong values or failed padding. HeaderWords
 * yields a list in the form LayoutProblems takes as copyWords.
 */
#include "testkit/afs_checker.h"

namespace vantrel::testkit {

std::uint32_t Le32(const Bytes& b, std::int64_t at) {
    if (at < 0 || static_cast<std::uint64_t>(at) + 4 > b.size()) return 0xFFFFFFFFu;
    const auto p = static_cast<std::size_t>(at);
    return b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (static_cast<std::uint32_t>(b[p + 3]) << 24);
}

bool AllZero(const Bytes& b, std::int64_t from, std::int64_t to) {
    // An empty range inside the file passes, as when 254 entries leave no header padding.
    if (from < 0 || to > static_cast<std::int64_t>(b.size()) || from > to) return false;
    for (std::int64_t i = from; i < to; ++i)
        if (b[static_cast<std::size_t>(i)] != 0) return false;
    return true;
}

WrittenArchive ParseWritten(const Bytes& file, std::int64_t base) {
    WrittenArchive a;
    a.base = base;
    a.count = Le32(file, base + 4);
    // Also catches the 0xFFFFFFFF of a file too short to hold a count. The lists stay empty while
    // count keeps its value, so compare count before indexing them.
    if (a.count > 1000000) return a;
    for (std::uint32_t i = 0; i < a.count; ++i) {
        a.starts.push_back(Le32(file, base + 8 + 8 * i));
        a.sizes.push_back(Le32(file, base + 12 + 8 * i));
    }
    a.nameOffset = Le32(file, base + 8 + 8 * a.count);
    a.nameSize = Le32(file, base + 12 + 8 * a.count);
    return a;
}

std::vector<std::string> LayoutProblems(const Bytes& file, std::int64_t base, const std::vector<std::int64_t>& spaces,
                                        const std::vector<std::uint32_t>& copyWords) {
    std::vector<std::string> p;
    const WrittenArchive a = ParseWritten(file, base);
    // "AFS" and a zero byte, read as a little-endian word.
    if (Le32(file, base) != 0x00534641u) p.push_back("no signature");
    if (a.count != spaces.size()) {
        p.push_back("count " + std::to_string(a.count));
        // The loops below index starts, sizes and spaces by count, so they cannot run on a
        // mismatch.
        return p;
    }
    const std::int64_t used = 16 + 8 * static_cast<std::int64_t>(a.count);
    const std::int64_t header = (used + 2047) / 2048 * 2048;
    const bool singleEmpty = a.count == 1 && spaces[0] == 0;
    if (!AllZero(file, base + used, base + header) && !singleEmpty) p.push_back("header padding not zero");
    // The entry's tail begins at 32, so only bytes 24 to 31 are padding here.
    if (singleEmpty && !AllZero(file, base + used, base + 32)) p.push_back("header padding not zero");
    // Relative to base, like the stored starts.
    std::int64_t at = header;
    for (std::uint32_t i = 0; i < a.count; ++i) {
        if (a.starts[i] != at) p.push_back("start " + std::to_string(i) + " is " + std::to_string(a.starts[i]));
        const std::int64_t s = spaces[i];
        // The space must be the size rounded up, with no spare block: 2048 accepts 1 to 2048, 4096
        // rejects 2000, and 0 accepts only 0.
        if (a.sizes[i] > s || a.sizes[i] < s - 2047) p.push_back("size " + std::to_string(i) + " is " + std::to_string(a.sizes[i]));
        at += s;
    }
    if (a.nameOffset != at) p.push_back("name block at " + std::to_string(a.nameOffset));
    if (a.nameSize != 48 * a.count) p.push_back("name block size " + std::to_string(a.nameSize));
    if (singleEmpty) {
        // The copy word is the last of the tail's 16 bytes: 32 + 12 = 44. A missing copyWords
        // entry makes at() throw.
        if (Le32(file, base + 44) != copyWords.at(0)) p.push_back("copy word 0");
        return p;
    }
    for (std::uint32_t k = 0; k < a.count; ++k)
        if (Le32(file, base + at + 48 * k + 44) != copyWords.at(k)) p.push_back("copy word " + std::to_string(k));
    const std::int64_t names = 48 * static_cast<std::int64_t>(a.count);
    // With 43 entries the names take 2064 bytes, so zeros must follow up to 4096; a file ending
    // earlier is reported too.
    if (!AllZero(file, base + at + names, base + at + (names + 2047) / 2048 * 2048)) p.push_back("name block padding not zero");
    return p;
}

std::vector<std::uint32_t> HeaderWords(const Bytes& file, std::int64_t base) {
    const std::uint32_t count = Le32(file, base + 4);
    std::vector<std::uint32_t> words;
    // Word 0 is the count, 1 and 2 the first entry's start and size; one word per entry covers
    // only about half the table.
    for (std::uint32_t k = 0; k < count; ++k) words.push_back(Le32(file, base + 4 + 4 * k));
    return words;
}

}  // namespace vantrel::testkit
