/*
 * Turns one pattern into a directory to scan and a filter for its names, so wildcards work only in
 * the last path element.
 */
#include "platform/file_names.h"

#include <dirent.h>

#include <algorithm>

#include "platform/wildcard.h"

namespace QZ_OS_Specific {

int FileNamesInDir(const std::string& pattern, std::vector<std::string>& names) {
    names.clear();
    const std::size_t slash = pattern.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : pattern.substr(0, slash);
    const std::string filePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d))
            if (MatchesWildcard(filePattern, entry->d_name)) names.emplace_back(entry->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return static_cast<int>(names.size());
}

}  // namespace QZ_OS_Specific
