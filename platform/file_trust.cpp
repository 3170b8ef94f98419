/*
 * Judges a file by the owner and mode bits of what its path resolves to and of the folder directly
 * holding that, and completes relative paths.
 */
#include "platform/file_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/directories.h"

namespace QZ_OS_Specific {

namespace {
bool Untrusted(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return true;
    return info.st_uid != geteuid() && info.st_uid != 0;
}
}  // namespace

bool ChangeableByOthers(const std::string& path) {
    // Given null, realpath allocates its result with malloc, hence the free deleter. Resolving
    // first makes the folder below that of a link's target, not of the link.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return false;
    const std::string file = resolved.get();
    const std::string folder = file.substr(0, file.find_last_of('/'));
    // For "/x" nothing precedes the last slash, which means the root.
    return Untrusted(file) || Untrusted(folder.empty() ? "/" : folder);
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    return GetCurrentDir() + "/" + path;
}

}  // namespace QZ_OS_Specific
