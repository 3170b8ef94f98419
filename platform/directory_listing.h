#pragma once
// The entries of one directory with their kind.

#include <string>
#include <vector>

namespace QZ_OS_Specific {

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;  // also for a link to a directory
};

// The entries of `dir` without "." and "..", sorted by name in byte order. False, with
// `entries` empty, when the directory cannot be opened.
bool ListDirectory(const std::string& dir, std::vector<DirectoryEntry>& entries);

}  // namespace QZ_OS_Specific
