/*
 * Cuts a path at its last slash and the rest at its last dot, so dir, fname and ext joined give
 * the input again.
 */
#include "platform/split_path.h"

namespace QZ_OS_Specific {

void SplitPath(const std::string& path, std::string& drive, std::string& dir, std::string& fname,
               std::string& ext) {
    drive.clear();
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    dir = path.substr(0, nameStart);
    const std::string last = path.substr(nameStart);
    // Searching the last element alone ignores dots in directories: "a.b/c" has no extension,
    // while ".profile" is all extension with an empty fname.
    const std::size_t dot = last.rfind('.');
    fname = last.substr(0, dot);
    ext = dot == std::string::npos ? std::string() : last.substr(dot);
}

}  // namespace QZ_OS_Specific
