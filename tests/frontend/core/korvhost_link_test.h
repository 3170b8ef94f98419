#pragma once
// A korvhost on a free loopback port, a link to it in native byte order and an initialisation
// file of the test's own in a fresh folder. Image names must be unique to the test: the
// server's workspace outlives connections.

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

namespace fe_test {

// One korvhost for a whole test suite, in native byte order, with a folder holding a minimal
// Korvane.ini: started by a fixture's SetUpTestSuite, stopped by its TearDownTestSuite.
class SuiteKorvhost {
public:
    // `echo`: the server's console shows every request.
    static void Start(bool echo = false) {
        char pattern[] = "/tmp/fe_suite_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        std::ofstream(folder_ + "Korvane.ini") << "[version]\nversion=V3.47\n\n";
        port_ = korv_e2e::FreeLoopbackPort();
        server_ = std::make_unique<korv_e2e::KorvhostProcess>(
            korv_e2e::KorvhostProcess::ServerArguments(port_, korv_e2e::WireOrder::Native, 30, 0, echo));
        ASSERT_TRUE(server_->WaitUntilListening());
    }
    static void Stop() {
        server_.reset();
        std::filesystem::remove_all(folder_);
    }
    static const std::string& Folder() { return folder_; }
    static std::uint16_t Port() { return port_; }
    static std::string Console() { return server_->StandardOutput(); }

private:
    static inline std::string folder_;
    static inline std::uint16_t port_ = 0;
    static inline std::unique_ptr<korv_e2e::KorvhostProcess> server_;
};

// A link to the suite's korvhost over the suite folder's initialisation file; a server error
// answer fails the test instead of throwing.
class SuiteLink {
public:
    void Connect(Korvane::Shell& shell) {
        ini_ = std::make_unique<Korvane::TInitFile>(SuiteKorvhost::Folder(), "Korvane.ini");
        link_ = std::make_unique<Korvane::TServerInterface>(shell, *ini_, "", "localhost", 30, true,
                                                             SuiteKorvhost::Port());
        ASSERT_TRUE(link_->TryConnect());
    }
    std::string Exec(const std::string& line) {
        std::string answer;
        try {
            link_->ExecCmd(line, false, answer);
        } catch (const Korvane::EServerInterface& e) {
            ADD_FAILURE() << line << ": " << e.what();
        }
        return answer;
    }
    Korvane::TServerInterface& Link() { return *link_; }
    const Korvane::TInitFile& Ini() const { return *ini_; }

private:
    std::unique_ptr<Korvane::TInitFile> ini_;
    std::unique_ptr<Korvane::TServerInterface> link_;
};

class KorvhostLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fe_link_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        std::ofstream(folder_ + "Korvane.ini") << IniText();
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
    virtual std::string IniText() const { return "[version]\nversion=V3.47\n\n"; }

    std::string Exec(const std::string& command) {
        std::string answer;
        link_->ExecCmd(command, false, answer);
        return answer;
    }
    bool ServerHolds(const std::string& name) { return Exec("isimage " + name).rfind("ok", 0) == 0; }
    // The errors shown, without the clearing of the error panel before each request.
    std::vector<std::string> Errors() const {
        std::vector<std::string> shown;
        for (const auto& text : shell_.errors) {
            if (!text.empty()) shown.push_back(text);
        }
        return shown;
    }
    // The requests sent since the log was last cleared.
    std::vector<std::string> Requests() const {
        std::vector<std::string> sent;
        for (const auto& line : shell_.log) {
            if (line.rfind(">> ", 0) == 0) sent.push_back(line.substr(3));
        }
        return sent;
    }

    RecordingShell shell_;
    std::string folder_;
    std::unique_ptr<Korvane::TInitFile> ini_;
    std::unique_ptr<korv_e2e::KorvhostProcess> server_;
    std::unique_ptr<Korvane::TServerInterface> link_;
};

}  // namespace fe_test
