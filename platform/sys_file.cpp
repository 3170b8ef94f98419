/*
 * Finds support files by trying the name as given, then under a data directory taken from the
 * environment or worked out from the running program's path. Nothing is cached, so a changed
 * environment counts at the next lookup.
 */
#include "platform/sys_file.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/directories.h"

namespace QZ_OS_Specific {

std::optional<std::string> GetDataDirectory() {
    if (const char* fromEnvironment = std::getenv("KORVHOST_SYSDIR"); fromEnvironment && *fromEnvironment) {
        // The size test in the loop leaves a lone "/" intact; "/opt/k//" becomes "/opt/k".
        std::string dir = fromEnvironment;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir;
    }
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute()) return std::nullopt;
    // The first parent_path drops the program's name, the second its folder.
    return (program.parent_path().parent_path() / "share" / "korvhost").string();
}

std::string FindSysFile(const std::string& name) {
    // F_OK tests existence alone, so a folder or an unreadable file counts as found.
    if (access(name.c_str(), F_OK) == 0) return name;
    const std::optional<std::string> dataDir = GetDataDirectory();
    if (!dataDir) {
        std::cout << '\n' << "[FindSysFile] can not open system directory !" << std::endl;
        return name;
    }
    const std::string path = *dataDir + "/" + name;
    if (access(path.c_str(), F_OK) != 0) {
        std::cout << "can NOT find file: " << name << '\n'
                  << "pwd=" << GetCurrentDir() << '\n'
                  << "sysdir=" << *dataDir << std::endl;
    }
    return path;
}

}  // namespace QZ_OS_Specific
