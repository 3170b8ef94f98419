#pragma once
// A workspace with the script commands and a private folder for script files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "commands/general/general_rows.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace korv_test {

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korv-scripts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        static constexpr QZ_Korvcore_V3::CommandSetRegistration sets[] = {
            RegisterFamilies<QZ_Korvcore_V3::ScriptCmdRows>};
        ws = MakeWorkspace(0, QZ_Korvcore_V3::EchoMode::EchoOff, false, sets);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes `content` byte for byte and returns the file's path.
    std::string WriteFile(const std::string& name, const std::string& content) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The answer without its time, or the error text after "! ".
    std::string Run(const std::string& request) {
        ConsoleCapture quiet;
        try {
            return QZ_Korvcore_V3::StripElapsedTime(ws->ExecRequest(request));
        } catch (const std::exception& e) {
            return std::string("! ") + e.what();
        }
    }

    std::filesystem::path dir;
    std::unique_ptr<QZ_Korvcore_V3::KorvsysCmdInt> ws;
};

}  // namespace korv_test
