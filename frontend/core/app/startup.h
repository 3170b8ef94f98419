#pragma once
// The start and end of Korvane that need no widgets: the link settings read from the
// initialisation file, the connection at start-up with the optional local server and its
// retries, the server menu's state afterwards, and what shut-down sends and saves.

#include <functional>
#include <string>

#include "frontend/core/config/init_file.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

struct LinkSettings {
    std::string hostName;  // as read: "item not found" when missing
    int portNumber = 1066;
    int timeOutSeconds = 5;
    bool nativeByteOrder = true;
};
LinkSettings ReadLinkSettings(const TInitFile& ini);

// Only one instance may run when [options] multipleclients reads exactly "no".
bool SingleInstanceOnly(const TInitFile& ini);
constexpr const char* kSingleInstanceMessage = "Only one instance can run at the same time";

// The four items of the server menu.
struct ServerMenuState {
    bool connect = true;
    bool disconnect = false;
    bool startLocal = true;
    bool stop = true;
    bool operator==(const ServerMenuState&) const = default;
};

// What start-up needs of the link; the server link implements it, tests script it.
class StartupLink {
public:
    virtual ~StartupLink() = default;
    // One attempt; an unresolvable host raises EServerInterface.
    virtual bool TryConnect() = 0;
    virtual bool StartLocalServer(const std::string& commandLine) = 0;
};

class TServerInterface;

class ServerStartupLink : public StartupLink {
public:
    explicit ServerStartupLink(TServerInterface& link) : link_(link) {}
    bool TryConnect() override;
    bool StartLocalServer(const std::string& commandLine) override;

private:
    TServerInterface& link_;
};

struct StartupResult {
    bool connected = false;
    ServerMenuState serverMenu;
};

// Connects, or starts the local server and tries 20 times 500 ms apart; shows the outcome
// ("connected to <host>" or a message box) and, once connected, runs `onConnected` (the
// options sent to the server, the log mode). [camera] defaultcamera becomes "none".
StartupResult ConnectAtStartup(Shell& shell, StartupLink& link, TInitFile& ini,
                               const std::function<void()>& onConnected);
constexpr int kStartupAttempts = 20;
constexpr int kStartupRetryMilliseconds = 500;

// The auto-start script runs this long after start-up, when the setting names an existing
// file; otherwise nothing is armed and the result is empty.
constexpr int kAutoStartDelayMilliseconds = 2000;
std::string AutoStartScriptFile(const std::string& setting);

// The help file lives in the current directory; the message when it is not there.
std::string HelpFileName(const std::string& currentDirectory);
std::string MissingHelpFileMessage(const std::string& helpFile);

// "setlogmode LogCSV" when the third word of the line ten lines below [setlogmode] is
// "LogCSV", else "setlogmode LogNormal".
std::string LogModeRequest(const TInitFile& ini);

// Shut-down: "stop" goes to a local server only when asked for and connected.
bool StopServerAtShutdown(const TInitFile& ini, bool connected);
bool SaveIniAtShutdown(const TInitFile& ini);

}  // namespace Korvane
