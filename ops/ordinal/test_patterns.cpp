#include "ops/ordinal/test_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {
// A term as it enters the pixel: 32-bit integer for the integer types, the pixel type otherwise.
template <class T>
using Term = std::conditional_t<std::is_floating_point_v<T>, T, std::int32_t>;

template <class T>
Term<T> AsTerm(double value) {
    if constexpr (std::is_floating_point_v<T>) return static_cast<T>(value);
    else return TruncToInt32(value);
}

// The pixel of the present terms: integer sums wrap in 32 bits and keep the pixel type's low
// bits; real sums start from 0.
template <class T>
T Combine(bool hasX, Term<T> tx, bool hasY, Term<T> ty) {
    if constexpr (std::is_floating_point_v<T>) {
        T sum = 0;
        if (hasX) sum += tx;
        if (hasY) sum += ty;
        return sum;
    } else {
        std::uint32_t sum = 0;
        if (hasX) sum += static_cast<std::uint32_t>(tx);
        if (hasY) sum += static_cast<std::uint32_t>(ty);
        return static_cast<T>(sum);
    }
}

// Fills the image from term(i, period) for the columns and the rows. The column terms are the
// same in every row and are computed once.
template <class T, class TermOf>
void FillPattern(OrdImage<T>& image, OpCode op, int px, int py, TermOf term) {
    if (px <= 0 && py <= 0) {
        std::fill_n(image.GetFirstPixelPtr(), image.NrPixels(), T{});
        return;
    }
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const bool hasX = px >= 1, hasY = py >= 1;
    std::vector<Term<T>> columns(static_cast<std::size_t>(w));
    if (hasX)
        for (std::int32_t x = 0; x < w; ++x) columns[x] = AsTerm<T>(term(x % px, px));
    T* pixels = image.GetFirstPixelPtr();
    const Term<T>* cols = columns.data();
    ParallelRanges(UseParallel(op, image.NrPixels()), h, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            const Term<T> ty = hasY ? AsTerm<T>(term(static_cast<std::int32_t>(y % py), py)) : Term<T>{};
            T* row = pixels + y * w;
            for (std::int32_t x = 0; x < w; ++x) row[x] = Combine<T>(hasX, cols[x], hasY, ty);
        }
    });
}
}  // namespace

template <class T>
void RampPattern(OrdImage<T>& image, int px, int py, double v) {
    if (!image.IsInitialised()) return RaiseOrDefer("RampPattern", "image is not initialised");
    FillPattern(image, OpCode::RampPattern, px, py, [v](std::int32_t i, std::int32_t period) {
        return (v / static_cast<double>(period - 1)) * static_cast<double>(i);
    });
}

template <class T>
void SinusPattern(OrdImage<T>& image, int px, int py, double v) {
    if (!image.IsInitialised()) return RaiseOrDefer("SinusPattern", "image is not initialised");
    const double twoPi = 8.0 * std::atan(1.0);
    FillPattern(image, OpCode::SinusPattern, px, py, [v, twoPi](std::int32_t i, std::int32_t period) {
        return std::sin((static_cast<double>(i) / static_cast<double>(period)) * twoPi) * v;
    });
}

#define KORV_INSTANTIATE(T)                                   \
    template void RampPattern(OrdImage<T>&, int, int, double); \
    template void SinusPattern(OrdImage<T>&, int, int, double);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
