/*
 * Edits the connection settings and the named server list, and makes a new link from them. The
 * list lives in the ini file as the lines after its header, up to the first empty line, and
 * `names` is a sorted copy for the dialog. Show fills both from the link and the file, Add and
 * Remove change file and copy together, and Connect stores the settings of the new link before
 * trying it.
 */
#include "frontend/core/server/server_options.h"

#include <algorithm>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {
constexpr const char* kServerOptionsSection = "serveroptions";

// A number outside the int range also gives 0: "3000000000" is not wrapped to a negative value.
int IntOr0(const std::string& word) {
    const std::int64_t value = StrToIntDef(word, 0);
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int>(value);
}
}  // namespace

int ServerOptions::ListHeader() const { return iniFile_.FindItem(kServerOptionsSection, "serverlist"); }

// Without a header `end` is -1; after a failed search it is the index just past the last entry,
// where Add inserts. With the header at 4 and entries at 5 and 6, an unknown name gives -1 and
// `end` 7.
int ServerOptions::FindServerLine(const std::string& serverName, int& end) const {
    const int header = ListHeader();
    end = header < 0 ? -1 : header + 1;
    if (header < 0) return -1;
    for (; end < iniFile_.LineCount() && !iniFile_.GetLine(end).empty(); ++end) {
        if (GetFirstWord(iniFile_.GetLine(end)) == serverName) return end;
    }
    return -1;
}

void ServerOptions::Show(const TServerInterface& link) {
    shell_.ShowError("");
    shell_.ShowStatus("");
    settings = {link.GetHostName(), link.GetPortNumber(), link.GetNativeByteOrder(), link.GetTimeOut()};
    names.clear();
    const int header = ListHeader();
    if (header >= 0) {
        for (int i = header + 1; i < iniFile_.LineCount() && !iniFile_.GetLine(i).empty(); ++i) {
            names.push_back(GetFirstWord(iniFile_.GetLine(i)));
        }
    }
    std::sort(names.begin(), names.end());
    name = iniFile_.ReadString(kServerOptionsSection, "servername");
}

void ServerOptions::Select(const std::string& selected) {
    name = selected;
    int end;
    const int line = FindServerLine(selected, end);
    std::string text = line < 0 ? "" : iniFile_.GetLine(line);
    RemoveFirstWord(text);
    // An entry holding nothing but its name counts as not found; `settings` then keeps its old
    // values, though `name` has already changed.
    if (line < 0 || text.empty()) {
        shell_.ShowError("no server found with name " + selected);
        return;
    }
    settings.hostName = RemoveFirstWord(text);
    settings.portNumber = IntOr0(RemoveFirstWord(text));
    // Any word but "network", even a missing one, means native order.
    settings.nativeByteOrder = RemoveFirstWord(text) != "network";
    settings.timeOut = IntOr0(RemoveFirstWord(text));
}

void ServerOptions::Add() {
    if (name.empty()) {
        shell_.ShowError("specify name of server");
        return;
    }
    const std::string entry = name + " " + settings.hostName + " " + std::to_string(settings.portNumber) + " " +
                              (settings.nativeByteOrder ? "native" : "network") + " " + std::to_string(settings.timeOut);
    // Without the header the search below would leave `end` at -1, which is no place to insert.
    if (ListHeader() < 0) iniFile_.WriteString(kServerOptionsSection, "serverlist", "");  // the list starts here
    int end;
    const int line = FindServerLine(name, end);
    if (line >= 0) {
        iniFile_.PutLine(line, entry);
    } else {
        iniFile_.InsertLine(end, entry);
    }
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        // Inserting at the upper bound keeps the list sorted, provided it was sorted before.
        names.insert(std::upper_bound(names.begin(), names.end(), name), name);
    }
}

void ServerOptions::Remove() {
    if (name.empty()) return;
    int end;
    const int line = FindServerLine(name, end);
    // The file's line goes first, even if the name turns out not to be in `names`; the error below
    // concerns only that copy.
    if (line >= 0) iniFile_.DeleteLine(line);
    const auto item = std::find(names.begin(), names.end(), name);
    if (item == names.end()) {
        shell_.ShowError("no server with name " + name + "in list");
        return;
    }
    names.erase(item);
    name.clear();
}

void ServerOptions::WriteSettings() {
    iniFile_.WriteString(kServerOptionsSection, "byteorder", settings.nativeByteOrder ? "native" : "network");
    iniFile_.WriteString(kServerOptionsSection, "hostname", settings.hostName);
    iniFile_.WriteString(kServerOptionsSection, "portnumber", std::to_string(settings.portNumber));
    iniFile_.WriteString(kServerOptionsSection, "timeout", std::to_string(settings.timeOut));
    iniFile_.WriteString(kServerOptionsSection, "servername", name);
}

bool ServerOptions::Connect(const std::function<void()>& disconnect, const LinkFactory& replace) {
    shell_.ShowError("");
    shell_.ShowStatus("");
    // The old link has to be closed first, because `replace` frees it.
    if (disconnect) disconnect();
    TServerInterface& link = replace(settings);
    // Read back from the new link, so the values stored are those it reports, not those typed.
    settings = {link.GetHostName(), link.GetPortNumber(), link.GetNativeByteOrder(), link.GetTimeOut()};
    WriteSettings();
    // The second attempt is made only when the first returns false; an exception from it goes
    // straight to the caller.
    return link.Connect() || link.Connect();
}

}  // namespace Korvane
