/*
 * Keeps the option controls in step with the [options] section and turns their values into request
 * lines for the server. A fixed table defines the controls; the constructor copies it, and Load
 * and Save then walk the copies, choosing the reader or writer by kind. ChangeRequest builds the
 * line for one control, and ApplyToServerRequests gathers such lines for a new connection, leaving
 * out some by their value. SendOptionRequests passes the lines to the link one at a time.
 */
#include "frontend/core/dialogs/options_model.h"

#include <algorithm>
#include <stdexcept>

#include "frontend/core/link/server_interface.h"

namespace Korvane {

namespace {

struct ControlRow {
    const char* key;
    OptionKind kind;
    const char* label;
    const char* request;
    bool clamped;
};

// Row order is the order in which Load and Save visit the controls. A request may already hold its
// first argument: with the entry "grey" selected, rgb888lut sends "setdefaultlut RGB888Image
// grey".
constexpr ControlRow kControls[] = {
    {"imagecreation", OptionKind::Combo, "Image creation", "", false},
    {"reducefactor", OptionKind::Spin, "Reduce factor", "", true},
    {"maxheightimage", OptionKind::Edit, "Max height image", "setmaxheightdisplayimage", false},
    {"maxwidthimage", OptionKind::Edit, "Max width image", "setmaxwidthdisplayimage", false},
    {"mcDisplay", OptionKind::Combo, "MC display", "setmcdisplay", false},
    {"mcGrayMapping", OptionKind::Edit, "MC GrayMapping", "setmgrayscalemapping", false},
    {"printscale", OptionKind::Spin, "Print scale", "", true},
    {"timer", OptionKind::Combo, "Timer", "timer", false},
    {"inifile", OptionKind::Combo, "Korvix.ini", "", false},
    {"syncscripts", OptionKind::Combo, "Synchonise scripts", "", false},
    {"stayontop", OptionKind::Combo, "Stay on top", "", false},
    {"precision", OptionKind::Spin, "Precision", "setprecision", false},
    {"serverlog", OptionKind::Combo, "Server log", "", false},
    {"toolbox", OptionKind::Combo, "Tool box", "", false},
    {"auto_start", OptionKind::Edit, "Auto start script", "", false},
    {"byte8lut", OptionKind::Combo, "ByteImage", "setdefaultlut ByteImage", false},
    {"int8lut", OptionKind::Combo, "Int8Image", "setdefaultlut Int8Image", false},
    {"int16lut", OptionKind::Combo, "Int16Image", "setdefaultlut Int16Image", false},
    {"int32lut", OptionKind::Combo, "Int32Image", "setdefaultlut Int32Image", false},
    {"floatlut", OptionKind::Combo, "FloatImage", "setdefaultlut FloatImage", false},
    {"doublelut", OptionKind::Combo, "DoubleImage", "setdefaultlut DoubleImage", false},
    {"rgb888lut", OptionKind::Combo, "RGBImage", "setdefaultlut RGB888Image", false},
    {"hsv888lut", OptionKind::Combo, "HSVImage", "setdefaultlut HSV888Image", false},
    {"yuv888lut", OptionKind::Combo, "YUVImage", "setdefaultlut YUV888Image", false},
    {"complexflut", OptionKind::Combo, "ComplexFImage", "setdefaultlut ComplexFloatImage", false},
    {"complexdlut", OptionKind::Combo, "ComplexDImage", "setdefaultlut ComplexDoubleImage", false},
};

// Each name must also be a key in kControls, since ApplyToServerRequests looks it up through
// Control, which throws for an unknown key. The order here is the sending order.
constexpr const char* kLutKeys[] = {"byte8lut",  "int8lut",   "int16lut",  "int32lut",    "floatlut",   "doublelut",
                                    "rgb888lut", "hsv888lut", "yuv888lut", "complexflut", "complexdlut"};

}  // namespace

std::string OptionControl::Value() const {
    switch (kind) {
        case OptionKind::Combo:
            return combo.text;
        case OptionKind::Spin:
            return std::to_string(spin.value);
        case OptionKind::Edit:
            return edit.text;
    }
    return "";
}

OptionsModel::OptionsModel() {
    for (const auto& row : kControls) {
        // The initialisers are positional and must follow the field order of OptionControl; the
        // three empty ones are the combo, spin and edit models, of which only the one matching the
        // kind is used.
        OptionControl control{row.key, row.kind, row.label, row.request, {}, {}, {}, row.clamped};
        controls_.push_back(control);
    }
}

void OptionsModel::Load(const TInitFile& ini) {
    // While this is set ChangeRequest returns "", so filling the controls cannot produce requests.
    loading_ = true;
    for (auto& control : controls_) {
        switch (control.kind) {
            case OptionKind::Combo:
                ini.ReadComboBox(control.combo, "options", control.key);
                break;
            case OptionKind::Spin:
                ini.ReadSpinEdit(control.spin, "options", control.key);
                break;
            case OptionKind::Edit:
                ini.ReadEdit(control.edit, "options", control.key);
                break;
        }
    }
    loading_ = false;
}

void OptionsModel::Save(TInitFile& ini) const {
    for (const auto& control : controls_) {
        switch (control.kind) {
            case OptionKind::Combo:
                ini.WriteComboBox(control.combo, "options", control.key);
                break;
            case OptionKind::Spin:
                ini.WriteSpinEdit(control.spin, "options", control.key);
                break;
            case OptionKind::Edit:
                ini.WriteEdit(control.edit, "options", control.key);
                break;
        }
    }
}

OptionControl& OptionsModel::Control(const std::string& key) {
    // Casting const away is valid because this overload runs only on a non-const model.
    return const_cast<OptionControl&>(static_cast<const OptionsModel&>(*this).Control(key));
}

const OptionControl& OptionsModel::Control(const std::string& key) const {
    const auto at = std::find_if(controls_.begin(), controls_.end(),
                                 [&](const OptionControl& c) { return key == c.key; });
    // The key must match exactly, case included; an unknown one is a programming error, not a
    // missing setting.
    if (at == controls_.end()) throw std::out_of_range("no option " + key);
    return *at;
}

std::string OptionsModel::ChangeRequest(const std::string& key) const {
    const auto& control = Control(key);
    if (loading_ || *control.request == '\0') return "";
    return std::string(control.request) + " " + control.Value();
}

std::vector<std::string> OptionsModel::ApplyToServerRequests() const {
    std::vector<std::string> requests;
    for (const char* key : {"maxheightimage", "maxwidthimage", "mcDisplay", "mcGrayMapping"}) {
        requests.push_back(ChangeRequest(key));
    }
    // Only the first timer entry is sent; any other selection adds no line.
    if (Control("timer").combo.itemIndex == 0) requests.push_back(ChangeRequest("timer"));
    // A precision of 6 is left out, while 8 adds "setprecision 8".
    if (Control("precision").spin.value != 6) requests.push_back(ChangeRequest("precision"));
    for (const char* key : kLutKeys) {
        // Entry 0 and an index of -1 both add no line for that image type.
        if (Control(key).combo.itemIndex > 0) requests.push_back(ChangeRequest(key));
    }
    return requests;
}

// An index outside the list, such as -1, leaves the selection alone, and the current index is
// still returned, so a caller can pass the result back later to restore the entry.
int OptionsModel::SetImageCreation(int index) {
    auto& combo = Control("imagecreation").combo;
    const int previous = combo.itemIndex;
    if (index >= 0 && index < static_cast<int>(combo.items.size())) {
        // Index and text have to change together: Value and Save work on the combo as a whole, and
        // Value reads only the text.
        combo.itemIndex = index;
        combo.text = combo.items[static_cast<std::size_t>(index)];
    }
    return previous;
}

std::string OptionsModel::Selected(const std::string& key) const { return Control(key).Value(); }

void SendOptionRequests(TServerInterface& link, Shell& shell, const std::vector<std::string>& requests) {
    for (const auto& request : requests) {
        // The try block sits inside the loop so that one failing request does not stop those after
        // it. Only EServerInterface is handled; other exceptions leave the function and end the
        // sending.
        try {
            std::string answer;
            link.ExecCmd(request, true, answer);
        } catch (const EServerInterface& e) {
            shell.ShowError(e.what());
        }
    }
}

}  // namespace Korvane
