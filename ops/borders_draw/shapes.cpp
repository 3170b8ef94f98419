#include "ops/borders_draw/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/error.h"
#include "ops/borders_draw/clear_first.h"

namespace QZ_Korvcore_V3 {

namespace {
// Positions are held in 64 bits: centre plus offset never wraps.
template <class T>
class Plotter {
public:
    Plotter(NumImage<T>& image, const T& value)
        : pixels_(image.GetFirstPixelPtr()), width_(image.GetWidth()), height_(image.GetHeight()), value_(value) {}
    void operator()(std::int64_t x, std::int64_t y) const {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) pixels_[y * width_ + x] = value_;
    }
    std::int64_t Width() const { return width_; }
    std::int64_t Height() const { return height_; }

private:
    T* pixels_;
    std::int64_t width_, height_;
    T value_;
};

// Every outline point lies within one pixel of the radius; when that ring misses the image no
// step can plot anything, so the stepping (as long as the radius) is skipped.
bool RingMayCrossImage(std::int64_t x, std::int64_t y, std::int64_t r, std::int64_t width, std::int64_t height) {
    auto gap = [](std::int64_t c, std::int64_t size) { return c < 0 ? -c : c >= size ? c - (size - 1) : 0; };
    auto far = [](std::int64_t c, std::int64_t size) { return std::max(std::abs(c), std::abs(c - (size - 1))); };
    const double nearest = std::hypot(static_cast<double>(gap(x, width)), static_cast<double>(gap(y, height)));
    const double farthest = std::hypot(static_cast<double>(far(x, width)), static_cast<double>(far(y, height)));
    return static_cast<double>(r) + 2.0 >= nearest && static_cast<double>(r) - 2.0 <= farthest;
}

// The steps of the octant at which any of the eight mirrored points can fall inside the image:
// a point's column or row is centre +- the step, so at most four stretches of steps, each no
// longer than a side of the image. Sorted and merged, clipped to the steps 1..r.
std::vector<std::pair<std::int64_t, std::int64_t>> UsefulSteps(std::int64_t x, std::int64_t y, std::int64_t r,
                                                                std::int64_t width, std::int64_t height) {
    std::vector<std::pair<std::int64_t, std::int64_t>> spans = {
        {-x, width - 1 - x}, {x - (width - 1), x}, {-y, height - 1 - y}, {y - (height - 1), y}};
    for (auto& [lo, hi] : spans) lo = std::max<std::int64_t>(lo, 1), hi = std::min(hi, r);
    std::erase_if(spans, [](const auto& span) { return span.first > span.second; });
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

// The midpoint stepping below keeps b as the largest value with a^2 + b(b-1) < r^2 for as long as
// b stays at least two above a (by induction over the steps; near the end of the octant it may
// differ by one), so the stepping can resume anywhere in that stretch. Sums stay below 2^63 for
// any int radius.
std::int64_t OctantRow(std::int64_t a, std::int64_t r) {
    const std::int64_t room = r * r - a * a;
    auto fits = [room](std::int64_t b) { return b * (b - 1) < room; };
    std::int64_t b = static_cast<std::int64_t>(std::floor((1.0 + std::sqrt(1.0 + 4.0 * static_cast<double>(room))) / 2));
    b = std::clamp<std::int64_t>(b, 0, r);
    while (b > 0 && !fits(b)) --b;
    while (b < r && fits(b + 1)) ++b;
    return b;
}

// The midpoint stepping's state after step a, with its second-order differences: d decides step
// a + 1 (a step down in b when d >= 0).
struct OctantStep {
    std::int64_t a, b, d, dE, dSE;

    explicit OctantStep(std::int64_t r) : a(0), b(r), d(1 - r), dE(3), dSE(5 - 2 * r) {}

    // The state after step a of a circle of radius r, as the steps before would leave it.
    void ResumeAt(std::int64_t at, std::int64_t r) {
        a = at;
        b = OctantRow(a, r);
        d = (a + 1) * (a + 1) + b * (b - 1) - r * r;
        dE = 2 * a + 3;
        dSE = 2 * a + 5 - 2 * b;
    }

    // The next step; true when b fell.
    bool Next() {
        const bool down = d >= 0;
        if (down) {
            d += dSE;
            dSE += 4;
            --b;
        } else {
            d += dE;
            dSE += 2;
        }
        dE += 2;
        ++a;
        return down;
    }
};

// The midpoint stepping of a circle that lies wholly inside the image: every point is plotted
// without a test, through row pointers that follow a and b (row y + b, y - b, y + a, y - a, each
// at the centre's column): the bounds tests cost most where the image is in the caches.
template <class T>
void OctantInside(T* pixels, std::int64_t width, std::int64_t x, std::int64_t y, std::int64_t r, const T v) {
    T* belowB = pixels + (y + r) * width + x;
    T* aboveB = pixels + (y - r) * width + x;
    T* belowA = pixels + y * width + x;
    T* aboveA = belowA;
    OctantStep step(r);
    std::int64_t& a = step.a;
    std::int64_t& b = step.b;
    do {
        if (step.Next()) {
            belowB -= width;
            aboveB += width;
        }
        belowA += width;
        aboveA -= width;
        if (b >= a) {
            belowB[a] = v;
            belowB[-a] = v;
            aboveB[a] = v;
            aboveB[-a] = v;
            if (b > a) {
                belowA[b] = v;
                belowA[-b] = v;
                aboveA[b] = v;
                aboveA[-b] = v;
            }
        }
    } while (b > a);
}

// Whether the state after step s follows from OctantRow: the rule held at every step up to s
// (b - a falls with every step, so checking the last step suffices).
bool CanResumeAfter(std::int64_t s, std::int64_t r) { return s == 0 || OctantRow(s - 1, r) >= s + 1; }
}  // namespace

// Midpoint stepping through one octant with second-order differences. Steps whose points all
// fall outside the image are skipped (a radius of 2^31 beside the image would otherwise take
// billions of steps); the stepping resumes from the state the skipped steps would have left.
template <class T>
void CircleShape(NumImage<T>& image, const XYCoord& centre, int radius, const T& value, ZeroOrOriginal zeroOrOriginal) {
    if (!image.IsInitialised()) return RaiseOrDefer("CircleShape", "image is not initialised");
    ClearFirst(image, zeroOrOriginal);
    const Plotter<T> plot(image, value);
    const std::int64_t x = centre.x, y = centre.y, r = radius;
    plot(x + r, y);
    plot(x, y + r);
    plot(x - r, y);
    plot(x, y - r);
    if (r <= 0) return;
    if (x - r >= 0 && x + r < plot.Width() && y - r >= 0 && y + r < plot.Height())
        return OctantInside(image.GetFirstPixelPtr(), plot.Width(), x, y, r, value);
    if (!RingMayCrossImage(x, y, r, plot.Width(), plot.Height())) return;
    const auto useful = UsefulSteps(x, y, r, plot.Width(), plot.Height());
    auto span = useful.begin();
    OctantStep step(r);
    const std::int64_t& a = step.a;
    const std::int64_t& b = step.b;
    do {
        while (span != useful.end() && span->second <= a) ++span;
        if (span == useful.end()) return;
        if (span->first > a + 1) {
            // To the step before the next useful one, or as far towards it as the rule allows.
            std::int64_t lo = a, hi = span->first - 1;
            while (lo < hi) {
                const std::int64_t mid = lo + (hi - lo + 1) / 2;
                if (CanResumeAfter(mid, r)) lo = mid;
                else hi = mid - 1;
            }
            if (lo > a) {
                step.ResumeAt(lo, r);
                if (b <= a) return;
            }
        }
        step.Next();
        if (b >= a) {
            plot(x + a, y + b);
            plot(x - a, y + b);
            plot(x + a, y - b);
            plot(x - a, y - b);
            if (b > a) {
                plot(x + b, y + a);
                plot(x - b, y + a);
                plot(x + b, y - a);
                plot(x - b, y - a);
            }
        }
    } while (b > a);
}

#define KORV_INSTANTIATE(T) \
    template void CircleShape(NumImage<T>&, const XYCoord&, int, const T&, ZeroOrOriginal);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
