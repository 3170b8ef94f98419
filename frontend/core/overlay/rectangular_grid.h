#pragma once
// A grid of columns and rows over the whole source square. Its count handle covers the grid, so
// a drag that starts on the grid but on no other handle changes the counts.

#include "frontend/core/overlay/widget_canvas.h"

namespace Korvane {

class TRectangularGrid : public TWidgetCanvas {
public:
    TRectangularGrid(TRasterCanvas& image, ImageMouseDispatcher& mouse);

    int GetColumns() const;
    int GetRows() const;
    // Propose (n, rows) and (columns, n); the hook keeps them within the limits.
    void SetColumns(double n);
    void SetRows(double n);
    // The handle covers the grid and moves the counts.
    void AttachCountWidget(TWidgetRelativeXY& handle);
    TWidgetRelativeXY* CountWidget() const { return countWidget_; }


    TSharedVector Counts;  // (columns, rows)
    // Rewriting the limits does not clamp the counts until their next change.
    TVector MaxCounts{20, 20};
    TVector MinCounts{1, 1};
    TSharedVector CountWidgetPosition;
    TSharedVector CountWidgetSize;

protected:
    void DrawOverlay() override;

private:
    bool CountsHook(TVector& proposed);

    TWidgetRelativeXY* countWidget_ = nullptr;
    TPenSettings linePen_;
    TBrushSettings lineBrush_;
};

}  // namespace Korvane
