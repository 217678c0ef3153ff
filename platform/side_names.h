// The names of the files and folders written beside a user's file, shared by both systems' sides
// of the replacing file (posix/ and windows/): their form, the random part, and how the clean-up
// recognises them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::side_names {

// What marks the names of the files and folders this toolkit makes beside a user's file: the
// program's tag and the kind, then a random part. No user picks such a name, and the clean-up
// recognises only names of exactly this form (the random part's length and letters included).
inline constexpr std::string_view kSideTag = "~afsvantrel-";
inline constexpr std::size_t kRandomLength = 12;
inline constexpr std::string_view kRandomLetters = "0123456789abcdefghijklmnopqrstuv";
// How many names are tried before giving up (another writer, or a planted file, holds each).
inline constexpr int kSideAttempts = 32;

inline constexpr std::string_view kFileKind = "part";
inline constexpr std::string_view kFolderKind = "unpack";

// Twelve letters and digits from the system's randomness.
std::string RandomPart();
// Every side name of the target `name` of this kind starts with this: "." (hidden), the
// target's name cut so that the whole fits the file system's limit for a name, the tag and the
// kind.
std::string SideStem(const std::string& name, std::string_view kind, long limit);
// True when `entry` is a side name made from `stem`: the stem and a random part of our form.
bool IsSideName(std::string_view entry, std::string_view stem);
// True when `entry` is a side file or folder name of any target.
bool IsSideNameOfAnyTarget(std::string_view entry);

}  // namespace vantrel::side_names
