/*
 * Computes SHA-256 digests through nettle and converts them to and from hex text. Sha256Stream
 * holds the running state; the two helpers for bytes in memory and for a stretch of a file feed
 * such a stream and take its value.
 */
#include "patch/sha256.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <vector>

namespace vantrel {

// Defined here so that nettle's header stays out of sha256.h.
struct Sha256Stream::State {
    sha256_ctx ctx;
};

Sha256Stream::Sha256Stream() : m_state(new State) { sha256_init(&m_state->ctx); }
Sha256Stream::~Sha256Stream() { delete m_state; }

void Sha256Stream::Add(ByteView bytes) {
    if (!bytes.empty()) sha256_update(&m_state->ctx, bytes.size(), bytes.data());
}

// After this call the stream is empty: a second call without Add gives the digest of no bytes.
Sha256Digest Sha256Stream::Value() {
    Sha256Digest d{};
    sha256_digest(&m_state->ctx, d.size(), d.data());  // also starts the stream afresh
    return d;
}

Sha256Digest Sha256Of(ByteView bytes) {
    Sha256Stream s;
    s.Add(bytes);
    return s.Value();
}

bool Sha256OfFileBytes(BinaryFile& file, std::int64_t offset, std::int64_t length, Sha256Digest& digest) {
    if (offset < 0 || length < 0) return false;
    Sha256Stream s;
    // 2.5 MiB are read as 1, 1 and 0.5 MiB. A length of 0 reads nothing and gives the digest of no
    // bytes. On failure `digest` stays untouched.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(length, 1 << 20)));
    for (std::int64_t done = 0; done < length;) {
        const std::int64_t n = std::min<std::int64_t>(length - done, static_cast<std::int64_t>(buffer.size()));
        if (!file.ReadAt(offset + done, buffer.data(), n)) return false;
        s.Add(ByteView(buffer.data(), static_cast<std::size_t>(n)));
        done += n;
    }
    digest = s.Value();
    return true;
}

std::string Sha256Hex(const Sha256Digest& digest) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// "a7" becomes 10 * 16 + 7 = 167. A bad digit further on leaves the bytes before it already
// written to `digest`.
bool ParseSha256Hex(const std::string& text, Sha256Digest& digest) {
    if (text.size() != 64) return false;
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < 32; ++i) {
        const int hi = value(text[2 * i]), lo = value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        digest[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

}  // namespace vantrel
