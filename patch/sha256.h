// SHA-256 digests of sub-files and files, by which a patch tells the bytes it was made from and
// the bytes it makes. nettle computes them; they are shown and stored as 64 lower-case hex
// digits.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256Of(ByteView bytes);
// The digest of `length` bytes of `file` from `offset`, read in pieces of 1 MiB; false when they
// cannot be read whole.
bool Sha256OfFileBytes(BinaryFile& file, std::int64_t offset, std::int64_t length, Sha256Digest& digest);
std::string Sha256Hex(const Sha256Digest& digest);
// Reads 64 hex digits (either case); false for anything else.
bool ParseSha256Hex(const std::string& text, Sha256Digest& digest);

// Fed in pieces, for bytes that arrive a piece at a time (an entry of a patch as it inflates).
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    void Add(ByteView bytes);
    Sha256Digest Value();

private:
    struct State;
    State* m_state;
};

}  // namespace vantrel
