#pragma once
// The threshold tool without widgets. It holds one image window (the source), fetches its
// pixels once, shows the value under the pointer with a cross-hair, turns clicked values into
// low and high limits per channel, and on Update has the server make a thresholded image shown
// in a result window it holds too. Integer images have one channel; the 8-bit colour images
// three (RGB, HSV with the choice to wrap the hue around red, YUV).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

class ThresholdTool : public LockHolder {
public:
    static constexpr const char* kSection = "thresholdtool";
    static constexpr const char* kCaption = "Threshold Tool";

    // `close` closes the tool's window, whose close handler runs Close.
    ThresholdTool(ToolDesktop& desktop, std::function<void()> close);

    // Takes the window and sets up; false (and the tool closed) when the window is held by another.
    bool Start(ImageWindowModel& window);
    void ShowPixelAt(std::int32_t x, std::int32_t y);
    // A click, or a step of a drag: the pixel's values move the limits.
    void MouseAt(std::int32_t x, std::int32_t y);
    void ResetClicked();
    void UpdateClicked();
    void AcceptClicked();
    void CancelClicked();
    // The window closes: the settings are written and both windows given back.
    void Close();

    // The user's changes of the controls.
    void LowEdited(int channel, int value) { SetLimit(channel, false, value); }
    void HighEdited(int channel, int value) { SetLimit(channel, true, value); }
    void InvertClicked(bool checked);
    void WrapRedClicked(bool checked);
    void AutoUpdateClicked(bool checked) { autoUpdate_.checked = checked; }
    void CoordinatesEdited(std::int32_t x, std::int32_t y);
    void ResultNameEdited(const std::string& text) { resultName_ = text; }
    void ResultTypeChosen(const std::string& text);

    // Runs after the image window's pointer input changed what the controls show.
    void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // LockHolder: the source window's pointer input.
    void CloseHolder() override { close_(); }
    void PressAt(std::int32_t x, std::int32_t y) override { MouseAt(x, y); }
    void HoverAt(std::int32_t x, std::int32_t y) override { ShowPixelAt(x, y); }

    // What the controls show.
    bool Starting() const { return starting_; }
    const std::string& Caption() const { return caption_; }
    int HelpContext() const { return helpContext_; }
    bool ColourImage() const { return colour_; }
    const std::string& ChannelCaption(int channel) const { return channelCaptions_[static_cast<std::size_t>(channel)]; }
    // Channels 2 and 3 and the type box are used for colour images only.
    bool ChannelEnabled(int channel) const { return channel == 0 || colour_; }
    const SpinEditModel& Low(int channel) const { return low_[static_cast<std::size_t>(channel)]; }
    const SpinEditModel& High(int channel) const { return high_[static_cast<std::size_t>(channel)]; }
    const SpinEditModel& X() const { return x_; }
    const SpinEditModel& Y() const { return y_; }
    const std::string& PixelText() const { return pixelText_; }
    const std::string& ResultName() const { return resultName_; }
    const ComboBoxModel& ResultType() const { return resultType_; }
    // Fixed from the first update on.
    bool ResultFixed() const { return resultFixed_; }
    bool Invert() const { return invert_.checked; }
    bool InvertEnabled() const { return invertEnabled_; }
    bool WrapRed() const { return wrapRed_.checked; }
    bool WrapRedEnabled() const { return wrapRedEnabled_; }
    bool AutoUpdate() const { return autoUpdate_.checked; }
    ImageWindowModel* SourceWindow() const { return source_; }
    ImageWindowModel* ResultWindow() const { return result_; }

private:
    void SetLimit(int channel, bool high, int value);
    void Widen(int channel, int v);
    void Narrow(int channel, int v);
    void UnlockAndRedisplay(ImageWindowModel* window);

    ToolDesktop& desktop_;
    std::function<void()> close_;
    std::function<void()> changed_;
    bool starting_ = true;
    bool closed_ = false;
    bool settingsRead_ = false;
    ImageWindowModel* source_ = nullptr;
    ImageWindowModel* result_ = nullptr;
    std::string sourceName_, sourceType_;
    std::int32_t height_ = 0, width_ = 0;
    std::vector<std::int32_t> pixels_;
    std::int32_t currentPixel_ = 0;
    bool colour_ = false;
    std::string caption_ = kCaption;
    int helpContext_ = 0;
    std::array<std::string, 3> channelCaptions_{"Gray value", "not used", "not used"};
    std::array<SpinEditModel, 3> low_{}, high_{};
    SpinEditModel x_, y_;
    std::string pixelText_;
    std::string resultName_;
    ComboBoxModel resultType_;
    bool resultFixed_ = false;
    CheckBoxModel invert_, wrapRed_, autoUpdate_;
    bool invertEnabled_ = true, wrapRedEnabled_ = false;
};

}  // namespace Korvane
