/*
 * Creates, extends and reads local files, translates terminator words and lists folder entries.
 * Failures while writing end in an exception raised by one shared helper, whereas a file that
 * cannot be opened for reading or an unknown word is reported through the shell and gives an empty
 * text. Listing reports nothing: a folder that cannot be opened counts as having no matches.
 */
#include "frontend/core/util/text_files.h"

#include <dirent.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/wildcard.h"

namespace Korvane {
namespace {

[[noreturn]] void RaiseIo(const std::string& what, const std::string& fileName) {
    // errno can still be 0 after a failed stream operation, and code 0 would read as success, so
    // EIO takes its place.
    throw std::system_error(errno ? errno : EIO, std::generic_category(), what + " " + fileName);
}

}  // namespace

void CreateEmptyFile(const std::string& fileName) {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) RaiseIo("cannot create", fileName);
}

void AppendToFile(const std::string& fileName, const std::string& text) {
    std::ofstream file(fileName, std::ios::binary | std::ios::app);
    if (!file) RaiseIo("cannot open", fileName);
    file << text;
    // Output is buffered, so a failed write may surface only at the flush; the check has to come
    // after it.
    file.flush();
    if (!file) RaiseIo("cannot write", fileName);
}

std::string ReadFileToString(Shell& shell, const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        shell.ShowError("unknown file " + fileName);
        return "";
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto ctrlZ = text.find('\x1A');
    if (ctrlZ != std::string::npos) text.resize(ctrlZ);
    return text;
}

std::string TerminatorFromName(Shell& shell, const std::string& word) {
    if (word == "<space>") return " ";
    if (word == "<comma>") return ",";
    if (word == "<tab>") return "\t";
    if (word == "<cr/lf>") return "\r\n";
    if (word == "<nothing>") return "";
    shell.ShowError("unknown terminator for log file entry");
    return "";
}

int FileNamesInDir(const std::string& mask, std::string& names) {
    names.clear();
    const auto slash = mask.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : mask.substr(0, slash));
    const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!QZ_OS_Specific::MatchesWildcard(pattern, entry->d_name)) continue;
        if (count++ > 0) names += ' ';
        names += entry->d_name;
    }
    closedir(dir);
    return count;
}

}  // namespace Korvane
