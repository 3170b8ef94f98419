/*
 * Edits an image through a local copy of its pixels. Start takes hold of the image window, picks a
 * buffer and cell width by image type, fetches the pixels and centres the view. The current pixel,
 * scrollX_ and scrollY_, drives ScrollBarChange, which derives the first row and column shown;
 * CellText and CellEdited map a cell back to an index in the copy. kind_ tells them which buffer
 * is in use and how many elements a pixel takes, so it must agree with the buffer Start filled.
 */
#include "frontend/core/tools/pixel_editor.h"

#include <algorithm>
#include <cmath>

#include "frontend/core/tools/pixel_buffers.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

PixelEdit EditPacked888(const std::string& text, std::int32_t& packed) {
    packed = ParseRGB(text);
    // Rebuilding the text from the packed value makes the command carry what was stored in the
    // copy.
    return {true, RGBToStr(packed)};
}

PixelEdit EditReal(const std::string& text, double& value) {
    if (text.empty()) {
        value = 0;
        return {true, "0"};
    }
    try {
        value = StrToFloat(text);
    } catch (const EConvertError&) {
        return {false, ""};
    }
    // The server reads finite numbers only.
    if (!std::isfinite(value)) return {false, ""};
    return {true, text};
}

PixelEdit EditComplex(const std::string& text, double& re, double& im) {
    if (text.empty()) {
        re = im = 0;
        return {true, "(0,0)"};
    }
    ParseFloatPair(text, re, im);
    return {true, FloatPairToStr(re, im)};
}

PixelEdit EditInteger(const std::string& text, std::int32_t& value) {
    const std::int64_t v = StrToIntDef(text, 0);
    // Parsing in 64 bits lets an integer outside the 32-bit range be noticed: 3000000000 becomes 0
    // instead of wrapping to a negative number.
    value = v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<std::int32_t>(v);
    return {true, std::to_string(value)};
}

bool PixelEditor::Start(ImageWindowModel& window) {
    // While this is true, ScrollBarChange and GridPressed do nothing, so no position is worked out
    // from a half-loaded image. A fetch that throws leaves it true.
    loading_ = true;
    if (!HoldImageWindow(window_, &window, *this, close_)) return false;
    imageName_ = window.GetImageName();
    height_ = window.GetImageHeight();
    width_ = window.GetImageWidth();
    gridShown_ = false;
    caption_ = std::string(kCaption) + " " + window.Caption();
    // The caption is shown with the grid hidden before the fetch, and the grid appears with the
    // second call at the end.
    Changed();
    BusyBracket busy(desktop_.GetShell(), false);
    const std::string type = window.GetImageType();
    TServerInterface& link = desktop_.Link();
    if (Is888ImageType(type)) {
        kind_ = Kind::Packed888;
        const int n = CheckedPixelCount(height_, width_, 4);
        ints_.assign(static_cast<std::size_t>(n), 0);
        link.GetAs888(ints_.data(), n, imageName_);
        columnWidth_ = 75;
    } else if (Is161616ImageType(type)) {
        kind_ = Kind::Colour161616;
        const int n = CheckedPixelCount(height_, width_, 6);
        // Each pixel takes three words, so the buffer holds 3 * n elements while the fetch is
        // given the pixel count n. PixelText reads words 3t to 3t + 2.
        words16_.assign(3 * static_cast<std::size_t>(n), 0);
        link.GetAs161616(words16_.data(), n, imageName_);
        columnWidth_ = 100;
        readOnly_ = true;
    } else if (type == "FloatImage") {
        kind_ = Kind::Float;
        const int n = CheckedPixelCount(height_, width_, 4);
        floats_.assign(static_cast<std::size_t>(n), 0.0f);
        link.GetAsFloat(floats_.data(), n, imageName_);
        columnWidth_ = 100;
    } else if (type == "DoubleImage") {
        kind_ = Kind::Double;
        const int n = CheckedPixelCount(height_, width_, 8);
        doubles_.assign(static_cast<std::size_t>(n), 0.0);
        link.GetAsDouble(doubles_.data(), n, imageName_);
        columnWidth_ = 100;
    } else if (type == "ComplexFloatImage") {
        kind_ = Kind::ComplexFloat;
        const int n = CheckedPixelCount(height_, width_, 8);
        // A complex pixel takes two neighbouring elements, real part first: pixel t is at 2t and
        // 2t + 1. The 8 bytes a pixel in the size check cover both floats.
        floats_.assign(2 * static_cast<std::size_t>(n), 0.0f);
        link.GetAsComplexFloat(floats_.data(), n, imageName_);
        columnWidth_ = 250;
    } else if (type == "ComplexDoubleImage") {
        kind_ = Kind::ComplexDouble;
        const int n = CheckedPixelCount(height_, width_, 16);
        doubles_.assign(2 * static_cast<std::size_t>(n), 0.0);
        link.GetAsComplexDouble(doubles_.data(), n, imageName_);
        columnWidth_ = 250;
    } else {
        // Any type name not matched above is fetched as 32-bit integers.
        kind_ = Kind::Integer;
        const int n = CheckedPixelCount(height_, width_, 4);
        ints_.assign(static_cast<std::size_t>(n), 0);
        link.GetAsInt32(ints_.data(), n, imageName_);
        columnWidth_ = 40;
    }
    hasBuffer_ = true;
    columnWidthText_ = std::to_string(columnWidth_);
    // FitGrid needs the image size and the column width set above, and ScrollBarChange below needs
    // the cell counts it computes.
    FitGrid();
    scrollX_ = MaxX() / 2;
    scrollY_ = MaxY() / 2;
    // Cleared before ScrollBarChange, which would otherwise return without placing the view.
    loading_ = false;
    ScrollBarChange();
    gridShown_ = true;
    Changed();
    return true;
}

