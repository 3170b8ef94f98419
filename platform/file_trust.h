#pragma once
// Whether someone other than this process's user could have put a file's contents there.

#include <string>

namespace QZ_OS_Specific {

// True when the file, or the directory that holds it, is writable by group or others, or is
// owned by a user other than this process's (effective) user or root. Links are followed to the
// file they name. A file that cannot be examined counts as not changeable: opening it fails on
// its own.
bool ChangeableByOthers(const std::string& path);

// `path` when it is absolute, else the current directory, "/" and `path`.
std::string AbsolutePath(const std::string& path);

}  // namespace QZ_OS_Specific
