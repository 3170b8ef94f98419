/*
 * Builds two grid-based measuring tools and answers text queries about them. Each constructor
 * chains the transforms that place the grid and ties handles to them, so dragging a handle and
 * calling Reset change the same transforms. GetValue reads those transforms back: it tries the
 * centre words, then the corner words, then the tool's own sizes and counts, and ends in
 * RaiseInvalidLocator for a word none of them knows.
 */
#include "frontend/core/overlay/grid_tools.h"

#include <cmath>

#include "frontend/core/overlay/locator_text.h"
#include "frontend/core/overlay/tool_locators.h"

namespace Korvane {

namespace {

TVector Rounded(const TVector& v) { return TVector{RoundHalfEven(At(v, 0)), RoundHalfEven(At(v, 1))}; }

double Length(const TVector& a, const TVector& b) { return VectorDistance(a, b); }

}  // namespace

TGridTool::TGridTool(TRasterCanvas& image, ImageMouseDispatcher& mouse) : grid_(image, mouse) {
    perspective_ = &Chain<TTransformPerspective>();
    translate_ = &Chain<TTransformTranslate>();
    Chain<TTransformZoom>();
    TSharedVector& size = Keep({0.1, 0.1});
    AddCornerHandles(*perspective_, size, 0.44, 0.44, {translate_, perspective_});
    translate_->AttachWidget(AddHandle<TWidgetRelativeXY>(size, Keep({0, 0}), {translate_, perspective_}));
    auto& counts = grid_.AddWidget<TWidgetRelativeXY>();
    grid_.AttachCountWidget(counts);
    HideCountHandle(counts, 10, true);
}

// The minimum side and sine are set to 0 while the corners are placed one by one, because the
// shapes in between may break them; they return once the square is complete. The result is a
// square of side 100 around (60, 60), with corners from 10 to 110.
void TGridTool::Reset() {
    grid_.SetVisible(false);
    perspective_->MinSideLength = 0;
    perspective_->MinSine = 0;
    translate_->SetTranslation({60, 60});
    perspective_->SetCorner0({-50, -50});
    perspective_->SetCorner1({50, -50});
    perspective_->SetCorner2({-50, 50});
    perspective_->SetCorner3({50, 50});
    grid_.SetColumns(5);
    grid_.SetRows(5);
    perspective_->MinSine = 0.5;
    perspective_->MinSideLength = 20;
}

std::string TGridTool::GetValue(const std::string& locator) const {
    const TVector xy = translate_->GetTranslation();
    if (auto value = CentreValue(locator, xy)) return *value;
    TVector p[4];
    // Corners are stored relative to the centre. Both parts are rounded before they are added, so
    // after Reset corner 0 reads -50 + 60 = 10 on each axis.
    for (int k = 0; k < 4; ++k) p[k] = Rounded(CornerValue(*perspective_, k));
    const TVector centre = Rounded(xy);
    auto corner = [&](const CornerName& name) {
        return TVector{p[name.corner][0] + centre[0], p[name.corner][1] + centre[1]};
    };
    if (auto value = CornerLocatorValue(locator, corner)) return *value;
    // Opposite edges can differ in length under perspective, so the mean of the two is given:
    // edges of 100 and 80 give 90.
    if (locator == "Width") return IntegerText((Length(p[1], p[0]) + Length(p[3], p[2])) / 2);
    if (locator == "Height") return IntegerText((Length(p[2], p[0]) + Length(p[3], p[1])) / 2);
    if (locator == "Rows") return std::to_string(grid_.GetRows());
    if (locator == "Columns") return std::to_string(grid_.GetColumns());
    RaiseInvalidLocator("TGridTool", locator);
}

TRasterTool::TRasterTool(TRasterCanvas& image, ImageMouseDispatcher& mouse) : grid_(image, mouse) {
    rectangle_ = &Chain<TTransformRectangle>();
    rotate_ = &Chain<TTransformRotate>();
    translate_ = &Chain<TTransformTranslate>();
    Chain<TTransformZoom>();
    TSharedVector& size = Keep({0.05, 0.2});
    // The corner handles sit just inside the rectangle's corners.
    AddCornerHandles(*rectangle_, size, 0.465, 0.38, {translate_, rectangle_});
    translate_->AttachWidget(AddHandle<TWidgetRelativeXY>(size, Keep({0, 0}), {translate_, rotate_, rectangle_}));
    rotate_->AttachWidget(AddHandle<TWidgetAngleFromCenter>(size, Keep({0.465, 0}), {rectangle_, rotate_}));
    auto& counts = grid_.AddWidget<TWidgetRelativeXY>();
    grid_.AttachCountWidget(counts);
    HideCountHandle(counts, 10, false);
    rotate_->SetAngle({0});
    // The second count is pinned to 1, which keeps the raster at a single row, while the columns
    // may run from 2 to 20.
    grid_.MinCounts = {2, 1};
    grid_.MaxCounts = {20, 1};
    grid_.SetRows(1);
    grid_.SetColumns(5);
}

// As in the grid tool, the minimum side is lifted until both pairs of edges are in place. The
// rectangle ends 160 wide and 50 high around (90, 40), without rotation.
void TRasterTool::Reset() {
    grid_.SetVisible(false);
    rectangle_->MinSideLength = 0;
    translate_->SetTranslation({90, 40});
    SetCornerX(*rectangle_, 0, -80);
    SetCornerX(*rectangle_, 1, 80);
    SetCornerY(*rectangle_, 0, -25);
    SetCornerY(*rectangle_, 2, 25);
    rotate_->SetAngle({0});
    rectangle_->MinSideLength = 20;
}

std::string TRasterTool::GetValue(const std::string& locator) const {
    if (auto value = CentreValue(locator, translate_->GetTranslation())) return *value;
    // Corners are mapped through the grid's chain with the zoom left out, so they include rotation
    // and translation but do not change with the magnification. The cast is needed because Zoom()
    // is not available on a const tool.
    const TTransforms withoutZoom{&const_cast<TRasterTool*>(this)->Zoom()};
    auto corner = [&](const CornerName& name) {
        TVector mapped;
        grid_.MapForward(TVector{name.sx, name.sy}, mapped, withoutZoom);
        return mapped;
    };
    if (auto value = CornerLocatorValue(locator, corner)) return *value;
    // Sizes come from the rectangle's own corners, before rotation, so turning the raster does not
    // alter them. With width 160 and 5 columns, ColumnGap is 32.
    const double width = std::fabs(RoundHalfEven(At(CornerValue(*rectangle_, 1), 0)) -
                                   RoundHalfEven(At(CornerValue(*rectangle_, 0), 0)));
    const double height = std::fabs(RoundHalfEven(At(CornerValue(*rectangle_, 2), 1)) -
                                    RoundHalfEven(At(CornerValue(*rectangle_, 0), 1)));
    if (locator == "Width") return IntegerText(width);
    if (locator == "Height") return IntegerText(height);
    if (locator == "Columns") return std::to_string(grid_.GetColumns());
    if (locator == "ColumnGap") return IntegerText(width / grid_.GetColumns());
    RaiseInvalidLocator("TRasterTool", locator);
}

}  // namespace Korvane
