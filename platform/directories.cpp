#include "platform/directories.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace QZ_OS_Specific {

bool ChangeDir(const std::string& dir) { return chdir(dir.c_str()) == 0; }

std::string GetCurrentDir() {
    // Linux paths may be longer than any fixed buffer: grow until the path fits.
    std::vector<char> buffer(1024);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() >= (std::size_t{1} << 20)) {
            std::perror("_getcwd failed");
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

}  // namespace QZ_OS_Specific
