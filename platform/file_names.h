#pragma once
// Directory listings by wildcard pattern.

#include <string>
#include <vector>

namespace QZ_OS_Specific {

// Empties `names`, then lists the entries of the pattern's directory (the part up to the
// last "/", else the current directory) whose names match the rest (see MatchesWildcard),
// sorted by name and without directory part. Sub-directories, "." and ".." count. Returns
// the number of names; 0 for a missing directory.
int FileNamesInDir(const std::string& pattern, std::vector<std::string>& names);

}  // namespace QZ_OS_Specific
