/*
 * Turns clicked pixel values of a held source image into low and high limits and has the server
 * make a thresholded result from them. Start locks the source window, reads the settings, fetches
 * the pixels into pixels_ and calls ResetClicked for limits that the first click can move. A click
 * reaches MouseAt, which looks the pixel up through ShowPixelAt and then moves the limits through
 * SetLimit, where a changed value also runs UpdateClicked if auto update is on. While starting_ is
 * set, pointer input and updates do nothing. Close writes the settings and gives up both windows.
 */
#include "frontend/core/tools/threshold_tool.h"

#include <algorithm>

#include "frontend/core/tools/pixel_buffers.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

// The channel indexes a three-element array, so it must be 0 to 2; 0 is the highest of the three
// bytes. A packed 0x0A141E gives 10, 20 and 30.
int ChannelOf(std::int32_t packed, int channel) {
    int c[3];
    SplitRGB(packed, c[0], c[1], c[2]);
    return c[channel];
}

// The parsed value has 64 bits, so a number such as 3000000000 parses but does not fit an int; it
// becomes 0, just like text that is no number.
int IntOrZero(const std::string& word) {
    const std::int64_t v = StrToIntDef(word, 0);
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int>(v);
}

}  // namespace

ThresholdTool::ThresholdTool(ToolDesktop& desktop, std::function<void()> close)
    : desktop_(desktop), close_(std::move(close)) {
    resultType_.items = {"Int16Image"};
    resultType_.itemIndex = 0;
    resultType_.text = "Int16Image";
}

bool ThresholdTool::Start(ImageWindowModel& window) {
    if (!HoldImageWindow(source_, &window, *this, close_)) return false;
    sourceName_ = window.GetImageName();
    sourceType_ = window.GetImageType();
    height_ = window.GetImageHeight();
    width_ = window.GetImageWidth();
    caption_ = std::string(kCaption) + " " + window.Caption() + " " + sourceType_;
    const TInitFile& ini = desktop_.Ini();
    helpContext_ = IntOrZero(ini.ReadString(kSection, "help"));
    ini.ReadComboBox(resultType_, kSection, "imagetype");
    ini.ReadCheckBox(invert_, kSection, "invert");
    ini.ReadCheckBox(autoUpdate_, kSection, "auto_update");
    settingsRead_ = true;
    wrapRedEnabled_ = false;
    colour_ = Is888ImageType(sourceType_);
    const int n = CheckedPixelCount(height_, width_, 4);
    pixels_.assign(static_cast<std::size_t>(n), 0);
    TServerInterface& link = desktop_.Link();
    if (colour_) {
        link.GetAs888(pixels_.data(), n, sourceName_);
        if (sourceType_ == "RGB888Image") channelCaptions_ = {"Red", "Green", "Blue"};
        if (sourceType_ == "HSV888Image") {
            channelCaptions_ = {"Hue", "Saturation", "Value"};
            ini.ReadCheckBox(wrapRed_, kSection, "wrap_red");
        }
        if (sourceType_ == "YUV888Image") channelCaptions_ = {"Y", "U", "V"};
    } else {
        link.GetAsInt32(pixels_.data(), n, sourceName_);
        channelCaptions_ = {"Gray value", "not used", "not used"};
    }
    // The cross-hair position starts in the middle, and the maximum is the last valid index: a
    // width of 640 gives 319 and 639. The inner max keeps an image without columns or rows at 0
    // instead of -1.
    x_ = {std::max(width_ - 1, 0) / 2, 0, std::max(width_ - 1, 0)};
    y_ = {std::max(height_ - 1, 0) / 2, 0, std::max(height_ - 1, 0)};
    resultName_ = desktop_.NewImageName(sourceName_);
    result_ = nullptr;
    // This must run before starting_ is cleared: the reset changes limits, and with auto update
    // read as on it would otherwise send a threshold request during the set-up.
    ResetClicked();
    starting_ = false;
    return true;
}

