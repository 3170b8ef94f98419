#pragma once
// A korvhost on a free loopback port with a link to it, for the image window's widget tests.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/recording_shell.h"

namespace qt_image_test {

class KorvhostLink : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qt_image_XXXXXX";
        folder_ = std::string(mkdtemp(pattern)) + "/";
        std::ofstream(folder_ + "Korvane.ini")
            << "[version]\nversion=V3.47\n\n[options]\nprintscale=3 1 100\nreducefactor=1 1 64\n"
               "int16lut=Default Default Stretch Clip Binary Labelled\n\n";
        ini_ = std::make_unique<Korvane::TInitFile>(folder_, "Korvane.ini");
        const std::uint16_t port = korv_e2e::FreeLoopbackPort();
        server_ = std::make_unique<korv_e2e::KorvhostProcess>(
            korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Native, 30, 20));
        ASSERT_TRUE(server_->WaitUntilListening());
        link_ = std::make_unique<Korvane::TServerInterface>(shell_, *ini_, "", "127.0.0.1", 30, true, port);
        ASSERT_TRUE(link_->TryConnect());
    }
    void TearDown() override {
        link_.reset();
        server_.reset();
        std::filesystem::remove_all(folder_);
    }
    std::string Exec(const std::string& command) {
        std::string answer;
        link_->ExecCmd(command, false, answer);
        return answer;
    }
    bool ServerHolds(const std::string& name) { return Exec("isimage " + name).rfind("ok", 0) == 0; }
    std::vector<std::string> Errors() const {
        std::vector<std::string> shown;
        for (const auto& text : shell_.errors) {
            if (!text.empty()) shown.push_back(text);
        }
        return shown;
    }

    fe_test::RecordingShell shell_;
    std::string folder_;
    std::unique_ptr<Korvane::TInitFile> ini_;
    std::unique_ptr<korv_e2e::KorvhostProcess> server_;
    std::unique_ptr<Korvane::TServerInterface> link_;
};

}  // namespace qt_image_test
