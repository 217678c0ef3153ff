/*
 * Builds and recognises the names of files and folders put beside a target. A full name is a
 * SideStem followed by a RandomPart, and IsSideName checks it the same way: exact length, exact
 * stem, then letters from the same alphabet. A change to the form in one place must be matched in
 * the other, or leftovers are no longer recognised.
 */
#include "platform/side_names.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <random>

namespace vantrel::side_names {

std::string RandomPart() {
    unsigned char bytes[kRandomLength];
    bool got = false;
    try {
        std::random_device system;
        for (auto& b : bytes) b = static_cast<unsigned char>(system());
        got = true;
    } catch (const std::exception&) {
    }
    if (!got) {
        // No system randomness: the clock and this object's address still make the name one
        // nobody picks, and exclusive creation keeps a clash harmless.
        std::uint64_t mix = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                            (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&bytes)) << 20);
        for (auto& b : bytes) {
            mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            b = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string text(kRandomLength, '0');
    // 256 is a multiple of the 32 letters, so the remainder favours none of them.
    for (std::size_t k = 0; k < kRandomLength; ++k) text[k] = kRandomLetters[bytes[k] % kRandomLetters.size()];
    return text;
}

std::string SideStem(const std::string& name, std::string_view kind, long limit) {
    const std::string rest = std::string(kSideTag) + std::string(kind) + "-";
    // For "part" and a limit of 255, the dot takes 1 byte, the rest 17 and the random part 12,
    // leaving 225 for the name.
    const long room = limit - 1 - static_cast<long>(rest.size() + kRandomLength);
    return "." + name.substr(0, static_cast<std::size_t>(std::max<long>(room, 1))) + rest;
}

bool IsSideName(std::string_view entry, std::string_view stem) {
    if (entry.size() != stem.size() + kRandomLength || entry.substr(0, stem.size()) != stem) return false;
    return entry.substr(stem.size()).find_first_not_of(kRandomLetters) == std::string_view::npos;
}

bool IsSideNameOfAnyTarget(std::string_view entry) {
    if (entry.size() <= 1 || entry[0] != '.') return false;
    // The tag and kind stand just before the random part.
    for (const std::string_view kind : {kFileKind, kFolderKind}) {
        const std::string tail = std::string(kSideTag) + std::string(kind) + "-";
        // Strictly longer, so at least one byte of a target's name stands between the dot and the
        // tag.
        if (entry.size() > 1 + tail.size() + kRandomLength &&
            IsSideName(entry.substr(entry.size() - tail.size() - kRandomLength), tail))
            return true;
    }
    return false;
}

}  // namespace vantrel::side_names