void ThresholdTool::ResetClicked() {
    invertEnabled_ = true;
    if (!colour_) {
        std::string answer;
        TServerInterface& link = desktop_.Link();
        link.Exchange(true, [&] {
            link.SendRequest("minmaxpixel " + sourceName_);
            link.ReceiveAnswer(false, answer);
        });
        const int minimum = IntOrZero(GetNthWord(1, answer)), maximum = IntOrZero(GetNthWord(2, answer));
        low_[0].minValue = high_[0].minValue = minimum;
        low_[0].maxValue = high_[0].maxValue = maximum;
        // Without invert the limits start crossed, low at the maximum and high at the minimum, so
        // that the first click sets both. With pixels from 10 to 200 they start at 200 and 10; a
        // click on 50 makes them 50 and 50, and one on 70 then moves high to 70.
        SetLimit(0, false, invert_.checked ? minimum : maximum);
        SetLimit(0, true, invert_.checked ? maximum : minimum);
        return;
    }
    if (sourceType_ == "HSV888Image") wrapRedEnabled_ = true;
    for (int c = 0; c < 3; ++c) {
        low_[static_cast<std::size_t>(c)].minValue = high_[static_cast<std::size_t>(c)].minValue = 0;
        low_[static_cast<std::size_t>(c)].maxValue = high_[static_cast<std::size_t>(c)].maxValue = 255;
        SetLimit(c, false, invert_.checked ? 0 : 255);
        SetLimit(c, true, invert_.checked ? 255 : 0);
    }
}

void ThresholdTool::SetLimit(int channel, bool high, int value) {
    if (channel < 0 || channel > 2) return;
    SpinEditModel& spin = (high ? high_ : low_)[static_cast<std::size_t>(channel)];
    // The value is clamped only when the spin edit has a real range; with equal bounds, as for an
    // image of one gray value, it is taken as given.
    const int limited = spin.minValue < spin.maxValue ? std::clamp(value, spin.minValue, spin.maxValue) : value;
    // Stopping on an unchanged value spares a server round trip for each drag step that moves
    // nothing.
    if (limited == spin.value) return;
    spin.value = limited;
    if (autoUpdate_.checked) UpdateClicked();
}

void ThresholdTool::InvertClicked(bool checked) {
    invert_.checked = checked;
    ResetClicked();
}

void ThresholdTool::WrapRedClicked(bool checked) {
    wrapRed_.checked = checked;
    ResetClicked();
}

void ThresholdTool::ResultTypeChosen(const std::string& text) {
    const auto at = std::find(resultType_.items.begin(), resultType_.items.end(), text);
    // A text outside the list gets index -1 but is still kept, and the text is what UpdateClicked
    // sends.
    resultType_.itemIndex = at == resultType_.items.end() ? -1 : static_cast<int>(at - resultType_.items.begin());
    resultType_.text = text;
}

void ThresholdTool::CoordinatesEdited(std::int32_t x, std::int32_t y) { ShowPixelAt(x, y); }

void ThresholdTool::ShowPixelAt(std::int32_t x, std::int32_t y) {
    if (starting_ || source_ == nullptr) return;
    if (x < 0 || x > x_.maxValue || y < 0 || y > y_.maxValue) return;
    x_.value = x;
    y_.value = y;
    source_->DrawCross(y, x);
    if (result_ != nullptr) result_->DrawCross(y, x);
    // The pixels lie row by row: with a width of 640, x 3 and y 2 give index 1283.
    const std::size_t at = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    if (at >= pixels_.size()) return;
    currentPixel_ = pixels_[at];
    pixelText_ = colour_ ? RGBToStr(currentPixel_) : std::to_string(currentPixel_);
    if (changed_) changed_();
}

void ThresholdTool::Widen(int channel, int v) {
    SetLimit(channel, false, std::min(Low(channel).value, v));
    SetLimit(channel, true, std::max(High(channel).value, v));
}

// With invert the limits start at the full range and cross as values are clicked: from 0 and 255,
// clicks on 100 and 120 leave low at 120 and high at 100, the largest and smallest value clicked.
void ThresholdTool::Narrow(int channel, int v) {
    SetLimit(channel, false, std::max(Low(channel).value, v));
    SetLimit(channel, true, std::min(High(channel).value, v));
}

