/*
 * Keeps the parameter texts, slider states and interpolation choice of a lens correction in step
 * and turns them into one server command. Start fills the texts from the settings and calls
 * MaxEditExit, which parses them into numbers and slider positions; only when it returns true does
 * Apply send what Command builds. Typing changes just the texts until an exit handler parses them,
 * while Scrolled goes the other way, from slider position to text. Command reads the texts and not
 * the parsed numbers, so a change made to a number alone would never reach the server.
 */
#include "frontend/core/tools/lens_tool.h"

#include <algorithm>
#include <cmath>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/format_general.h"

namespace Korvane {

namespace {

// A finite number; EConvertError for anything else.
double FiniteNumber(const std::string& text) {
    const double value = StrToFloat(text);
    // An infinity or NaN would make the slider arithmetic in MaxEditExit meaningless, so it takes
    // the same exception path as text that does not parse.
    if (!std::isfinite(value)) throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

}  // namespace

LensTool::LensTool(ToolDesktop& desktop, LensKind kind) : desktop_(desktop), kind_(kind) {
    const auto parameter = [](const char* caption, const char* valueKey, const char* maxKey) {
        LensParameter p;
        p.caption = caption;
        p.valueKey = valueKey;
        p.maxKey = maxKey;
        return p;
    };
    // The order of this list is the order of the values in the command, and also the index that
    // Scrolled and the edit methods take.
    if (kind_ == LensKind::FishEye) {
        parameters_ = {parameter("Omega", "omega", "omegamax"), parameter("Scale", "scale", "scalemax")};
    } else {
        parameters_ = {parameter("Kappa1", "k1val", "k1max"), parameter("Kappa2", "k2val", "k2max"),
                       parameter("Kappa3", "k3val", "k3max")};
    }
}

const char* LensTool::Caption() const {
    return kind_ == LensKind::FishEye ? "Fish eye tool" : "Optical correction tool";
}

const char* LensTool::Section() const { return kind_ == LensKind::FishEye ? "fisheyetool" : "opticalcortool"; }

void LensTool::Start(const ImageWindowModel& window) {
    source_ = window.GetImageName();
    dest_ = desktop_.NewImageName(source_);
    const TInitFile& ini = desktop_.Ini();
    helpContext_ = static_cast<int>(StrToIntDef(ini.ReadString(Section(), "help"), 0));
    ini.ReadComboBox(interpolation_, Section(), "interpolation");
    for (auto& p : parameters_) {
        p.valueText = ini.ReadString(Section(), p.valueKey);
        p.maxText = ini.ReadString(Section(), p.maxKey);
    }
    if (MaxEditExit()) Apply();
}

bool LensTool::MaxEditExit() {
    // A value that is no number leaves every slider as it was.
    std::vector<double> values;
    for (const auto& p : parameters_) values.push_back(FiniteNumber(p.valueText));
    bool usable = true;
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        LensParameter& p = parameters_[i];
        const double value = values[i];
        double maximum = 0;
        try {
            maximum = FiniteNumber(p.maxText);
        } catch (const EConvertError&) {
            // Zero sends an unreadable maximum down the same path as a zero or negative one.
            maximum = 0;
        }
        p.value = value;
        if (!(maximum > 0)) {
            // No slider can be set from it: the parameter waits for a usable maximum.
            p.sliderEnabled = false;
            desktop_.GetShell().ShowError(p.caption + " maximum must be a number above 0");
            // The loop goes on after a bad maximum, so the other sliders are still updated and
            // each bad one gets its own message.
            usable = false;
            continue;
        }
        p.sliderEnabled = true;
        p.maximum = maximum;
        p.step = maximum / kSliderSteps;
        // A value of 0.2 with a maximum of 0.5 gives position 400; 0.7 gives 1400 and is held at
        // 1000, and a negative value at 0. The clamp comes before the cast because a double
        // outside the int range has no defined conversion. Only the position is clamped, not the
        // value.
        const double position = std::nearbyint(kSliderSteps * value / maximum);
        p.position = static_cast<int>(std::clamp(position, 0.0, static_cast<double>(kSliderSteps)));
    }
    return usable;
}

void LensTool::ValueEditExit() {
    if (MaxEditExit()) Apply();
}

void LensTool::Scrolled(int parameter, int position) {
    if (parameter < 0 || static_cast<std::size_t>(parameter) >= parameters_.size()) return;
    LensParameter& p = parameters_[static_cast<std::size_t>(parameter)];
    if (!p.sliderEnabled) return;
    p.position = std::clamp(position, 0, kSliderSteps);
    // The step dates from the last MaxEditExit: with a maximum of 2 it is 0.002, so position 250
    // gives 0.5. The text must follow, since it is what Command sends.
    p.value = p.position * p.step;
    p.valueText = FormatGeneral(p.value, 15);
    Apply();
}

void LensTool::InterpolationChosen(const std::string& text) {
    const auto at = std::find(interpolation_.items.begin(), interpolation_.items.end(), text);
    // A text that is not in the list gets index -1 but is still kept, and Command sends it.
    interpolation_.itemIndex = at == interpolation_.items.end() ? -1 : static_cast<int>(at - interpolation_.items.begin());
    interpolation_.text = text;
}

std::string LensTool::Command() const {
    std::string command;
    if (kind_ == LensKind::FishEye) {
        // The window is looked up by name on each call because it may have closed since Start.
        // Apply returns before using the 0 x 0 size that a missing window gives.
        const ImageWindowModel* window = desktop_.FindImageWindow(source_);
        const std::int32_t h = window != nullptr ? window->GetImageHeight() : 0;
        const std::int32_t w = window != nullptr ? window->GetImageWidth() : 0;
        command = "FishEye " + source_ + " " + dest_ + " " + std::to_string(h) + " " + std::to_string(w);
    } else {
        command = "OpticalCorrection " + source_ + " " + dest_;
    }
    for (const auto& p : parameters_) command += " " + p.valueText;
    return command + " 0 " + interpolation_.text;
}

void LensTool::Apply() {
    // The fish-eye command carries the size of the source's window: without one there is none.
    if (kind_ == LensKind::FishEye && desktop_.FindImageWindow(source_) == nullptr) {
        desktop_.GetShell().ShowError("image " + source_ + " does not exits (anymore ?)");
        return;
    }
    std::string answer;
    // The destination name is chosen once in Start, so repeated calls name the same image and do
    // not pile up new ones.
    desktop_.Link().ExecCmd(Command(), true, answer);
    desktop_.DisplayImage(dest_, false);
}

void LensTool::DoneClicked() {
    TInitFile& ini = desktop_.Ini();
    ini.WriteComboBox(interpolation_, Section(), "interpolation");
    for (const auto& p : parameters_) {
        ini.WriteString(Section(), p.valueKey, p.valueText);
        ini.WriteString(Section(), p.maxKey, p.maxText);
    }
}

}  // namespace Korvane
