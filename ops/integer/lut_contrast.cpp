#include "ops/integer/lut_contrast.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/integer/lut_contrast.cpp"
#include <hwy/foreach_target.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/integer/histogram_calculation.h"
#include "ops/integer/lut.h"
#include "ops/integer/value_range_map.h"
#include "ops/ordinal/min_max_pixel.h"
#include "ops/ordinal/pixel_loops.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

#include "ops/integer/mirror_pass-inl.h"

#if HWY_ONCE
namespace QZ_Korvcore_V3 {

namespace {
// Every pixel v (min <= v <= max) becomes entry(v). 8- and 16-bit images compute the entries
// of the range alone and look their values up in vector lanes where they can (a byte permute;
// 16-bit permutes for a range of at most 256 values); wider images go through the range's
// table as before.
template <class T, class Entry>
void MapContrastRange(IntImage<T>& image, T min, T max, Entry entry) {
    if constexpr (sizeof(T) <= 2) {
        ordinal_detail::MapValueRange(OpCode::LUT, image, min, max, [&entry](T v) { return entry(v); });
    } else {
        integer_detail::MapValueRange(image, min, max, entry);
    }
}

// The stretch onto a span a whole number c of times the image's own (a shift, a mirror, a
// widening, a constant for c = 0), for 8- and 16-bit pixels: the entry of v is then
// trunc(y + 0.5) with y = low + c * (v - min) exact in double and far inside 32 bits, which is y
// itself where y >= 0 and y + 1 where y < 0. Stored by its low bits, that is low + c * d wrapping
// in T's width (d = v - min), plus one for the d of negative y: those form one run of d, found
// here, so the pixels are mapped by wrapping arithmetic in vector lanes with no table.
template <class T>
void StretchWholeTimes(IntImage<T>& image, T min, T low, std::int64_t span, std::int64_t times) {
    using ordinal_detail::Unsigned;
    using ordinal_detail::WrapAdd;
    using ordinal_detail::WrapMul;
    using ordinal_detail::WrapSub;
    const std::int64_t lo = low;
    // The d in [0, span] with lo + times * d < 0: [negativeFirst, negativeFirst + negatives).
    std::int64_t negativeFirst = 0, negatives = 0;
    if (times > 0) {
        negatives = lo < 0 ? std::min(span + 1, (-lo + times - 1) / times) : 0;
    } else if (times < 0) {
        negativeFirst = lo < 0 ? 0 : lo / -times + 1;
        negatives = std::max<std::int64_t>(0, span + 1 - negativeFirst);
    } else {
        negatives = lo < 0 ? span + 1 : 0;
    }
    const T c = static_cast<T>(static_cast<Unsigned<T>>(times));
    if (negatives == 0 && times == 1 && low == min) return;  // onto the image's own range: every entry is v
    if (negatives == 0) {
        return ordinal_detail::MapPixels(OpCode::LUT, image,
                                         [=](T v) { return WrapAdd(low, WrapMul(c, WrapSub(v, min))); });
    }
    const auto first = static_cast<Unsigned<T>>(negativeFirst), last = static_cast<Unsigned<T>>(negatives - 1);
    const T lowPlusOne = WrapAdd(low, T(1));
    ordinal_detail::MapPixels(OpCode::LUT, image, [=](T v) {
        const T d = WrapSub(v, min);
        const bool negative = static_cast<Unsigned<T>>(static_cast<Unsigned<T>>(d) - first) <= last;
        return WrapAdd(negative ? lowPlusOne : low, WrapMul(c, d));
    });
}
}  // namespace

template <class T>
void ContrastStretchLUT(IntImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("ContrastStretch", "image is not initialised");
    // The extremes in the pieces the map cuts, as the ordinal stretch finds them: the same
    // values as MinMaxPixel's, in about half its time for 16-bit pixels in the caches.
    const auto passes = ordinal_detail::JointPixelPasses<struct StretchLUTPasses>(OpCode::LUT, image);
    const auto [min, max] = ordinal_detail::MapExtremes(OpCode::LUT, image);
    if (min == max) return;

    // Differences in 64 bits: exact for every Int32 range too.
    const std::int64_t lo = low, first = min;
    if constexpr (sizeof(T) <= 2) {
        const std::int64_t span = static_cast<std::int64_t>(max) - first, onto = static_cast<std::int64_t>(high) - lo;
        if (onto % span == 0) return StretchWholeTimes(image, min, low, span, onto / span);
    }
    const double s = static_cast<double>(static_cast<std::int64_t>(high) - lo) /
                     static_cast<double>(static_cast<std::int64_t>(max) - first);
    MapContrastRange(image, min, max, [=](std::int64_t v) {
        return CastToInt<T>((static_cast<double>(v - first) * s + 0.5) + static_cast<double>(lo));
    });
}

template <class T>
void GammaLUT(IntImage<T>& image, double gamma) {
    if (!image.IsInitialised()) return RaiseOrDefer("Gamma", "image is not initialised");
    T min, max;
    MinMaxPixel(image, min, max);
    if (min == max) return;

    const std::int64_t first = min;
    const double range = static_cast<double>(static_cast<std::int64_t>(max) - first);
    MapContrastRange(image, min, max, [=](std::int64_t v) {
        const double curved = std::pow(static_cast<double>(v - first) / range, gamma);
        return CastToInt<T>((curved * range + static_cast<double>(first)) + 0.5);
    });
}

template <class T>
void HistogramEqualize(IntImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("HistogramEqualize", "image is not initialised");
    Histogram cumulative = CalcHistogram(image, HistogramPartialSum);
    if (DeferredErrorPending()) return;  // no histogram inside a parallel region

    const double min = cumulative.min;
    const double s = (static_cast<double>(cumulative.max) - min) / static_cast<double>(image.NrPixels());
    const std::vector<double>& bins = cumulative.bins;
    const std::int64_t first = cumulative.min;
    MapContrastRange(image, static_cast<T>(cumulative.min), static_cast<T>(cumulative.max), [&](std::int64_t v) {
        return CastToInt<T>(s * bins[static_cast<std::size_t>(v - first)] + min);
    });
}

template <class T>
void InvertLUT(IntImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("Invert", "image is not initialised");
    // min + max - v lies in [min, max], so arithmetic that wraps in T's width gives it exactly;
    // one subtraction in vector lanes costs less than a look-up, and the extremes come with it.
    const auto passes = ordinal_detail::JointPixelPasses<struct InvertLUTPasses>(OpCode::LUT, image);
    integer_detail::MirrorValueRange(OpCode::LUT, image);
}

#define KORV_INSTANTIATE(T)                                 \
    template void ContrastStretchLUT(IntImage<T>&, T, T);   \
    template void GammaLUT(IntImage<T>&, double);           \
    template void HistogramEqualize(IntImage<T>&);          \
    template void InvertLUT(IntImage<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
