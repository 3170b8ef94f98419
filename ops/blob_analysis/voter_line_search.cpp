#include "ops/blob_analysis/voter_line_search.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/blob_analysis/voter_line_search.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// The accumulator column of every voter's distance along (c, s), `spare` (the row's width) when
// it lies outside [minR, maxR] or its column outside the row; with kMultiply the division by the
// step is the product with its exact reciprocal, with kUnit (minR 0, step 1) nothing: r - 0 and
// r * 1 are r. Apart from the votes, so that this loop vectorises, and clamped here so that the
// vote loop is only loads and increments.
enum class Scale { kUnit, kMultiply, kDivide };
template <Scale kScale>
void VoterColumns(const LineVoters& voters, double c, double s, const HLParams& p, double reciprocal,
                  std::uint32_t spare, std::uint32_t* col) {
    const std::size_t n = voters.xs.size();
    const double* xs = voters.xs.data();
    const double* ys = voters.ys.data();
    const double minR = p.minR, maxR = p.maxR, deltaR = p.deltaR;
    std::size_t first = 0;
#if HWY_TARGET > HWY_AVX3
    // Without masked vector instructions GCC moves the sum that only the voters inside take into
    // a branch, which keeps the plain loop scalar: the same rule on whole vectors first.
    using V = simd::HWY_NAMESPACE::NativeVector<double>::type;
    constexpr std::size_t kN = simd::HWY_NAMESPACE::NativeVector<double>::kLanes;
    typedef std::int32_t I32 __attribute__((vector_size(kN * 4)));
    typedef std::uint32_t U32 __attribute__((vector_size(kN * 4)));
    const V zero{};
    for (; first + kN <= n; first += kN) {
        V x, y;
        std::memcpy(&x, xs + first, sizeof x);
        std::memcpy(&y, ys + first, sizeof y);
        const V r = x * c + y * s;
        const auto inside = (r >= minR) & (r <= maxR);
        V scaled = r;
        if constexpr (kScale == Scale::kMultiply) scaled = (r - minR) * reciprocal;
        else if constexpr (kScale == Scale::kDivide) scaled = (r - minR) / deltaR;
        const V value = inside ? scaled + 0.5 : zero - 1.0;
        const U32 column = reinterpret_cast<U32>(__builtin_convertvector(value, I32));
        const U32 kept = column < spare ? column : U32{} + spare;
        std::memcpy(col + first, &kept, sizeof kept);
    }
#endif
#pragma omp simd
    for (std::size_t k = first; k < n; ++k) {
        const double r = xs[k] * c + ys[k] * s;
        const bool inside = r >= minR && r <= maxR;
        const double scaled = kScale == Scale::kUnit       ? r
                              : kScale == Scale::kMultiply ? (r - minR) * reciprocal
                                                           : (r - minR) / deltaR;
        // -1 becomes the largest unsigned value, and so the spare column too.
        const auto column = static_cast<std::uint32_t>(static_cast<std::int32_t>(inside ? scaled + 0.5 : -1.0));
        col[k] = column < spare ? column : spare;
    }
}

// One vote per column into the row, counted in T (8- and 16-bit counts wrap); columns equal to
// `width` are the spare count of votes outside the row. Neighbouring voters vote in the same or
// in alternating cells: counted in one cell, each vote would wait for the one before it to be
// written. The votes go in turn to four counts per cell, which are added up at the end and left
// at zero for the next row; `counts` holds zeros, 4 * (width + 1) of them.
template <class T>
void CastVotes(const std::uint32_t* col, std::size_t n, T* row, std::int32_t width, std::vector<std::uint32_t>& counts) {
    const auto stride = static_cast<std::size_t>(width) + 1;
    std::uint32_t* const a = counts.data();
    std::uint32_t* const b = a + stride;
    std::uint32_t* const c = b + stride;
    std::uint32_t* const d = c + stride;
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        ++a[col[k]];
        ++b[col[k + 1]];
        ++c[col[k + 2]];
        ++d[col[k + 3]];
    }
    for (; k < n; ++k) ++a[col[k]];
