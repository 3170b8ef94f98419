// Included once per target (no include guard of its own): the candidate peaks of an accumulator
// (peak_candidates.h) for the sources that compile them per target.
#if defined(KORV_OPS_HOUGH_PEAK_CANDIDATES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_HOUGH_PEAK_CANDIDATES_INL_H_
#undef KORV_OPS_HOUGH_PEAK_CANDIDATES_INL_H_
#else
#define KORV_OPS_HOUGH_PEAK_CANDIDATES_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/coordinates.h"
#include "core/fix_edge.h"
#include "core/image.h"
#include "ops/hough/peak_candidates.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::hough_detail::HWY_NAMESPACE {

// Whether any of v[0 .. n) reaches low (a whole number of at least 1), tested without a branch
// per value; an integer type compares in its own width. With n a constant the loop vectorises
// (GCC at -O2 vectorises only loops that need no remainder).
template <class T>
bool AnyReaches(const T* v, std::int32_t n, double low) {
    int any = 0;
    if constexpr (std::is_integral_v<T>) {
        if (low > static_cast<double>(std::numeric_limits<T>::max())) return false;
        const T t = static_cast<T>(low);
        for (std::int32_t i = 0; i < n; ++i) any |= v[i] >= t ? 1 : 0;
    } else {
        for (std::int32_t i = 0; i < n; ++i) any |= static_cast<double>(v[i]) >= low ? 1 : 0;
    }
    return any != 0;
}

inline constexpr std::int32_t kPeakRun = 64;

template <class T>
bool RunReaches(const T* v, std::int32_t n, double low) {
    return n == kPeakRun ? AnyReaches(v, kPeakRun, low) : AnyReaches(v, n, low);
}

// Whether any of a row's n values reaches low: the largest value per lane over the row, so a row
// costs one vector maximum per vector of values and one test at the end (most rows of an
// accumulator reach nothing). NaN never wins a lane, as it reaches nothing.
template <class T>
bool RowReaches(const T* v, std::int32_t n, double low) {
    if constexpr (std::is_integral_v<T>) {
        if (low > static_cast<double>(std::numeric_limits<T>::max())) return false;
    }
#if HWY_TARGET != HWY_AVX3 && HWY_TARGET != HWY_AVX3_DL
    // Narrower registers: the largest values kept in one register as wide as they are (the loop
    // over a table of 64 bytes stored and reloaded it at every step).
    using V = typename simd::HWY_NAMESPACE::NativeVector<T>::type;
    constexpr auto kVectorLanes = static_cast<std::int32_t>(simd::HWY_NAMESPACE::NativeVector<T>::kLanes);
    V most = V{} + std::numeric_limits<T>::lowest();
    std::int32_t at = 0;
    for (; at + kVectorLanes <= n; at += kVectorLanes) {
        V x;
        std::memcpy(&x, v + at, sizeof x);
        most = x > most ? x : most;
    }
    T lanes[kVectorLanes];
    std::memcpy(lanes, &most, sizeof most);
    return AnyReaches(lanes, kVectorLanes, low) || (at < n && AnyReaches(v + at, n - at, low));
#endif
    constexpr std::int32_t kLanes = 64 / sizeof(T);
    T top[kLanes];
    std::fill_n(top, kLanes, std::numeric_limits<T>::lowest());
    std::int32_t c = 0;
    for (; c + kLanes <= n; c += kLanes)
        for (std::int32_t l = 0; l < kLanes; ++l) top[l] = v[c + l] > top[l] ? v[c + l] : top[l];
    return AnyReaches(top, kLanes, low) || (c < n && AnyReaches(v + c, n - c, low));
}

template <class T>
XYCoordTab PeakPositions(const NumImage<T>& acc, FixEdge edge, int minHits) {
    XYCoordTab positions;
    const std::int32_t h = acc.GetHeight(), w = acc.GetWidth();
    const double low = minHits;
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    const bool extend = edge == EdgeExtend;
    // Without repeated edges a mask that does not fit leaves nothing but zeros.
    const bool fits = h >= 3 && w >= 3;
    for (std::int32_t y = 0; y < h; ++y) {
        const T* row = acc.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * w;
        if (minHits >= 1 && !RowReaches(row, w, low)) continue;
        const bool borderRow = y == 0 || y == h - 1;
        // Most of an accumulator lies below minHits: a run of values none of which reaches it is
        // passed over at once.
        for (std::int32_t x0 = 0; x0 < w; x0 += kPeakRun) {
            const std::int32_t runEnd = std::min(w, x0 + kPeakRun);
            if (minHits >= 1 && !RunReaches(row + x0, runEnd - x0, low)) continue;
            for (std::int32_t x = x0; x < runEnd; ++x) {
                const T v = row[x];
                if (minHits >= 1 && !(static_cast<double>(v) >= low)) continue;
                T filtered = v;
                if (!extend && (!fits || borderRow || x == 0 || x == w - 1)) {
                    filtered = T{};
                } else if (!(v == T{})) {
                    for (std::int32_t dy = -1; dy <= 1 && !(filtered == T{}); ++dy) {
                        const std::int32_t ny = std::clamp(y + dy, 0, h - 1);
                        const T* nrow = acc.GetFirstPixelPtr() + static_cast<std::int64_t>(ny) * w;
                        for (std::int32_t dx = -1; dx <= 1; ++dx)
                            if (nrow[std::clamp(x + dx, 0, w - 1)] > v) {
                                filtered = T{};
                                break;
                            }
                    }
                }
                const double f = static_cast<double>(filtered);
                if (f >= low && f <= high) positions.push_back({x, y});
            }
        }
    }
    return positions;
}

}  // namespace QZ_Korvcore_V3::hough_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
