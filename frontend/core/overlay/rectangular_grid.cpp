/*
 * Draws evenly spaced column and row lines over the source square and keeps their counts within
 * limits. Changes to Counts pass through CountsHook, which clamps the proposal in place. The
 * stored counts may be fractional; GetColumns and GetRows round them when the grid is drawn.
 */
#include "frontend/core/overlay/rectangular_grid.h"

#include <cmath>

#include "frontend/core/overlay/locator_text.h"

namespace Korvane {

namespace {

// Counts stay within limits that the tools keep small; anything else reads as no lines.
int RoundedCount(double value) {
    const double rounded = RoundHalfEven(value);
    // Negated so that NaN also yields 0, and checked before the cast, which is undefined for
    // values outside int's range.
    if (!(rounded >= 0 && rounded <= 1e6)) return 0;
    return static_cast<int>(rounded);
}

}  // namespace

TRectangularGrid::TRectangularGrid(TRasterCanvas& image, ImageMouseDispatcher& mouse)
    : TWidgetCanvas(image, mouse),
      linePen_(kInvertingPen),
      lineBrush_(kClearBrush) {
    Counts.Value = {5, 5};
    Counts.OnChange = [this](TVector& proposed, TSharedVector&) { return CountsHook(proposed); };
    CountWidgetPosition.Value = {0, 0};
    CountWidgetSize.Value = {1, 1};
}

bool TRectangularGrid::CountsHook(TVector& v) {
    bool accepted = true;
    for (double coordinate : v)
        if (IsUndefined(coordinate) || std::isnan(coordinate)) accepted = false;
    for (std::size_t i = 0; i < 2 && i < v.size(); ++i) {
        // With the default limits, a proposal of (25, 0) becomes (20, 1). Fractions inside the
        // limits are left alone.
        if (v[i] < At(MinCounts, i)) v[i] = At(MinCounts, i);
        if (v[i] > At(MaxCounts, i)) v[i] = At(MaxCounts, i);
    }
    return accepted;
}

int TRectangularGrid::GetColumns() const { return RoundedCount(At(Counts.Value, 0)); }
int TRectangularGrid::GetRows() const { return RoundedCount(At(Counts.Value, 1)); }

// The other count is proposed in rounded form: with Counts at (5.4, 6.6), SetColumns(7) proposes
// (7, 7).
void TRectangularGrid::SetColumns(double n) { Counts.SetValue(TVector{n, double(GetRows())}); }
void TRectangularGrid::SetRows(double n) { Counts.SetValue(TVector{double(GetColumns()), n}); }

void TRectangularGrid::AttachCountWidget(TWidgetRelativeXY& handle) {
    handle.SetSize(CountWidgetSize);
    handle.SetPosition(CountWidgetPosition);
    handle.SetMovedVector(Counts);
    // Kept as a plain pointer and read at every paint, so the handle must live as long as the grid
    // can be drawn.
    countWidget_ = &handle;
}

void TRectangularGrid::DrawOverlay() {
    // The lines take the count handle's look, so the whole grid lights up under the mouse.
    const TPenSettings& pen = countWidget_ ? countWidget_->Pen() : linePen_;
    const TBrushSettings& brush = countWidget_ ? countWidget_->Brush() : lineBrush_;
    const int n = GetColumns();
    const int m = GetRows();
    // Five columns need six lines, from x = -0.5 to 0.5 in steps of 0.2. The n > 0 test keeps a
    // count of zero from reaching the division.
    for (int i = 0; i <= n && n > 0; ++i) {
        const double x = double(i) / n - 0.5;
        DrawLine(TVector{x, -0.5}, TVector{x, 0.5}, pen, brush);
    }
    for (int j = 0; j <= m && m > 0; ++j) {
        const double y = double(j) / m - 0.5;
        DrawLine(TVector{-0.5, y}, TVector{0.5, y}, pen, brush);
    }
    PaintWidgets();
}

}  // namespace Korvane
