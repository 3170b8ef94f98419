#pragma once
// Where the main window's child windows go in its multiple-document area: inside the part the
// user sees and never larger than it (a larger picture scrolls), new ones cascaded from the top
// left, each one step right and down of the one before.

namespace Korvane {

struct ChildRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ChildRect&) const = default;
};

// `wanted` cut to the area's size and moved, as little as needed, so that it lies inside the
// area. An area without extent (not laid out yet) leaves it as it is.
ChildRect FitInArea(ChildRect wanted, int areaWidth, int areaHeight);

class Cascade {
public:
    explicit Cascade(int step) : step_(step > 0 ? step : 1) {}
    // The place of the next new child of that size: one step on from the previous one, or the
    // top left again when the child would not fit there.
    ChildRect Next(int width, int height, int areaWidth, int areaHeight);

private:
    int step_;
    int next_ = 0;
};

}  // namespace Korvane
