/*
 * Replaces each pixel by a statistic of the pixels that a mask's non-zero cells select around it.
 * Both public functions hand the shared frame two callbacks: one refuses a mask that would leave
 * nothing to average, the other turns the frame's offset table into a prepared object. That
 * object's worker then computes a row at a time, reading neighbours as origin[c + offset] with no
 * bounds test, so the source must be readable at every selected offset.
 */
#include "ops/filters/sigma_variance_filters.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

namespace QZ_Korvcore_V3 {

namespace {

// a - b in 32-bit two's complement.
inline std::int32_t WrappedDifference(std::int32_t a, std::int32_t b) {
    // Subtracting as unsigned makes overflow wrap, where signed overflow would be undefined:
    // 2147483647 - (-1) gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// |x| in 32-bit two's complement: the smallest value stays itself.
inline std::int32_t WrappedAbs(std::int32_t x) {
    return x < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x)) : x;
}

template <class T>
struct SigmaPrepared {
    // Relative to the pixel, in elements; the origin's own cell takes part in the mean if it is
    // set.
    std::vector<int> offsets;
    T deviation;
    int n = 0;

    struct RowWorker {
        // Points back into the prepared object, which must therefore stay alive and in place while
        // the worker runs.
        const SigmaPrepared* p;
        void Row(const T* origin, T* out, std::int32_t count) const {
            const std::size_t n = p->offsets.size();
            for (std::int32_t c = 0; c < count; ++c) {
                double sum = 0.0;
                for (std::size_t j = 0; j < n; ++j) sum += static_cast<double>(origin[c + p->offsets[j]]);
                const T v = origin[c];
                if constexpr (std::is_integral_v<T>) {
                    // Selected values 10, 20 and 25 sum to 55, and 55 / 3 truncates to 18. For a
                    // pixel of 20 the distance is 2, so a deviation of 3 stores 18 and a deviation
                    // of 2 keeps 20.
                    const std::int32_t mean = TruncToInt32(sum / static_cast<double>(n));
                    const std::int32_t d = WrappedAbs(WrappedDifference(mean, static_cast<std::int32_t>(v)));
                    out[c] = d < static_cast<std::int32_t>(p->deviation) ? static_cast<T>(mean) : v;
                } else {
                    const T mean = static_cast<T>(sum / static_cast<double>(n));
                    const T d = std::abs(static_cast<T>(mean - v));
                    // A NaN distance makes this comparison false, so the pixel is kept.
                    out[c] = p->deviation > d ? mean : v;
                }
            }
        }
    };
    RowWorker Worker() const { return RowWorker{this}; }
};

template <class T>
struct VariancePrepared {
    std::vector<int> offsets;  // the origin's own entry dropped
    int n = 0;

    struct RowWorker {
        const VariancePrepared* p;
        void Row(const T* origin, T* out, std::int32_t count) const {
            const std::size_t e = p->offsets.size();
            for (std::int32_t c = 0; c < count; ++c) {
                const T v = origin[c];
                double sum = 0.0;
                for (std::size_t j = 0; j < e; ++j) {
                    const T u = origin[c + p->offsets[j]];
                    double diff;
                    if constexpr (std::is_integral_v<T>)
                        diff = WrappedDifference(static_cast<std::int32_t>(v), static_cast<std::int32_t>(u));
                    else
                        diff = static_cast<T>(v - u);
                    // Squared in double because the square may not fit 32 bits: 65535 * 65535 is
                    // 4294836225.
                    sum += diff * diff;
                }
                // A pixel of 10 with neighbours 13 and 6 gives (9 + 16) / 2 = 12.5, whose root
                // 3.54 becomes 3 for integer types.
                const double r = std::sqrt(sum / static_cast<double>(e));
                out[c] = NumericCast<T>(r);
            }
        }
    };
    RowWorker Worker() const { return RowWorker{this}; }
};

// The selected cells other than the origin.
int SelectedNeighbours(const Mask<int>& mask) {
    // The origin may lie outside the mask, so this is tested before its cell is indexed.
    const bool originInside = mask.orgX >= 0 && mask.orgX < mask.width && mask.orgY >= 0 && mask.orgY < mask.height;
    const bool originSelected =
        originInside && mask.values[static_cast<std::size_t>(mask.orgY) * mask.width + mask.orgX] != 0;
    return mask_frame::SelectedCells(mask) - (originSelected ? 1 : 0);
}

}  // namespace

template <class T>
void SigmaFilter(const NumImage<T>& src, NumImage<T>& dest, T deviation, FixEdge edge, const Mask<int>& mask) {
    const mask_frame::FilterInfo info{"SigmaFilter", mask_frame::LoopForm::Serial, OpCode::SigmaFilter};
    auto checks = [&] {
        if (mask_frame::SelectedCells(mask) > 0) return true;
        RaiseOrDefer("SigmaFilter", "mask has no cell set");
        return false;
    };
    auto prepare = [&](std::vector<int>& table) {
        // SelectedOffsets shrinks the table in place and returns a copy, so the prepared object
        // owns its list.
        SigmaPrepared<T> p{mask_frame::SelectedOffsets(mask, table, false), deviation};
        p.n = static_cast<int>(p.offsets.size());
        return p;
    };
    mask_frame::Run(info, src, dest, edge, mask, checks, prepare);
}

template <class T>
void VarianceFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    const mask_frame::FilterInfo info{"VarianceFilter", mask_frame::LoopForm::Serial, OpCode::VarianceFilter};
    auto checks = [&] {
        // A mask with only its origin set is refused too, since the mean would divide by zero.
        if (SelectedNeighbours(mask) > 0) return true;
        RaiseOrDefer("VarianceFilter", "mask has no cell set");
        return false;
    };
    auto prepare = [&](std::vector<int>& table) {
        VariancePrepared<T> p{mask_frame::SelectedOffsets(mask, table, true)};
        p.n = static_cast<int>(p.offsets.size());
        return p;
    };
    mask_frame::Run(info, src, dest, edge, mask, checks, prepare);
}

// The template bodies are visible only here, so each supported pixel type must be instantiated for
// callers to link.
#define KORV_INSTANTIATE(T)                                                                           \
    template void SigmaFilter(const NumImage<T>&, NumImage<T>&, T, FixEdge, const Mask<int>&); \
    template void VarianceFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
