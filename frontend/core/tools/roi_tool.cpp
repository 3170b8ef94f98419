/*
 * Holds the active image window while a rectangle is set through four spin edits, then builds a
 * command line from it. Start takes the window and picks the image names; Show comes after it,
 * since it fits the stored values to the size of the held window. SetSpin passes each real change
 * to CoordinateChange, which redraws the outline. OkClicked releases the window, stores the four
 * values and either inserts the line into a script or runs it and shows the result.
 */
#include "frontend/core/tools/roi_tool.h"

#include <algorithm>

#include "frontend/core/util/coords.h"

namespace Korvane {

RoiRect NormalisedRect(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width) {
    RoiRect r{x, y, height, width};
    const auto corner = [](std::int32_t at, std::int32_t size) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{at} + size, 0));
    };
    const auto magnitude = [](std::int32_t size) {
        // INT32_MIN has no positive 32-bit counterpart, so the negation is done in 64 bits and
        // capped at INT32_MAX.
        return static_cast<std::int32_t>(std::min<std::int64_t>(-std::int64_t{size}, INT32_MAX));
    };
    // A negative size extends up or left from the given point: y = 50 with height -20 becomes y =
    // 30 with height 20.
    if (height < 0) {
        r.y = corner(y, height);
        r.height = magnitude(height);
    }
    if (width < 0) {
        r.x = corner(x, width);
        r.width = magnitude(width);
    }
    return r;
}

bool RoiTool::Start() {
    if (!HoldImageWindow(window_, desktop_.ActiveImageWindow(), *this, close_)) return false;
    source_ = ActiveImageName(desktop_);
    dest_ = desktop_.NewImageName(source_);
    return true;
}

void RoiTool::Show() {
    const TInitFile& ini = desktop_.Ini();
    helpContext_ = static_cast<int>(StrToIntDef(ini.ReadString(kSection, "help"), 0));
    ini.ReadSpinEdit(x_, kSection, "x");
    ini.ReadSpinEdit(y_, kSection, "y");
    ini.ReadSpinEdit(height_, kSection, "height");
    ini.ReadSpinEdit(width_, kSection, "width");
    x_.minValue = y_.minValue = 0;
    if (window_ != nullptr) {
        const std::int32_t h = window_->GetImageHeight(), w = window_->GetImageWidth();
        x_.maxValue = std::max(w - 1, 0);
        y_.maxValue = std::max(h - 1, 0);
        // Sizes may be negative down to the whole image extent, the form NormalisedRect turns into
        // a positive one.
        height_.minValue = -h;
        height_.maxValue = h;
        width_.minValue = -w;
        width_.maxValue = w;
    }
    for (SpinEditModel* spin : {&x_, &y_, &height_, &width_}) {
        // Values stored for a larger image are brought into range: x = 500 in an image 200 wide
        // becomes 199. std::clamp needs its lower bound not to exceed the upper, hence the inner
        // min.
        spin->value = std::clamp(spin->value, std::min(spin->minValue, spin->maxValue), spin->maxValue);
    }
    CoordinateChange();
}

void RoiTool::SetSpin(SpinEditModel& spin, int value) {
    // Equal limits count as no limits, and the value then passes unchanged.
    if (spin.minValue != spin.maxValue) value = std::clamp(value, std::min(spin.minValue, spin.maxValue), spin.maxValue);
    if (value == spin.value) return;
    spin.value = value;
    CoordinateChange();
}

void RoiTool::CoordinateChange() {
    if (window_ == nullptr) return;
    const RoiRect r = GetRectangle();
    const auto less = [](std::int32_t v) { return static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{v} - 1, INT32_MIN)); };
    const auto more = [](std::int32_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{v} + 1, INT32_MAX)); };
    // The outline starts one pixel up and left, and its sizes grow by one: x = 10 with width 5 is
    // drawn from 9 with width 6. The 64-bit steps above stop at the 32-bit limits instead of
    // wrapping.
    window_->DrawRectangle(less(r.x), less(r.y), more(r.height), more(r.width));
}

void RoiTool::SetRectangle(std::int32_t y, std::int32_t x, std::int32_t width, std::int32_t height) {
    // The parameters run y, x, width, height, unlike NormalisedRect. Each changed spin edit
    // redraws the outline, but changed_ is called once, after all four.
    SetSpin(x_, x);
    SetSpin(y_, y);
    SetSpin(height_, height);
    SetSpin(width_, width);
    if (changed_) changed_();
}

void RoiTool::UnlockAndRedisplay() { ReleaseImageWindow(desktop_, window_, *this); }

void RoiTool::OkClicked() {
    // Taken before the redisplay, which activates the image window.
    const bool record = desktop_.ScriptWindowActive();
    UnlockAndRedisplay();
    TInitFile& ini = desktop_.Ini();
    ini.WriteSpinEdit(x_, kSection, "x");
    ini.WriteSpinEdit(y_, kSection, "y");
    ini.WriteSpinEdit(height_, kSection, "height");
    ini.WriteSpinEdit(width_, kSection, "width");
    const RoiRect r = GetRectangle();
    const std::string line = ini.ReadString(kSection, "command") + " " + source_ + " " + dest_ + " " +
                             std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.height) + " " +
                             std::to_string(r.width);
    if (record) {
        desktop_.InsertCmdLine(line);
    } else {
        Shell& shell = desktop_.GetShell();
        BusyBracket busy(shell, true);
        // A server error is shown as a message, and the tool still closes below.
        try {
            std::string answer;
            desktop_.Link().ExecCmd(line, true, answer);
            CreateDestImageWindow(desktop_, kSection, dest_);
            desktop_.DisplayImage(dest_, true);
        } catch (const EServerInterface& e) {
            shell.ShowError(e.what());
        }
    }
    close_();
}

void RoiTool::CancelClicked() {
    UnlockAndRedisplay();
    close_();
}

void RoiTool::Close() {
    // Unlocks without a redisplay, and does nothing when no window is held.
    if (window_ != nullptr) window_->Unlock(*this);
    window_ = nullptr;
}

}  // namespace Korvane