void ThresholdTool::MouseAt(std::int32_t x, std::int32_t y) {
    if (starting_) return;
    // The modes stay as they are until the next reset.
    invertEnabled_ = false;
    wrapRedEnabled_ = false;
    ShowPixelAt(x, y);
    const bool invert = invert_.checked;
    if (!colour_) {
        invert ? Narrow(0, currentPixel_) : Widen(0, currentPixel_);
        if (changed_) changed_();
        return;
    }
    const int c1 = ChannelOf(currentPixel_, 0);
    if (!wrapRed_.checked) {
        invert ? Narrow(0, c1) : Widen(0, c1);
    } else if (!invert) {
        // Hues below 128 extend the high limit up from 0, the others the low limit down from 255.
        if (c1 < 128) {
            // After a reset low is 255 and high 0, so clicks on hues 10 and 250 give high 10 and
            // low 250: low stays above high, and the range runs across the 255 to 0 seam.
            SetLimit(0, true, std::max(High(0).value, c1));
        } else {
            SetLimit(0, false, std::min(Low(0).value, c1));
        }
    } else if (c1 > 128) {
        // Inverted, the reset leaves low 0 and high 255, and clicks pull them inwards: hue 200
        // lowers high to 200, hue 20 raises low to 20. Hue 128 moves the low limit in both modes.
        SetLimit(0, true, std::min(High(0).value, c1));
    } else {
        SetLimit(0, false, std::max(Low(0).value, c1));
    }
    for (int c = 1; c < 3; ++c) {
        const int v = ChannelOf(currentPixel_, c);
        invert ? Narrow(c, v) : Widen(c, v);
    }
    if (changed_) changed_();
}

void ThresholdTool::UpdateClicked() {
    if (starting_ || source_ == nullptr) return;
    Shell& shell = desktop_.GetShell();
    BusyBracket busy(shell, true);
    resultFixed_ = true;
    const auto limits = [&](int channels) {
        std::string text;
        for (int c = 0; c < channels; ++c) {
            text += " " + std::to_string(Low(c).value) + " " + std::to_string(High(c).value);
        }
        return text;
    };
    std::vector<std::string> requests;
    if (!colour_) {
        // The gray threshold command names one image only, so the source is first copied to the
        // result name and the copy is thresholded; the order matters. Limits of 50 and 70 are
        // appended as " 50 70".
        requests = {"copy " + sourceName_ + " " + resultName_, "threshold " + resultName_ + limits(1)};
    } else {
        const char* command = sourceType_ == "RGB888Image"   ? "thresholdrgbchannels"
                              : sourceType_ == "HSV888Image" ? "thresholdhsvchannels"
                                                             : "thresholdyuvchannels";
        requests = {std::string(command) + " " + sourceName_ + " " + resultName_ + " " + resultType_.text + limits(3)};
    }
    TServerInterface& link = desktop_.Link();
    for (const auto& request : requests) {
        std::string answer;
        link.Exchange(true, [&] {
            link.SendRequest(request);
            link.ReceiveAnswer(false, answer);
        });
    }
    if (result_ != nullptr) {
        // The tool's own lock has to come off before DisplayImage refreshes the window; it is
        // taken again below.
        result_->Unlock(*this);
    } else {
        desktop_.NewEmptyImageWindow(resultName_, 10, 10, source_->GetReduceFactor());
    }
    result_ = &desktop_.DisplayImage(resultName_, false);
    // When the lock is refused the window is forgotten, so no cross-hair is drawn in it and Close
    // does not unlock it.
    if (!result_->Lock(*this)) result_ = nullptr;
}

void ThresholdTool::UnlockAndRedisplay(ImageWindowModel* window) {
    if (window == nullptr) return;
    window->Unlock(*this);
    desktop_.Redisplay(*window, true);
}

void ThresholdTool::AcceptClicked() {
    UnlockAndRedisplay(source_);
    // source_ still points at the window after the unlock, which UpdateClicked needs. The update
    // runs even without auto update, so the result matches the final limits, and it locks the
    // result window again, hence the release after it.
    UpdateClicked();
    UnlockAndRedisplay(result_);
    close_();
}

void ThresholdTool::CancelClicked() {
    UnlockAndRedisplay(source_);
    close_();
}

void ThresholdTool::Close() {
    if (closed_) return;
    closed_ = true;
    // A tool that never read the settings (its window was held) leaves them as they are.
    if (settingsRead_) {
        TInitFile& ini = desktop_.Ini();
        ini.WriteComboBox(resultType_, kSection, "imagetype");
        ini.WriteCheckBox(invert_, kSection, "invert");
        ini.WriteCheckBox(autoUpdate_, kSection, "auto_update");
        ini.WriteCheckBox(wrapRed_, kSection, "wrap_red");
    }
    if (result_ != nullptr) result_->Unlock(*this);
    if (source_ != nullptr) source_->Unlock(*this);
    // With source_ null, a late ShowPixelAt or UpdateClicked returns at once.
    result_ = source_ = nullptr;
    pixels_.clear();
    pixels_.shrink_to_fit();
}

}  // namespace Korvane
