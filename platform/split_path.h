#pragma once
// A path taken apart into drive, directory, file name and extension.

#include <string>

namespace QZ_OS_Specific {

// Linux paths have no drive: `drive` is always empty. `dir` runs up to and including the last
// "/", `ext` is the last element from its last dot, `fname` what lies between. No part is
// cut short, however long.
void SplitPath(const std::string& path, std::string& drive, std::string& dir, std::string& fname,
               std::string& ext);

}  // namespace QZ_OS_Specific
