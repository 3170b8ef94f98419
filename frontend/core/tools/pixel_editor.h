#pragma once
// The pixel editor without widgets: it holds an image window, copies the whole image once, and
// shows part of the copy in a grid centred on the current pixel, one cell a pixel with its
// text by the image type. A finished cell edit goes into the copy and, as one "setpixel", to
// the server. The 16-bit colour types are shown only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

class PixelEditor : public LockHolder {
public:
    static constexpr const char* kCaption = "Edit";
    static constexpr int kRowHeight = 18;
    static constexpr int kHeaderColumnWidth = 40;

    PixelEditor(ToolDesktop& desktop, std::function<void()> close, std::function<void()> changed)
        : desktop_(desktop), close_(std::move(close)), changed_(std::move(changed)) {}

    bool Start(ImageWindowModel& window);
    // The grid's size in pixels, set by the window's layout: the grid takes as many cells as fit.
    void SetGridArea(int widthPixels, int heightPixels);
    // The scroll bars' positions: the current pixel.
    void ScrollTo(std::int32_t x, std::int32_t y);
    // A press in the image window, in image pixels.
    void MouseAt(std::int32_t y, std::int32_t x);
    // A press on a grid cell (column and row from 0, headers included): the cross-hair goes to its pixel.
    void GridPressed(int column, int row);
    void ColumnWidthEdited(const std::string& text);
    // A finished edit of a cell (column and row from 1).
    void CellEdited(int column, int row, const std::string& text);
    void DoneClicked();
    void Close();

    // The image window closes: nothing is shown again.
    void CloseHolder() override {
        imageClosing_ = true;
        close_();
    }
    void PressAt(std::int32_t x, std::int32_t y) override { MouseAt(y, x); }

    const std::string& Caption() const { return caption_; }
    bool GridShown() const { return gridShown_; }
    bool ReadOnly() const { return readOnly_; }
    int ColumnWidth() const { return columnWidth_; }
    const std::string& ColumnWidthText() const { return columnWidthText_; }
    int ColumnCount() const { return columnCount_; }
    int RowCount() const { return rowCount_; }
    std::int32_t FirstRow() const { return firstRow_; }
    std::int32_t FirstColumn() const { return firstColumn_; }
    std::int32_t ScrollX() const { return scrollX_; }
    std::int32_t ScrollY() const { return scrollY_; }
    std::int32_t MaxX() const { return std::max(width_ - 1, 0); }
    std::int32_t MaxY() const { return std::max(height_ - 1, 0); }
    // The selected cell (column, row).
    int SelectedColumn() const { return static_cast<int>(scrollX_ - firstColumn_ + 1); }
    int SelectedRow() const { return static_cast<int>(scrollY_ - firstRow_ + 1); }
    // A cell's text: headers in row and column 0, pixels by the image type.
    std::string CellText(int column, int row) const;

private:
    enum class Kind { Integer, Packed888, Colour161616, Float, Double, ComplexFloat, ComplexDouble };
    void FitGrid();
    void ScrollBarChange();
    std::string PixelText(std::size_t index) const;
    void Changed() {
        if (changed_) changed_();
    }

    ToolDesktop& desktop_;
    std::function<void()> close_, changed_;
    ImageWindowModel* window_ = nullptr;
    std::string imageName_;
    std::string caption_ = kCaption;
    Kind kind_ = Kind::Integer;
    bool loading_ = true;
    bool gridShown_ = false;
    bool readOnly_ = false;
    bool hasBuffer_ = false;
    bool imageClosing_ = false;
    std::int32_t height_ = 1, width_ = 1;
    std::vector<std::int32_t> ints_;
    std::vector<std::int16_t> words16_;
    std::vector<float> floats_;
    std::vector<double> doubles_;
    int columnWidth_ = 40;
    std::string columnWidthText_ = "40";
    int gridWidth_ = 300, gridHeight_ = 300;
    int columnCount_ = 2, rowCount_ = 2;
    std::int32_t firstRow_ = 0, firstColumn_ = 0;
    std::int32_t scrollX_ = 0, scrollY_ = 0;
};

// What a typed cell text becomes for each kind of pixel, and the value text "setpixel" sends.
struct PixelEdit {
    bool legal = true;
    std::string valueText;
};
// 24-bit colours: "(r,g,b)" read as ParseRGB does, the value text its RGBToStr.
PixelEdit EditPacked888(const std::string& text, std::int32_t& packed);
// Real pixels: "" is 0; a number is sent as typed; anything else is illegal.
PixelEdit EditReal(const std::string& text, double& value);
// Complex pixels: "" is (0,0); else ParseFloatPair's parts, sent as FloatPairToStr.
PixelEdit EditComplex(const std::string& text, double& re, double& im);
// Integer pixels: a decimal integer, 0 when the text is not one.
PixelEdit EditInteger(const std::string& text, std::int32_t& value);

}  // namespace Korvane
