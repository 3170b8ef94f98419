/*
 * Reads a directory in one pass, settling each entry's kind while the stream is open, then sorts,
 * so the order does not depend on the file system.
 */
#include "platform/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace QZ_OS_Specific {

namespace {
bool IsDirectory(const std::string& dir, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    // A link's type says nothing about its target, and some file systems report DT_UNKNOWN, so
    // these two alone cost a stat, which follows links. A dangling link fails it and counts as no
    // directory.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat info {};
    return stat((dir + "/" + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

bool ListDirectory(const std::string& dir, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    DIR* stream = opendir(dir.c_str());
    if (stream == nullptr) return false;
    while (const dirent* entry = readdir(stream)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back({name, IsDirectory(dir, *entry)});
    }
    closedir(stream);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

}  // namespace QZ_OS_Specific
