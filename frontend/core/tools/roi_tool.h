#pragma once
// The ROI tool without widgets: a region of an image window marked by dragging or by typing
// its origin and signed size, shown as an inverting frame one pixel outside it, and on Ok the
// [roi] command on it, sent (the result shown) or recorded into the active script window.

#include <cstdint>
#include <functional>
#include <string>

#include "frontend/core/config/controls.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

// A region with its top left corner and a size of 0 or more.
struct RoiRect {
    std::int32_t x = 0, y = 0, height = 0, width = 0;
    bool operator==(const RoiRect&) const = default;
};

// The region of an origin and a signed size: a negative size extends up or to the left, and a
// corner that would lie left of or above the image is put at 0, keeping the full size.
RoiRect NormalisedRect(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width);

class RoiTool : public LockHolder {
public:
    static constexpr const char* kSection = "roi";
    static constexpr const char* kCaption = "ROI";

    RoiTool(ToolDesktop& desktop, std::function<void()> close) : desktop_(desktop), close_(std::move(close)) {}

    // Takes the active image window; false (and the tool closed) when there is none or it is held.
    bool Start();
    // Reads the settings and draws the frame.
    void Show();
    // The frame of the region of the spin edits.
    void CoordinateChange();
    // A drag in the image window, in image pixels: sets X, Y, Height and Width in this order.
    void SetRectangle(std::int32_t y, std::int32_t x, std::int32_t width, std::int32_t height);
    RoiRect GetRectangle() const { return NormalisedRect(x_.value, y_.value, height_.value, width_.value); }
    void OkClicked();
    void CancelClicked();
    void Close();

    void SetSource(const std::string& text) { source_ = text; }
    void SetDest(const std::string& text) { dest_ = text; }
    void XEdited(int value) { SetSpin(x_, value); }
    void YEdited(int value) { SetSpin(y_, value); }
    void HeightEdited(int value) { SetSpin(height_, value); }
    void WidthEdited(int value) { SetSpin(width_, value); }

    // Runs after the image window's pointer input changed what the controls show.
    void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    void CloseHolder() override { close_(); }
    void DragRectangle(std::int32_t top, std::int32_t left, std::int32_t height, std::int32_t width) override {
        SetRectangle(top, left, width, height);
    }

    int HelpContext() const { return helpContext_; }
    const std::string& Source() const { return source_; }
    const std::string& Dest() const { return dest_; }
    const SpinEditModel& X() const { return x_; }
    const SpinEditModel& Y() const { return y_; }
    const SpinEditModel& Height() const { return height_; }
    const SpinEditModel& Width() const { return width_; }
    ImageWindowModel* Window() const { return window_; }

private:
    void SetSpin(SpinEditModel& spin, int value);
    void UnlockAndRedisplay();

    ToolDesktop& desktop_;
    std::function<void()> close_;
    std::function<void()> changed_;
    ImageWindowModel* window_ = nullptr;
    int helpContext_ = 0;
    std::string source_, dest_;
    SpinEditModel x_, y_, height_, width_;
};

}  // namespace Korvane