#pragma omp simd
    for (std::int32_t x = 0; x < width; ++x) {
        row[x] = static_cast<T>(a[x] + b[x] + c[x] + d[x]);
        a[x] = b[x] = c[x] = d[x] = 0;
    }
    a[width] = b[width] = c[width] = d[width] = 0;
}

// The accumulator rows [rowBegin, rowEnd) of nR columns each, from acc on.
template <class T>
void VoteRows(const LineVoters& voters, const HLParams& p, double reciprocal, bool unit, bool exactReciprocal,
              std::int32_t nR, std::int64_t rowBegin, std::int64_t rowEnd, T* acc) {
    const std::size_t n = voters.xs.size();
    std::vector<std::uint32_t> columns(n);
    const auto spare = static_cast<std::uint32_t>(nR);
    std::vector<std::uint32_t> counts(4 * (static_cast<std::size_t>(nR) + 1), 0);
    for (std::int64_t i = rowBegin; i < rowEnd; ++i) {
        const double phi = static_cast<std::int32_t>(i) * p.deltaPhi + p.minPhi;
        const double c = std::cos(phi), s = std::sin(phi);
        if (unit) VoterColumns<Scale::kUnit>(voters, c, s, p, reciprocal, spare, columns.data());
        else if (exactReciprocal) VoterColumns<Scale::kMultiply>(voters, c, s, p, reciprocal, spare, columns.data());
        else VoterColumns<Scale::kDivide>(voters, c, s, p, reciprocal, spare, columns.data());
        CastVotes(columns.data(), n, acc + i * nR, nR, counts);
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
std::vector<HTLineResult> FindBestLinesOfVoters(const LineVoters& voters, HLParams& params, int nrLines,
                                                double minRDistance, double minPhiDistance, int minHits) {
    constexpr const char* kTransform = "HoughLineT";
    if (!CheckHLParams(kTransform, params)) return {};
    HLParams p = params;
    if (p.minR == p.maxR) p.deltaR = 1.0;
    if (p.minPhi == p.maxPhi) p.deltaPhi = 1.0;
    const double rows = (p.maxPhi - p.minPhi + p.deltaPhi) / p.deltaPhi + 0.5;
    const double cols = (p.maxR - p.minR + p.deltaR) / p.deltaR + 0.5;
    if (!(rows < 2147483648.0) || !(cols < 2147483648.0)) {
        RaiseOrDefer(kTransform, "accumulator too large: reduce the ranges or enlarge the steps");
        return {};
    }
    const std::int32_t nPhi = static_cast<std::int32_t>(rows), nR = static_cast<std::int32_t>(cols);
    if (!ImageSizeAllowed(nPhi, nR, sizeof(T))) {
        RaiseOrDefer(kTransform, ImageTooLargeMessage(nPhi, nR));
        return {};
    }
    params = p;
    // Every row is written whole below.
    NumImage<T> accumulator;
    accumulator.ResizeUninitialised(HeightWidth{nPhi, nR});
    if (!accumulator.IsInitialised()) return {};

    // A step that is a power of two has an exact reciprocal: multiplying by it rounds exactly as
    // dividing does, and costs far less in the column loop.
    int exponent = 0;
    const double reciprocal = 1.0 / p.deltaR;
    const bool exactReciprocal = std::frexp(p.deltaR, &exponent) == 0.5 && reciprocal * p.deltaR == 1.0;
    const bool unit = p.minR == 0.0 && p.deltaR == 1.0;

    // Each angle's row of votes is its own: rows are shared out among the threads.
    ParallelRanges(UseParallel(OpCode::FindCornersRectangle, std::int64_t{nPhi} * static_cast<std::int64_t>(voters.xs.size())),
                   nPhi, [&](std::int64_t rowBegin, std::int64_t rowEnd) {
        KORV_DISPATCH(VoteRows<T>)(voters, p, reciprocal, unit, exactReciprocal, nR, rowBegin, rowEnd,
                                   accumulator.GetFirstPixelPtr());
    });
    if (DeferredErrorPending()) return {};
    return HTBestLines(accumulator, params, nrLines, minRDistance, minPhiDistance, minHits);
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template std::vector<HTLineResult> FindBestLinesOfVoters<T>(const LineVoters&, HLParams&, int, double, double, \
                                                             int);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
