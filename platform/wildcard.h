#pragma once
// File-name matching with the wildcards of Windows directory searches.

#include <string>

namespace QZ_OS_Specific {

// `*` matches any run of characters. As on Windows, `?` matches one character but also
// nothing at a dot or at the end of the name ("a??.txt" finds "a.txt" and "ab.txt"); a `*`
// before a dot stops at the last dot of the name; a dot before `*` or `?`, or at the end,
// matches a dot or the end of the name ("*.*" finds every name, "*." the names without a
// dot). A pattern without `*` and `?` matches exactly itself. Case matters, as it does for
// Linux file names.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

}  // namespace QZ_OS_Specific
