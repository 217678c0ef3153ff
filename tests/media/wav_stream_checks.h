// The contract of a decoder that hands its WAV image over piece by piece, checked the same way
// for every such decoder: the pieces make the image the whole decode gives, none is larger
// than 256 KiB, and a sink that refuses a piece stops the decoding, which then fails.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel::testkit {

// `stream(path, offset, sink, end)` is the streaming decoder, `image` and `length` what the whole
// decode gave for the same file. Returns how many pieces the refusing sink was offered.
template <class Stream>
int ExpectStreamedAsWhole(Stream stream, const std::string& path, const Bytes& image, std::int32_t length) {
    Bytes streamed;
    std::size_t largest = 0;
    EXPECT_EQ(stream(path, 0, [&](const std::uint8_t* bytes, std::size_t count) {
                  streamed.insert(streamed.end(), bytes, bytes + count);
                  largest = std::max(largest, count);
                  return true;
              }, BinaryFile::kNoLimit), length);
    EXPECT_EQ(streamed, image);
    EXPECT_LE(largest, 256u * 1024u);
    int pieces = 0;
    EXPECT_EQ(stream(path, 0, [&](const std::uint8_t*, std::size_t) { return ++pieces < 2; }, BinaryFile::kNoLimit), 0);
    return pieces;
}

}  // namespace vantrel::testkit
