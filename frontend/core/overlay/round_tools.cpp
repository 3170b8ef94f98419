/*
 * Assembles four measuring tools from an overlay shape, a chain of transforms and the handles that
 * move those transforms. Constructors build the chain and then attach the handles to it. GetValue
 * computes its text on demand from the transforms and, for the inner circle and the pie angles,
 * from the shape; it does not read the zoom. Reset hides the shape before anything else. An
 * unknown locator ends in RaiseInvalidLocator, which must not return because no return statement
 * follows it.
 */
#include "frontend/core/overlay/round_tools.h"

#include <cmath>
#include <numbers>

#include "frontend/core/overlay/locator_text.h"
#include "frontend/core/overlay/tool_locators.h"

namespace Korvane {

namespace {

constexpr double kPi = std::numbers::pi;

// The side of the square: the rounded corners 0 and 2 apart in y.
double Side(const TTransformPerspective& square) {
    // Rounded before subtracting, so corners at -50.4 and 50.4 give 100 and not 100.8.
    return std::fabs(RoundHalfEven(At(CornerValue(square, 2), 1)) - RoundHalfEven(At(CornerValue(square, 0), 1)));
}

// Centre and corners back to their defaults with the limits open: a square keeps a larger
// half side than 50 and only moves back.
void ResetSquare(TTransformTranslate& translate, TTransformPerspective& square) {
    // Opened first so that the limit of an earlier use cannot refuse the default corners.
    square.MinSideLength = 0;
    translate.SetTranslation({60, 60});
    // The square rule takes the larger coordinate: with a half side of 80, a corner proposed at
    // (-50, -80) gives 80 again, while a half side of 30 grows to 50.
    SetCornerX(square, 0, -50);
    SetCornerX(square, 1, 50);
    SetCornerY(square, 0, -50);
    SetCornerY(square, 2, 50);
}

}  // namespace

TCircleTool::TCircleTool(TRasterCanvas& image, ImageMouseDispatcher& mouse) : circle_(image, mouse) {
    // The square comes first because it takes the unit source square and yields corners around the
    // origin. Rotating before translating turns the figure about its own centre instead of the
    // image's origin.
    square_ = &Chain<TTransformSquare>();
    rotate_ = &Chain<TTransformRotate>();
    translate_ = &Chain<TTransformTranslate>();
    Chain<TTransformZoom>();
    TSharedVector& size = Keep({0.1, 0.1});
    AddCornerHandles(*square_, size, 0.45, 0.45, {translate_, square_});
    translate_->AttachWidget(AddHandle<TWidgetRelativeXY>(size, Keep({0, 0}), {translate_, rotate_, square_}));
    rotate_->AttachWidget(AddHandle<TWidgetAngleFromCenter>(size, Keep({0.45, 0}), {square_, rotate_}));
    rotate_->SetAngle({0});
}

void TCircleTool::Reset() {
    circle_.SetVisible(false);
    ResetSquare(*translate_, *square_);
    // Must follow ResetSquare, which leaves the limit at 0.
    square_->MinSideLength = 20;
}

std::string TCircleTool::GetValue(const std::string& locator) const {
    // Centre locators are answered here; an empty result means the name is another one and the
    // tests below go on.
    if (auto value = CentreValue(locator, translate_->GetTranslation())) return *value;
    const double d = Side(*square_);
    // A rotation of 0 reads as pi/2, since NormalAngle counts from "up".
    if (locator == "Angle") return RealText(NormalAngle(At(rotate_->GetAngle(), 0)));
    if (locator == "Perimeter") return RealText(d * kPi);
    if (locator == "Radius") return IntegerText(d / 2);
    RaiseInvalidLocator("TCircleTool", locator);
}

TMinMaxCircleTool::TMinMaxCircleTool(TRasterCanvas& image, ImageMouseDispatcher& mouse) : circle_(image, mouse) {
    square_ = &Chain<TTransformSquare>();
    translate_ = &Chain<TTransformTranslate>();
    Chain<TTransformZoom>();
    TSharedVector& size = Keep({0.1, 0.1});
    AddCornerHandles(*square_, size, 0.45, 0.45, {translate_, square_});
    translate_->AttachWidget(AddHandle<TWidgetRelativeXY>(size, Keep({0, 0}), {translate_, square_}));
    auto& ratio = circle_.AddWidget<TWidgetRelativeXY>();
    ratio.SetSize(size);
    circle_.AttachRatioWidget(ratio);
}

void TMinMaxCircleTool::Reset() {
    circle_.SetVisible(false);
    ResetSquare(*translate_, *square_);
    circle_.SetInnerSize(20);
    square_->MinSideLength = 20;
}

std::string TMinMaxCircleTool::GetValue(const std::string& locator) const {
    const TVector xy = translate_->GetTranslation();
    if (auto value = CentreValue(locator, xy)) return *value;
    if (locator == "XY") return PairText(At(xy, 0), At(xy, 1));
    const double d = Side(*square_);
    const double inner = circle_.GetInnerRadius();
    // The difference is rounded once, from the unrounded inner radius. With d = 102 and inner =
    // 20.5 it is 30.5 and reads 30, while the two radii read 51 and 20.
    if (locator == "RadiusDifference") return RealText(RoundHalfEven(d / 2 - inner));
    if (locator == "MinCircle.Radius") return RealText(RoundHalfEven(inner));
    if (locator == "MaxCircle.Radius") return RealText(d / 2);
    if (locator == "MaxCircle.Perimeter") return RealText(d * kPi);
    // Uses the unrounded inner radius, unlike MinCircle.Radius.
    if (locator == "MinCircle.Perimeter") return RealText(inner * 2 * kPi);
    RaiseInvalidLocator("TMinMaxCircleTool", locator);
}

TPieTool::TPieTool(TRasterCanvas& image, ImageMouseDispatcher& mouse) : pie_(image, mouse) {
    square_ = &Chain<TTransformSquare>();
    translate_ = &Chain<TTransformTranslate>();
    Chain<TTransformZoom>();
    TSharedVector& size = Keep({0.1, 0.1});
    TSharedVector& angleSize = Keep({0.07, 0.07});
    auto& endHandle = pie_.AddWidget<TWidgetAngleFromCenter>();
    auto& beginHandle = pie_.AddWidget<TWidgetAngleFromCenter>();
    endHandle.SetSize(angleSize);
    beginHandle.SetSize(angleSize);
    // Binds both handles to the pie's angle and position vectors, which is why they are given a
    // size but no position here.
    pie_.AttachAngleWidgets(endHandle, beginHandle);
    AddCornerHandles(*square_, size, 0.45, 0.45, {translate_, square_});
    translate_->AttachWidget(AddHandle<TWidgetRelativeXY>(size, Keep({0, 0}), {translate_, square_}));
}

void TPieTool::Reset() {
    pie_.SetVisible(false);
    ResetSquare(*translate_, *square_);
    // Equal angles stand for the full circle in GetValue, so a reset pie reports the whole
    // perimeter.
    pie_.SetEndAngle(0);
    pie_.SetBeginAngle(0);
    square_->MinSideLength = 20;
}

std::string TPieTool::GetValue(const std::string& locator) const {
    if (auto value = CentreValue(locator, translate_->GetTranslation())) return *value;
    const double d = Side(*square_);
    const double b = NormalAngle(pie_.GetBeginAngle());
    const double e = NormalAngle(pie_.GetEndAngle());
    if (locator == "Angle.Begin") return RealText(b);
    if (locator == "Angle.End") return RealText(e);
    if (locator == "Perimeter") {
        // The arc is measured from begin up to end. With d = 100, begin pi/2 and end pi cover a
        // quarter turn, 78.5, which reads "79".
        if (e > b) return IntegerText(d * kPi * (e - b) / (2 * kPi));
        // The arc passes through 0, so it is the turn less the gap: begin pi and end pi/2 with d =
        // 100 leave three quarters, 235.6, which reads "236".
        if (e < b) return IntegerText(d * kPi * (1 - (b - e) / (2 * kPi)));
        return IntegerText(d * kPi);
    }
    if (locator == "Radius") return IntegerText(d / 2);
    RaiseInvalidLocator("TPieTool", locator);
}

TLineTool::TLineTool(TRasterCanvas& image, ImageMouseDispatcher& mouse) : line_(image, mouse) {
    transform_ = &Chain<TTransformLine>();
    Chain<TTransformZoom>();
    // Size and positions are codes of TTransformLine, not lengths: a box of 2 around (1, 1) has
    // the corners (0, 0) to (2, 2), and around (5, 1) the corners (4, 0) to (6, 2). Other values
    // would miss its table and raise an error.
    TSharedVector& size = Keep({2, 2});
    auto& first = AddHandle<TWidgetRelativeXY>(size, Keep({1, 1}), {transform_});
    auto& second = AddHandle<TWidgetRelativeXY>(size, Keep({5, 1}), {transform_});
    transform_->AttachWidgets(first, second);
}

// The end points stay where they were last dragged.
void TLineTool::Reset() { line_.SetVisible(false); }

std::string TLineTool::GetValue(const std::string& locator) const {
    for (const char* name : {"P1", "P2"}) {
        const std::string point = name;
        // Compares just the first two characters, so "P1.X" matches "P1" and leaves ".X". A
        // locator shorter than that cannot match, so substr below is always in range.
        if (locator.compare(0, point.size(), point) != 0) continue;
        const TPoint p = point == "P1" ? transform_->GetPoint1() : transform_->GetPoint2();
        const std::string rest = locator.substr(point.size());
        // A suffix other than these, as in "P1.Z", leaves the loop without a match and reaches the
        // error below.
        if (rest.empty()) return PairText(p.x, p.y);
        if (rest == ".X") return IntegerText(p.x);
        if (rest == ".Y") return IntegerText(p.y);
    }
    RaiseInvalidLocator("TLineTool", locator);
}

}  // namespace Korvane
