#pragma once
// The options window's controls, kept in the [options] section of the initialisation file,
// and the requests by which the server-side settings reach korvhost: at once when one
// changes, and after a connection only those that may differ from the server's defaults.

#include <string>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/config/init_file.h"

namespace Korvane {

class TServerInterface;
class Shell;

enum class OptionKind { Combo, Spin, Edit };

struct OptionControl {
    const char* key;      // the [options] key
    OptionKind kind;
    const char* label;
    const char* request;  // the line sent on a change is this + " " + the value; "" for none
    ComboBoxModel combo;
    SpinEditModel spin;
    EditModel edit;
    bool clamped = false;  // spin edits that keep their value within the limits

    // The control's current value as sent: the selected entry, the number, the text.
    std::string Value() const;
};

class OptionsModel {
public:
    OptionsModel();

    // Fills every control from its key, in order. Loading sends nothing.
    void Load(const TInitFile& ini);
    // Done: every control written back to its key (in memory).
    void Save(TInitFile& ini) const;

    OptionControl& Control(const std::string& key);
    const OptionControl& Control(const std::string& key) const;
    const std::vector<OptionControl>& Controls() const { return controls_; }

    // The line a change of this control sends, or "" when it sends none (or while loading).
    std::string ChangeRequest(const std::string& key) const;
    // The lines sent to a newly connected server, in order.
    std::vector<std::string> ApplyToServerRequests() const;
    // Selects entry `index` of the image-creation box; returns the entry selected before.
    int SetImageCreation(int index);
    // The server log window logs unless its box reads "nolog"; the tool bar shows unless "off".
    bool ServerLogOn() const { return Control("serverlog").combo.text != "nolog"; }
    bool ToolBarVisible() const { return Control("toolbox").combo.text != "off"; }
    // The first word of a combo's line as the rest of the front end reads it.
    std::string Selected(const std::string& key) const;

private:
    std::vector<OptionControl> controls_;
    bool loading_ = false;
};

// Sends each line; a failing one is shown on the error panel and the next is sent.
void SendOptionRequests(TServerInterface& link, Shell& shell, const std::vector<std::string>& requests);

}  // namespace Korvane
