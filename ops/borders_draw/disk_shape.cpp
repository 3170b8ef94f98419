// The disk drawn as one run of pixels per row. The rule tested at a pixel, sqrt(dx^2 + dy^2) -
// reach <= 0.5 in doubles, only weakens as |dx| or |dy| grows (the squares, the sum, the square
// root and the subtraction each round monotonically), so a row holds the offsets up to a largest
// one, never more than the row nearer the centre holds. The rows are walked outwards from the
// centre, the two rows at one offset sharing their run.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/error.h"
#include "ops/borders_draw/clear_first.h"
#include "ops/borders_draw/shapes.h"

namespace QZ_Korvcore_V3 {

namespace {
bool DiskRule(std::int64_t dx, std::int64_t dy, double reach) {
    const double sum =
        static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * static_cast<double>(dy);
    return std::sqrt(sum) - reach <= 0.5;
}

// The largest k in [0, limit] with inside(k), for inside true at 0 and falling once as k grows.
// `guess` (clamped into the range) is tried first: when it is the answer, two tests find it;
// otherwise bisection over the side it points to.
template <class Inside>
std::int64_t LargestInside(std::int64_t limit, std::int64_t guess, Inside inside) {
    std::int64_t lo = 0, hi = limit;
    guess = std::clamp<std::int64_t>(guess, 0, limit);
    if (inside(guess)) {
        if (guess == limit || !inside(guess + 1)) return guess;
        lo = guess + 1;
    } else {
        hi = guess - 1;
    }
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo + 1) / 2;
        if (inside(mid)) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// Where the rule's boundary lies in exact arithmetic: the offset whose distance is reach + 0.5.
std::int64_t BoundaryGuess(double reach, std::int64_t dy) {
    const double outer = reach + 0.5;
    const double squared = outer * outer - static_cast<double>(dy) * static_cast<double>(dy);
    if (!(squared > 0.0)) return 0;
    const double k = std::floor(std::sqrt(squared));
    return k < 9.0e18 ? static_cast<std::int64_t>(k) : INT64_MAX;
}

// floor(sqrt(n)) for 0 <= n < 2^53.
std::int64_t FloorSqrt(std::int64_t n) {
    auto q = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (q * q > n) --q;
    while ((q + 1) * (q + 1) <= n) ++q;
    return q;
}

// Offsets below 2^26 square and add exactly in a double, so the rule depends on the integer
// dx^2 + dy^2 alone and holds exactly up to a largest sum, found once; each row's run then
// follows in integers. Larger offsets (a centre far outside the image) test the rule itself.
constexpr std::int64_t kExactOffsets = std::int64_t{1} << 26;

// The largest s in [0, limit] for which the rule holds at a sum of s, or -1 for none.
std::int64_t LargestSum(double reach, std::int64_t limit) {
    auto holds = [reach](std::int64_t s) { return std::sqrt(static_cast<double>(s)) - reach <= 0.5; };
    if (!holds(0)) return -1;
    std::int64_t lo = 0, hi = limit;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo + 1) / 2;
        if (holds(mid)) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// Runs reach the rows cy - dy and cy + spread + dy for dy = 0, 1, ... (the latter only for
// dy > -spread, so the centre row counts once); the offsets of the rows in the image form one
// stretch. reach(dy, k) gives the run's half-length at row offset dy, capped where it covers the
// image's width, given k, the one at dy - 1 (or -1 at the first row); -1 when the rule fails at
// the run's centre, and so at every row further out.
template <class T, class Reach>
void FillRows(NumImage<T>& image, std::int64_t cx, std::int64_t cy, std::int64_t spread, const T value, Reach reach) {
    const std::int64_t width = image.GetWidth(), height = image.GetHeight();
    T* pixels = image.GetFirstPixelPtr();
    std::int64_t k = -1;
    for (std::int64_t dy = cy >= height ? cy - (height - 1) : cy < 0 ? -(cy + spread) : 0;; ++dy) {
        const std::int64_t upper = cy - dy, lower = cy + spread + dy;
        const bool upperIn = upper >= 0 && upper < height;
        const bool lowerIn = dy + spread > 0 && lower >= 0 && lower < height;
        if (!upperIn && !lowerIn) return;
        k = reach(dy, k);
        if (k < 0) return;
        const std::int64_t first = std::max<std::int64_t>(cx - k, 0);
        const std::int64_t last = std::min<std::int64_t>(cx + spread + k, width - 1);
        if (first > last) continue;
        // std::fill (memset for bytes) is faster on long runs than the vector loop of
        // fill_detail::FillPixels, and as fast on short ones.
        if (upperIn) std::fill_n(pixels + upper * width + first, last + 1 - first, value);
        if (lowerIn) std::fill_n(pixels + lower * width + first, last + 1 - first, value);
    }
}
}  // namespace

template <class T>
void DiskShape(NumImage<T>& image, const XYCoord& centre, double radius, const T& value,
               ZeroOrOriginal zeroOrOriginal) {
    if (!image.IsInitialised()) return RaiseOrDefer("DiskShape", "image is not initialised");
    ClearFirst(image, zeroOrOriginal);
    const std::int64_t width = image.GetWidth(), height = image.GetHeight();
    const std::int64_t halfW = width / 2, halfH = height / 2;
    const bool centred = width % 2 == 0 && height % 2 == 0 && (centre.x == halfW || centre.x == halfW - 1) &&
                         (centre.y == halfH || centre.y == halfH - 1);
    // Centred: offsets from the middle pair of columns (cx, cx + 1) and rows (cy, cy + 1).
    const std::int64_t cx = centred ? halfW - 1 : centre.x, cy = centred ? halfH - 1 : centre.y;
    const std::int64_t spread = centred ? 1 : 0;
    const double reach = centred ? radius - 1 : radius;
    // The largest column and row offsets any pixel of the image has.
    const std::int64_t kLimit = std::max(std::abs(cx), std::abs(cx + spread - (width - 1)));
    const std::int64_t dyLimit = std::max(std::abs(cy), std::abs(cy + spread - (height - 1)));
    if (kLimit < kExactOffsets && dyLimit < kExactOffsets) {
        const std::int64_t largest = LargestSum(reach, kLimit * kLimit + dyLimit * dyLimit);
        return FillRows(image, cx, cy, spread, value, [=](std::int64_t dy, std::int64_t k) -> std::int64_t {
            const std::int64_t room = largest - dy * dy;
            if (room < 0) return -1;
            // Mostly the run before or a few shorter.
            for (int step = 0; step < 4 && k >= 0; ++step, --k)
                if (k * k <= room) return k;
            return std::min(kLimit, FloorSqrt(room));
        });
    }
    FillRows(image, cx, cy, spread, value, [=](std::int64_t dy, std::int64_t k) -> std::int64_t {
        const auto inRow = [=](std::int64_t dx) { return DiskRule(dx, dy, reach); };
        std::int64_t limit = kLimit;
        if (k >= 0) {
            // The run before fails past its end here too: a few tests downwards, then a search.
            const std::int64_t stop = std::max<std::int64_t>(k - 4, -1);
            while (k > stop && !inRow(k)) --k;
            if (k > stop) return k;
            if (k < 0) return -1;
            limit = k;
        }
        if (!inRow(0)) return -1;
        return LargestInside(limit, BoundaryGuess(reach, dy), inRow);
    });
}

#define KORV_INSTANTIATE(T) \
    template void DiskShape(NumImage<T>&, const XYCoord&, double, const T&, ZeroOrOriginal);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
