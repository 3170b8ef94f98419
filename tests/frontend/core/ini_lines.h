/*
 * Gives a test a loaded TInitFile with contents of its choice and removes the folder when the
 * object goes.
 */
#pragma once
// An initialisation file written from lines into a temporary folder of its own and loaded.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"

namespace fe_test {

class IniLines {
public:
    explicit IniLines(const std::vector<std::string>& lines) : folder_(MakeFolder()) {
        {
            // The inner scope closes the stream, so all lines are on disk before TInitFile is
            // built on the file.
            std::ofstream file(folder_ + "Korvane.ini");
            for (const auto& line : lines) file << line << '\n';
        }
        ini_ = std::make_unique<Korvane::TInitFile>(folder_, "Korvane.ini");
    }
    ~IniLines() { std::filesystem::remove_all(folder_); }
    // A copy would share the folder, and the first destructor would remove it for both.
    IniLines(const IniLines&) = delete;
    IniLines& operator=(const IniLines&) = delete;

    Korvane::TInitFile& Ini() { return *ini_; }
    const std::string& Folder() const { return folder_; }

private:
    static std::string MakeFolder() {
        char pattern[] = "/tmp/fe_ini_lines_XXXXXX";
        return std::string(mkdtemp(pattern)) + "/";
    }
    std::string folder_;
    std::unique_ptr<Korvane::TInitFile> ini_;
};

}  // namespace fe_test