void PixelEditor::FitGrid() {
    // Both counts include the header cells. Columns are rounded up plus one: 300 pixels at width
    // 75 give 4 + 1 = 5. Rows are rounded down plus one: 300 pixels at height 18 give 16 + 1 = 17.
    // They are then raised to at least 2 and cut to the image size plus 1, so there are never more
    // data cells than pixels in either direction.
    const std::int64_t across = (std::int64_t{gridWidth_} + columnWidth_ - 1) / columnWidth_ + 1;
    const std::int64_t down = std::int64_t{gridHeight_} / kRowHeight + 1;
    columnCount_ = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(across, 2), std::int64_t{width_} + 1));
    rowCount_ = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(down, 2), std::int64_t{height_} + 1));
}

void PixelEditor::SetGridArea(int widthPixels, int heightPixels) {
    gridWidth_ = std::max(widthPixels, 0);
    gridHeight_ = std::max(heightPixels, 0);
    FitGrid();
    ScrollBarChange();
}

void PixelEditor::ScrollBarChange() {
    if (loading_ || window_ == nullptr) return;
    const std::int32_t rows = rowCount_ - 1, columns = columnCount_ - 1;
    // The current pixel sits in the middle unless an edge is near. With 4 data columns over an
    // image 100 wide, x = 50 starts at 48, x = 1 starts at 0, and x = 99 starts at 96 where
    // centring alone would give 97. The limit from FitGrid keeps height_ - rows and width_ -
    // columns from going negative.
    firstRow_ = std::min(height_ - rows, std::max(scrollY_ - rows / 2, 0));
    firstColumn_ = std::min(width_ - columns, std::max(scrollX_ - columns / 2, 0));
    window_->DrawCross(scrollY_, scrollX_);
    Changed();
}

void PixelEditor::ScrollTo(std::int32_t x, std::int32_t y) {
    x = std::clamp(x, 0, MaxX());
    y = std::clamp(y, 0, MaxY());
    if (x == scrollX_ && y == scrollY_) return;
    scrollX_ = x;
    scrollY_ = y;
    ScrollBarChange();
}

void PixelEditor::MouseAt(std::int32_t y, std::int32_t x) {
    // A point outside the image is ignored here, whereas ScrollTo would clamp it to the edge.
    if (x < 0 || x >= width_ || y < 0 || y >= height_ || window_ == nullptr) return;
    ScrollTo(x, y);
    // ScrollTo returns early when the pixel is already the current one, so the cross-hair is drawn
    // here in any case.
    window_->DrawCross(y, x);
}

void PixelEditor::GridPressed(int column, int row) {
    if (window_ == nullptr || loading_) return;
    // Cell (1, 1) is the first pixel shown, hence the - 1. Only the cross-hair moves; the current
    // pixel and the grid stay where they are.
    window_->DrawCross(firstRow_ + row - 1, firstColumn_ + column - 1);
}

void PixelEditor::ColumnWidthEdited(const std::string& text) {
    const std::int64_t width = StrToIntDef(text, 40);
    // Text that is not a number counts as 40. Zero and negative widths become 1, which keeps
    // FitGrid from dividing by zero. The typed text is kept as it is, so it can differ from the
    // width in use.
    columnWidth_ = width <= 0 ? 1 : static_cast<int>(std::min<std::int64_t>(width, 100000));
    columnWidthText_ = text;
    FitGrid();
    ScrollBarChange();
}

