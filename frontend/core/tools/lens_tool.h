#pragma once
// The fish-eye and optical correction tools without widgets: each parameter has a value, a
// maximum and a slider of 1000 steps over 0 .. maximum; every change sends one command that
// writes the corrected source into the destination, which is then shown. The fish-eye tool
// tunes omega and scale, the optical correction tool the three kappas. They take no lock.

#include <string>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

enum class LensKind { FishEye, OpticalCorrection };

struct LensParameter {
    std::string caption;  // the group's caption, also the name in messages
    const char* valueKey = "";
    const char* maxKey = "";
    std::string valueText;
    std::string maxText;
    double value = 0;
    double maximum = 0;
    double step = 0;
    int position = 0;       // 0 .. 1000
    bool sliderEnabled = true;
};

class LensTool {
public:
    static constexpr int kSliderSteps = 1000;

    LensTool(ToolDesktop& desktop, LensKind kind);

    // New source and destination names, the settings read, and the correction applied once.
    void Start(const ImageWindowModel& window);
    // Leaving a maximum edit: every slider follows its value and maximum. False (nothing to
    // send) when a maximum is not a number above 0; a value that is not a number raises
    // EConvertError.
    bool MaxEditExit();
    // Leaving a value edit: the sliders follow, then the correction is applied.
    void ValueEditExit();
    // A slider moved: its value becomes position x step and the correction is applied.
    void Scrolled(int parameter, int position);
    // Sends the command and shows the destination.
    void Apply();
    // Writes the settings; the window then closes (or hides, for the fish-eye tool).
    void DoneClicked();

    void ValueEdited(int parameter, const std::string& text) { parameters_[static_cast<std::size_t>(parameter)].valueText = text; }
    void MaxEdited(int parameter, const std::string& text) { parameters_[static_cast<std::size_t>(parameter)].maxText = text; }
    void InterpolationChosen(const std::string& text);

    const char* Caption() const;
    const char* Section() const;
    int HelpContext() const { return helpContext_; }
    const std::string& Source() const { return source_; }
    const std::string& Dest() const { return dest_; }
    const ComboBoxModel& Interpolation() const { return interpolation_; }
    const std::vector<LensParameter>& Parameters() const { return parameters_; }
    // The command Apply sends with the present values.
    std::string Command() const;

private:
    ToolDesktop& desktop_;
    LensKind kind_;
    int helpContext_ = 0;
    std::string source_, dest_;
    ComboBoxModel interpolation_;
    std::vector<LensParameter> parameters_;
};

}  // namespace Korvane
