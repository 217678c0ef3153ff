// A 64-bit hash of a run of bytes, fed in pieces of any size: the same bytes give the same value
// however they are cut. It finds damage and changes (a torn journal, a file another program
// changed), not an attacker's collisions: eight bytes at a time, multiplied and rotated, then
// mixed at the end with the length.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

class ContentHash {
public:
    void Add(ByteView bytes) {
        const std::uint8_t* p = bytes.data();
        std::size_t n = bytes.size();
        m_length += n;
        while (n > 0 && m_pending > 0) {  // finish the word an earlier piece began
            m_word[m_pending++] = *p++;
            --n;
            if (m_pending == 8) Mix(Load(m_word)), m_pending = 0;
        }
        for (; n >= 8; p += 8, n -= 8) Mix(Load(p));
        for (; n > 0; --n) m_word[m_pending++] = *p++;
    }

    std::uint64_t Value() const {
        std::uint64_t h = m_state;
        if (m_pending > 0) {
            std::uint8_t last[8] = {};
            std::memcpy(last, m_word, m_pending);
            h = Step(h, Load(last));
        }
        h ^= m_length * kMul2;
        h ^= h >> 33;
        h *= kMul1;
        h ^= h >> 29;
        h *= kMul2;
        return h ^ (h >> 32);
    }

    static std::uint64_t Of(ByteView bytes) {
        ContentHash hash;
        hash.Add(bytes);
        return hash.Value();
    }

private:
    static constexpr std::uint64_t kMul1 = 0x9E3779B185EBCA87ULL;
    static constexpr std::uint64_t kMul2 = 0xC2B2AE3D27D4EB4FULL;

    static std::uint64_t Load(const std::uint8_t* p) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    }
    static std::uint64_t Step(std::uint64_t h, std::uint64_t w) {
        h ^= w * kMul2;
        h = (h << 31) | (h >> 33);
        return h * kMul1;
    }
    void Mix(std::uint64_t w) { m_state = Step(m_state, w); }

    std::uint64_t m_state = 0x27D4EB2F165667C5ULL;
    std::uint64_t m_length = 0;
    std::uint8_t m_word[8] = {};
    std::size_t m_pending = 0;
};

// Reads `length` bytes of `file` from `offset` in pieces of 1 MiB, giving each to `each` with
// its offset in the file, so that one read serves a hash and whatever else needs the bytes;
// false when they cannot be read whole.
bool ForEachPieceOf(BinaryFile& file, std::int64_t offset, std::int64_t length,
                    const std::function<void(std::int64_t at, ByteView piece)>& each);

// The hash of `length` bytes of `file` from `offset`, read in pieces of 1 MiB; false when they
// cannot be read whole.
bool HashOfFileBytes(BinaryFile& file, std::int64_t offset, std::int64_t length, std::uint64_t& hash);

}  // namespace vantrel
