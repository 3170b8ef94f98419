#pragma once
// The local server dialog's model: the command line that starts korvhost on this machine,
// kept in key `exename` of section `localserver`, and its starting from the program's folder.

#include <functional>
#include <string>

namespace Korvane {

class Shell;
class TInitFile;
class TServerInterface;

class LocalServer {
public:
    LocalServer(TInitFile& iniFile, Shell& shell) : iniFile_(iniFile), shell_(shell) {}

    // Empties the status and error panels; the command line to edit.
    std::string Show();
    // OK: the edited command line is kept.
    void Keep(const std::string& commandLine);
    // Start: from the program's folder, which stays the current folder. True when the server
    // started (the dialog closes); else "can NOT start local server" is shown.
    bool Start(TServerInterface& link, const std::string& commandLine, const std::string& programFolder);
    // Start and connect: as Start, then `reconnect` after a successful start; the current
    // folder is the one it was before, whatever happened.
    bool StartAndConnect(TServerInterface& link, const std::string& commandLine, const std::string& programFolder,
                         const std::function<void()>& reconnect);

private:
    TInitFile& iniFile_;
    Shell& shell_;
};

}  // namespace Korvane
