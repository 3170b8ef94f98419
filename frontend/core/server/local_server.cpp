/*
 * Starts the local server from a command line kept in the ini file and reports a failed start on
 * the error panel. The line is stored before the attempt and read back for it, so it is kept even
 * when the start fails. Start leaves the process in the program's folder, while StartAndConnect
 * holds a guard that returns to the earlier one.
 */
#include "frontend/core/server/local_server.h"

#include <filesystem>
#include <system_error>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

namespace {
constexpr const char* kLocalServerSection = "localserver";
constexpr const char* kKey = "exename";

// Puts the current folder back when the start is over, also when it failed or raised.
class FolderRestore {
public:
    // `error_` must stay declared before `folder_`: members are built in that order, and this call
    // writes into `error_`. If the folder cannot be read, the destructor restores nothing.
    FolderRestore() : folder_(std::filesystem::current_path(error_)) {}
    ~FolderRestore() {
        std::error_code ignored;
        if (!error_) std::filesystem::current_path(folder_, ignored);
    }
    FolderRestore(const FolderRestore&) = delete;
    FolderRestore& operator=(const FolderRestore&) = delete;

private:
    std::error_code error_;
    std::filesystem::path folder_;
};
}  // namespace

std::string LocalServer::Show() {
    shell_.ShowError("");
    shell_.ShowStatus("");
    return iniFile_.ReadString(kLocalServerSection, kKey);
}

void LocalServer::Keep(const std::string& commandLine) { iniFile_.WriteString(kLocalServerSection, kKey, commandLine); }

bool LocalServer::Start(TServerInterface& link, const std::string& commandLine, const std::string& programFolder) {
    shell_.ShowError("");
    shell_.ShowStatus("");
    std::error_code ignored;  // a missing folder leaves the current one: the start then looks on PATH
    if (!programFolder.empty()) std::filesystem::current_path(programFolder, ignored);
    Keep(commandLine);
    bool started = false;
    {
        const BusyBracket busy(shell_, false);
        started = link.StartLocalServer(iniFile_.ReadString(kLocalServerSection, kKey));
    }
    if (!started) shell_.ShowError("can NOT start local server");
    return started;
}

bool LocalServer::StartAndConnect(TServerInterface& link, const std::string& commandLine,
                                  const std::string& programFolder, const std::function<void()>& reconnect) {
    // Taken before Start changes the folder and held until return, so `reconnect` still runs in
    // the program's folder.
    const FolderRestore restore;
    if (!Start(link, commandLine, programFolder)) return false;
    if (reconnect) reconnect();
    return true;
}

}  // namespace Korvane
