// Looking through a folder: its names in sorted order, names that match a wildcard pattern, and
// names found without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vantrel {

// Every entry of `folder` ("." and ".." aside) in sorted order; none when it cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);

// True when `name` matches the wildcard `pattern` ("*", "?" and "[...]"), ignoring case.
bool MatchesPattern(const std::string& pattern, const std::string& name);

// Enumerates `folder` for names matching the wildcard `pattern` ("*.SPF", "DATA*.AFS", "*"),
// ignoring case, so "*.afs" finds "X.AFS" but not "X.afs1". `handle` 0 or less starts a new
// enumeration; the next name is returned each call, empty text when there are no more (or the
// folder does not exist). Folders that match are returned too. Names come in sorted order.
std::string FindMatchingFile(std::int64_t& handle, const std::string& folder, const std::string& pattern);
void FindEnd(std::int64_t& handle);
// Every name FindMatchingFile gives for the folder and pattern, in the same order.
std::vector<std::string> MatchingNames(const std::string& folder, const std::string& pattern);

// True when `folder` exists and holds no entry at all; false when it holds one or cannot be read.
bool FolderIsEmpty(const std::string& folder);

// Deletes every file of the folder that matches the pattern.
void DeleteFiles(const std::string& folder, const std::string& pattern);

// Finds a file in `folder` whose name equals `name` ignoring case; the full path, or empty text.
std::string FindFileNoCase(const std::string& folder, std::string_view name);

// The names of one folder, read once, for many look-ups without regard to case (a batch that
// looks up every sub-file of an archive reads the folder once, not once per sub-file).
class FolderNames {
public:
    explicit FolderNames(const std::string& folder);
    // The entry named `name`: the exact name when the folder has it, else the first (in sorted
    // order) that equals it ignoring case; empty text when none does.
    std::string Find(const std::string& name) const;

private:
    std::unordered_set<std::string> m_exact;
    std::unordered_map<std::string, std::string> m_folded;
};

}  // namespace vantrel
