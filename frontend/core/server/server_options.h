#pragma once
// The server options dialog's model: the connection settings being edited and the named
// server list kept behind the `serverlist` line of section `serveroptions`, one line per
// server: name, host, port, "native" or "network", time-out.

#include <functional>
#include <string>
#include <vector>

#include "frontend/core/shell/shell.h"

namespace Korvane {

class TInitFile;
class TServerInterface;

struct ServerSettings {
    std::string hostName;
    int portNumber = 0;
    bool nativeByteOrder = true;
    int timeOut = 0;
};

class ServerOptions {
public:
    ServerOptions(TInitFile& iniFile, Shell& shell) : iniFile_(iniFile), shell_(shell) {}

    // The settings of the current link, the names of the list and the current entry's name.
    void Show(const TServerInterface& link);
    // The listed server's settings; "no server found with name <name>" when it has none.
    void Select(const std::string& name);
    // Writes the settings as the line of `name` (replacing an existing one) and lists the name.
    void Add();
    // Deletes the line of `name` and its name from the list.
    void Remove();
    // The settings written to section `serveroptions` for a new link.
    void WriteSettings();
    // Connect: `disconnect` closes the current link, `replace` frees it and makes one with the
    // edited settings; the settings it reports are written, then it connects, trying twice.
    // True when connected (the dialog closes).
    using LinkFactory = std::function<TServerInterface&(const ServerSettings&)>;
    bool Connect(const std::function<void()>& disconnect, const LinkFactory& replace);

    std::string name;  // the name box's text
    ServerSettings settings;
    std::vector<std::string> names;  // the name box's items, sorted

private:
    // Index of the `serverlist` line, or -1.
    int ListHeader() const;
    // The line of the server `name`, or -1; `end` is where the search stopped.
    int FindServerLine(const std::string& serverName, int& end) const;

    TInitFile& iniFile_;
    Shell& shell_;
};

}  // namespace Korvane
