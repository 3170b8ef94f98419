/*
 * Gives window tests a running server to work against. Constructing a LiveServer writes an ini
 * file, starts a korvhost on a free port and connects a link to it; Exec then sends commands over
 * that link. What the link reports goes to the recording shell, from which TakeRequests picks the
 * sent commands. A test has to look at `connected` before it relies on Exec, because the
 * constructor does not throw when the server fails to listen.
 */
#pragma once
// A real korvhost on a free loopback port, a link to it, an initialisation file in a folder of
// its own, and a recording of the windows the core asked to open.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/windows/window_opener.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/recording_shell.h"

namespace fe_windows_test {

class RecordingOpener : public Korvane::WindowOpener {
public:
    void DisplayImage(const std::string& imageName) override { images.push_back(imageName); }
    void OpenScript(const std::string& scriptName, const std::string& text) override {
        scripts.push_back(scriptName + ": " + text);
    }
    std::vector<std::string> images, scripts;
};

class LiveServer {
public:
    explicit LiveServer(const std::string& iniText = "[version]\nversion=V3.47\n\n") {
        // mkdtemp replaces the XXXXXX in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/fe_windows_XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before TInitFile is built from it.
        std::ofstream(folder + "Korvane.ini") << iniText;
        ini = std::make_unique<Korvane::TInitFile>(folder, "Korvane.ini");
        const std::uint16_t port = korv_e2e::FreeLoopbackPort();
        server = std::make_unique<korv_e2e::KorvhostProcess>(
            korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Network, 30));
        listening = server->WaitUntilListening();
        link = std::make_unique<Korvane::TServerInterface>(shell, *ini, "", "127.0.0.1", 30, false, port);
        connected = listening && link->TryConnect();
    }
    ~LiveServer() {
        // The link goes first, while the server it talks to still runs and before the shell and
        // ini it was built with are destroyed.
        link.reset();
        server.reset();
        std::filesystem::remove_all(folder);
    }
    std::string Exec(const std::string& command) {
        std::string answer;
        link->ExecCmd(command, false, answer);
        return answer;
    }
    // The requests sent since the last call, in order.
    std::vector<std::string> TakeRequests() {
        std::vector<std::string> requests;
        for (const std::string& line : shell.log) {
            // rfind with position 0 matches only at the start of the line, so it serves as a
            // prefix test.
            if (line.rfind(">> ", 0) == 0) requests.push_back(line.substr(3));
        }
        shell.log.clear();
        return requests;
    }

    fe_test::RecordingShell shell;
    RecordingOpener opener;
    std::string folder;
    std::unique_ptr<Korvane::TInitFile> ini;
    std::unique_ptr<korv_e2e::KorvhostProcess> server;
    std::unique_ptr<Korvane::TServerInterface> link;
    bool listening = false;
    bool connected = false;
};

}  // namespace fe_windows_test