std::string PixelEditor::PixelText(std::size_t t) const {
    switch (kind_) {
        case Kind::Integer: return std::to_string(ints_[t]);
        case Kind::Packed888: return RGBToStr(ints_[t]);
        case Kind::Colour161616:
            // The words are stored signed; the casts bring back the unsigned value, so that a
            // stored -25536 shows as 40000.
            return RGB16ToStr(static_cast<std::uint16_t>(words16_[3 * t]), static_cast<std::uint16_t>(words16_[3 * t + 1]),
                              static_cast<std::uint16_t>(words16_[3 * t + 2]));
        case Kind::Float: return FloatToStr(floats_[t]);
        case Kind::Double: return FloatToStr(doubles_[t]);
        case Kind::ComplexFloat: return FloatPairToStr(floats_[2 * t], floats_[2 * t + 1]);
        case Kind::ComplexDouble: return FloatPairToStr(doubles_[2 * t], doubles_[2 * t + 1]);
    }
    return {};
}

std::string PixelEditor::CellText(int column, int row) const {
    if (column == 0 && row == 0) return {};
    // Headers give zero-based image coordinates and do not depend on the pixel copy, so they come
    // before the hasBuffer_ test.
    if (row == 0) return std::to_string(std::int64_t{firstColumn_} + column - 1);
    if (column == 0) return std::to_string(std::int64_t{firstRow_} + row - 1);
    if (!hasBuffer_) return {};
    const std::int64_t x = std::int64_t{firstColumn_} + column - 1, y = std::int64_t{firstRow_} + row - 1;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // Pixels run row by row: in an image 100 wide, x = 3 and y = 2 give index 203.
    return PixelText(static_cast<std::size_t>(y * width_ + x));
}

void PixelEditor::CellEdited(int column, int row, const std::string& text) {
    if (!hasBuffer_ || readOnly_ || column < 1 || row < 1) return;
    const std::int64_t x = std::int64_t{firstColumn_} + column - 1, y = std::int64_t{firstRow_} + row - 1;
    if (x >= width_ || y >= height_) return;
    const std::size_t t = static_cast<std::size_t>(y * width_ + x);
    PixelEdit edit;
    switch (kind_) {
        case Kind::Packed888: edit = EditPacked888(text, ints_[t]); break;
        case Kind::Integer: edit = EditInteger(text, ints_[t]); break;
        case Kind::Float:
        case Kind::Double: {
            double value = 0;
            edit = EditReal(text, value);
            // The number goes through a local variable so that an illegal text returns before the
            // copy or the server is touched.
            if (!edit.legal) {
                desktop_.GetShell().ShowError("illegal value");
                return;
            }
            if (kind_ == Kind::Float) floats_[t] = static_cast<float>(value);
            else doubles_[t] = value;
            break;
        }
        case Kind::ComplexFloat:
        case Kind::ComplexDouble: {
            double re = 0, im = 0;
            edit = EditComplex(text, re, im);
            if (kind_ == Kind::ComplexFloat) {
                floats_[2 * t] = static_cast<float>(re);
                floats_[2 * t + 1] = static_cast<float>(im);
            } else {
                doubles_[2 * t] = re;
                doubles_[2 * t + 1] = im;
            }
            break;
        }
        case Kind::Colour161616: return;
    }
    std::string answer;
    // The command has x before y, then the value text of the edit, as in "setpixel img 3 2 255".
    desktop_.Link().ExecCmd("setpixel " + imageName_ + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                                edit.valueText,
                            true, answer);
}

void PixelEditor::DoneClicked() {
    ReleaseImageWindow(desktop_, window_, *this);
    close_();
}

void PixelEditor::Close() {
    // Taken before window_ is cleared, because the redisplay below depends on it.
    const bool held = window_ != nullptr;
    if (held) window_->Unlock(*this);
    window_ = nullptr;
    // The image is shown again if the window was still held or a copy had been fetched, but not
    // while the image window itself is closing. A second call finds neither and shows nothing.
    if ((held || hasBuffer_) && !imageClosing_) {
        // A server error during the redisplay is dropped so that the buffers are still emptied.
        try {
            desktop_.DisplayImage(imageName_, true);
        } catch (const EServerInterface&) {
        }
    }
    hasBuffer_ = false;
    ints_ = {};
    words16_ = {};
    floats_ = {};
    doubles_ = {};
}

}  // namespace Korvane
