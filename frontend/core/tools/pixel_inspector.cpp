/*
 * Turns a pointed-at pixel into its value text and the two integer profiles through it, reading
 * from one local copy. Start takes hold of the window, fills one of three buffers by image type
 * and calls MouseAt for the centre pixel, so that there is something to show at once. Later reads
 * tell the pixel type by which buffer is not empty, so only one may be filled. The drawing methods
 * plot the profiles MouseAt last computed.
 */
#include "frontend/core/tools/pixel_inspector.h"

#include <algorithm>
#include <cmath>

#include "frontend/core/graph/graph.h"
#include "frontend/core/tools/pixel_buffers.h"
#include "frontend/core/util/coords.h"

namespace Korvane {

bool PixelInspector::Start(ImageWindowModel& window) {
    if (!HoldImageWindow(window_, &window, *this, close_)) return false;
    type_ = window.GetImageType();
    caption_ = std::string(kCaption) + " " + window.Caption() + " " + type_;
    height_ = window.GetImageHeight();
    width_ = window.GetImageWidth();
    const std::string& name = window.GetImageName();
    TServerInterface& link = desktop_.Link();
    if (type_ == "FloatImage") {
        const int n = CheckedPixelCount(height_, width_, 4);
        floats_.assign(static_cast<std::size_t>(n), 0.0f);
        link.GetAsFloat(floats_.data(), n, name);
    } else if (type_ == "DoubleImage") {
        const int n = CheckedPixelCount(height_, width_, 8);
        doubles_.assign(static_cast<std::size_t>(n), 0.0);
        link.GetAsDouble(doubles_.data(), n, name);
    } else {
        const int n = CheckedPixelCount(height_, width_, 4);
        ints_.assign(static_cast<std::size_t>(n), 0);
        link.GetAsInt32(ints_.data(), n, name);
    }
    row_.assign(static_cast<std::size_t>(std::max(width_, 0)), 0);
    column_.assign(static_cast<std::size_t>(std::max(height_, 0)), 0);
    // A width of 100 starts x at 49 with 99 as the largest value; an empty dimension is held at 0.
    x_ = {std::max(width_ - 1, 0) / 2, 0, std::max(width_ - 1, 0)};
    y_ = {std::max(height_ - 1, 0) / 2, 0, std::max(height_ - 1, 0)};
    // Must be cleared before MouseAt, which returns at once while it is true.
    loading_ = false;
    MouseAt(x_.value, y_.value);
    return true;
}

std::int32_t PixelInspector::ProfileValue(std::size_t index) const {
    if (!ints_.empty()) return ints_[index];
    const double v = floats_.empty() ? doubles_[index] : static_cast<double>(floats_[index]);
    const double truncated = std::trunc(v);
    // The range is tested after truncation, so 2147483647.5 still fits. A NaN fails both
    // comparisons and is reported as overflow too.
    if (truncated >= INT32_MIN && truncated <= INT32_MAX) return static_cast<std::int32_t>(truncated);
    desktop_.GetShell().ShowError("overflow");
    return 0;
}

void PixelInspector::MouseAt(std::int32_t x, std::int32_t y) {
    if (loading_ || window_ == nullptr) return;
    // An empty image has maximum values of 0, so the point (0, 0) would pass the range tests; the
    // size tests stop it before a buffer is read.
    if (x < 0 || x > x_.maxValue || y < 0 || y > y_.maxValue || width_ < 1 || height_ < 1) return;
    x_.value = x;
    y_.value = y;
    window_->DrawCross(y, x);
    const std::size_t w = static_cast<std::size_t>(width_);
    const std::size_t at = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
    if (!ints_.empty()) {
        pixelText_ = std::to_string(ints_[at]);
    } else {
        // The text comes from the untruncated value: a pixel of 3.75 enters the profiles as 3.
        pixelText_ = FloatToStr(floats_.empty() ? doubles_[at] : static_cast<double>(floats_[at]));
    }
    for (std::size_t i = 0; i < w; ++i) row_[i] = ProfileValue(static_cast<std::size_t>(y) * w + i);
    // A column is read one image width apart: with width 100 and x = 3 the indexes are 3, 103, 203
    // and so on.
    for (std::size_t i = 0; i < column_.size(); ++i) column_[i] = ProfileValue(i * w + static_cast<std::size_t>(x));
    if (changed_) changed_();
}

void PixelInspector::DrawRowProfile(PlotCanvas& box) const {
    if (!loading_) DrawLineGraph(box, x_.value, 0, static_cast<int>(row_.size()), 10, 5, row_.data());
}

void PixelInspector::DrawColumnProfile(PlotCanvas& box) const {
    if (!loading_) DrawLineGraph(box, y_.value, 0, static_cast<int>(column_.size()), 10, 5, column_.data());
}

void PixelInspector::DoneClicked() {
    ReleaseImageWindow(desktop_, window_, *this);
    close_();
}

void PixelInspector::Close() {
    if (window_ != nullptr) window_->Unlock(*this);
    // With window_ null, MouseAt returns early and so does not index the buffers emptied below.
    window_ = nullptr;
    ints_ = {};
    floats_ = {};
    doubles_ = {};
}

}  // namespace Korvane
