/*
 * Turns settings from the initialisation file into start-up and shut-down decisions, and carries
 * out the first connection to the server. ConnectAtStartup drives a StartupLink, which
 * ServerStartupLink forwards to the real server interface, and returns the connection state with
 * the menu state. The remaining functions keep no state, so the caller decides when to use their
 * answers.
 */
#include "frontend/core/app/startup.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

// The range test comes before the cast, so a number that fits 64 bits but not an int gives the
// fallback instead of a wrapped value.
int IntOr(const std::string& text, int fallback) {
    const std::int64_t value = StrToIntDef(text, fallback);
    return value < INT_MIN || value > INT_MAX ? fallback : static_cast<int>(value);
}

}  // namespace

bool ServerStartupLink::TryConnect() { return link_.TryConnect(); }

bool ServerStartupLink::StartLocalServer(const std::string& commandLine) { return link_.StartLocalServer(commandLine); }

LinkSettings ReadLinkSettings(const TInitFile& ini) {
    LinkSettings settings;
    // Only the exact word "network" switches native order off; a missing key therefore leaves it
    // on.
    settings.nativeByteOrder = ini.ReadString("serveroptions", "byteorder") != "network";
    settings.portNumber = IntOr(ini.ReadString("serveroptions", "portnumber"), 1066);
    settings.timeOutSeconds = IntOr(ini.ReadString("serveroptions", "timeout"), 5);
    settings.hostName = ini.ReadString("serveroptions", "hostname");
    return settings;
}

bool SingleInstanceOnly(const TInitFile& ini) { return ini.ReadString("options", "multipleclients") == "no"; }

StartupResult ConnectAtStartup(Shell& shell, StartupLink& link, TInitFile& ini,
                               const std::function<void()>& onConnected) {
    StartupResult result;
    const std::string host = ini.ReadString("serveroptions", "hostname");
    const std::string unable = "unable to connect to server " + host;
    // The menu values stand in the order connect, disconnect, startLocal, stop. The connected flag
    // is set before the callback, so if the callback raises EServerInterface the result still
    // reports a connection, though the status line is not shown.
    auto connected = [&] {
        result.connected = true;
        result.serverMenu = {false, true, true, true};
        if (onConnected) onConnected();
        shell.ShowStatus("connected to " + host);
    };
    try {
        if (link.TryConnect()) {
            // A local server is started only after a first failed attempt, and only for the exact
            // host name "localhost" with startup set to "yes".
            connected();
        } else if (host != "localhost" || ini.ReadString("localserver", "startup") != "yes") {
            result.serverMenu = {true, false, true, false};
            shell.MessageBox(unable, "Korvane");
        } else if (!link.StartLocalServer(ini.ReadString("localserver", "exename"))) {
            result.serverMenu = {true, false, true, false};
            shell.MessageBox("unable to start local korvsys server", "Korvane");
        } else {
            bool up = false;
            // The first attempt is made at once and a pause follows each failed one, so a server
            // that never answers costs 20 x 500 ms = 10 seconds of sleeping plus the attempts
            // themselves.
            for (int attempt = 0; attempt < kStartupAttempts && !up; ++attempt) {
                up = link.TryConnect();
                if (!up) shell.Sleep(kStartupRetryMilliseconds);
            }
            if (up) {
                connected();
            } else {
                // Stop stays enabled here, unlike in the two refusals above, because the local
                // server was started even though no connection came about.
                result.serverMenu = {true, false, true, true};
                shell.MessageBox(unable, "Korvane");
            }
        }
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    ini.WriteString("camera", "defaultcamera", "none");
    return result;
}

std::string AutoStartScriptFile(const std::string& setting) {
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing; a directory is refused too.
    if (setting.empty()) return "";
    std::error_code error;
    return std::filesystem::is_regular_file(setting, error) ? setting : "";
}

std::string HelpFileName(const std::string& currentDirectory) {
    // Trailing slashes go first so that exactly one separator remains: "/home/a//" gives
    // "/home/a/korvane.hlp", and "/" gives "/korvane.hlp".
    std::string folder = currentDirectory;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "/korvane.hlp";
}

std::string MissingHelpFileMessage(const std::string& helpFile) {
    return "help file " + helpFile + " not found";
}

std::string LogModeRequest(const TInitFile& ini) {
    const int header = ini.FindSection("setlogmode");
    const int line = header + 10;
    if (header >= 0 && line < ini.LineCount() && GetNthWord(3, ini.GetLine(line)) == "LogCSV") {
        return "setlogmode LogCSV";
    }
    return "setlogmode LogNormal";
}

bool StopServerAtShutdown(const TInitFile& ini, bool connected) {
    return connected && ini.ReadString("serveroptions", "hostname") == "localhost" &&
           ini.ReadString("localserver", "shutdown") == "yes";
}

bool SaveIniAtShutdown(const TInitFile& ini) {
    // Comparing the first word alone lets further words follow "save" in the setting.
    return GetFirstWord(ini.ReadString("options", "inifile")) == "save";
}

}  // namespace Korvane
