#pragma once
// The image attributes dialog without widgets: name, type, display LUT, connectivity (integer
// images), channel count, reduce factor and print scale of the image one window shows, with its
// history, and what Ok sends.

#include <string>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/dialogs/options_model.h"
#include "frontend/core/image/image_window_model.h"

namespace Korvane {

class ImageAttributesModel {
public:
    // `options`: the options dialog's model, whose default-LUT lists the LUT box copies.
    ImageAttributesModel(const TInitFile& ini, const OptionsModel& options);

    // Fills the controls inside a busy bracket; a server error is shown and stops the filling.
    void ShowFor(ImageWindowModel& window);
    ImageWindowModel* Window() const { return window_; }

    // "no spaces allowed in image name" while the name holds a blank; the text stays.
    void NameChanged();
    // Leaving the channel field: "mcsetnrchans" and a redisplay, changed or not.
    void ChannelsExit();
    // The print scale, kept within its limits, goes to the window at once.
    void ScaleChanged(int value);
    // Connectivity, LUT and reduce factor, name, in this order. Errors of the requests rise to
    // the caller (the dialog then stays open).
    void Ok();
    void Cancel() { history.clear(); }

    EditModel name;
    std::string type;
    std::string sizeText;
    ComboBoxModel lut;
    bool lutEnabled = false;
    ComboBoxModel connected;
    bool connectedEnabled = false;
    std::string channels;
    SpinEditModel reduce;
    SpinEditModel scale{0, 0, 30000};
    std::vector<std::string> history;

private:
    void Fill(ImageWindowModel& window);

    const TInitFile& ini_;
    const OptionsModel& options_;
    ImageWindowModel* window_ = nullptr;
    std::string shownConnectivity_;
};

// The option key whose LUT list the box shows for a type word, or "" to keep the list.
std::string LutListKey(const std::string& imageType);
// The eight types whose LUT change alone redisplays.
bool IsLutImageType(const std::string& imageType);

}  // namespace Korvane
