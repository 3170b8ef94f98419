/*
 * Finds the smallest value, the smallest value above zero, or that together with the largest, in
 * one pass over the pixels. The public functions check the image and then share one scan, which
 * splits the pixels into ranges, folds each range to a pair and merges the pairs.
 */
#include "ops/ordinal/pixel_extremes.h"

#include <cstdint>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/span_extremes.h"
#include "ops/ordinal/statistics_kernels.h"
#include "parallel/mcp_calib.h"
#include "parallel/reduction.h"

namespace QZ_Korvcore_V3 {

namespace {
template <class T>
constexpr T kMinStart = std::numeric_limits<T>::max();
// lowest() rather than min(), which for the real types is the smallest positive normal value and
// would hide negative pixels.
template <class T>
constexpr T kMaxStart = std::numeric_limits<T>::lowest();

template <class T>
using Extremes = std::pair<T, T>;

// Pixels a range of the parallel form takes at least.
constexpr std::int64_t kMinPiece = 65536;

// Without withMax the second value skips the zero step below, so such callers take only the first.
template <detail::LowerOf lower, bool withMax, class T>
Extremes<T> ScanExtremes(const OrdImage<T>& image, OpCode op) {
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    // Which pixels a range takes does not change its share of the extremes: few long ranges, each
    // ending in a fold of its vector lanes.
    const Extremes<T> found = ParallelCombine(
        UseParallel(op, n), n, kMinPiece, Extremes<T>{kMinStart<T>, kMaxStart<T>},
        [pixels](std::int64_t begin, std::int64_t end) {
            return detail::SpanExtremes<lower>(pixels, begin, end);
        },
        [](const Extremes<T>& a, const Extremes<T>& b) {
            // A range with nothing to offer keeps the start values and loses every comparison: for
            // 8-bit unsigned pixels, {3, 90} merged with {255, 0} stays {3, 90}. Since -0 and +0
            // compare equal, a tie keeps a's zero.
            return Extremes<T>{b.first < a.first ? b.first : a.first, b.second > a.second ? b.second : a.second};
        });
    // A positive smallest value is never zero.
    const T lo = lower == detail::LowerOf::AllPixels ? detail::FirstZeroAs(pixels, n, found.first) : found.first;
    return {lo, withMax ? detail::FirstZeroAs(pixels, n, found.second) : found.second};
}
}  // namespace

template <class T>
T MinPixelT(const OrdImage<T>& image) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("MinPixelT", "image is not initialised");
        // Reached when the error is deferred instead of thrown; the value equals that of an image
        // without a qualifying pixel.
        return kMinStart<T>;
    }
    return ScanExtremes<detail::LowerOf::AllPixels, false>(image, OpCode::MinPixel).first;
}

template <class T>
T MinLabel(const OrdImage<T>& image) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("MinLabel", "image is not initialised");
        return kMinStart<T>;
    }
    return ScanExtremes<detail::LowerOf::AboveZero, false>(image, OpCode::MinLabel).first;
}

template <class T>
void MinMaxLabel(const OrdImage<T>& image, T& min, T& max) {
    min = kMinStart<T>;
    max = kMaxStart<T>;
    if (!image.IsInitialised()) return RaiseOrDefer("MinMaxLabel", "image is not initialised");
    // min can end above max: an all-zero 8-bit unsigned image gives min 255 and max 0.
    std::tie(min, max) = ScanExtremes<detail::LowerOf::AboveZero, true>(image, OpCode::MinMaxLabel);
}

// The templates are defined in this source, so other sources can link only to the pixel types
// instantiated here.
#define KORV_INSTANTIATE(T)                      \
    template T MinPixelT(const OrdImage<T>&);    \
    template T MinLabel(const OrdImage<T>&);     \
    template void MinMaxLabel(const OrdImage<T>&, T&, T&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
