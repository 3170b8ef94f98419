#include "ops/filters/convolution.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/filters/convolution.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/image_operator_rules.h"
#include "ops/filters/dispatched_rows.h"
#include "simd/cast_kernel.h"

#ifndef KORV_OPS_FILTERS_CONVOLUTION_SETUP_
#define KORV_OPS_FILTERS_CONVOLUTION_SETUP_
namespace QZ_Korvcore_V3 {
namespace {
// The mask's non-zero cells in table order and the divisor.
template <class V>
struct Cells {
    std::vector<int> offsets;
    std::vector<V> values;
    V divideFactor;
    bool divides;
    int n = 0;
};
}  // namespace
}  // namespace QZ_Korvcore_V3
#endif

#include "ops/filters/cell_products-inl.h"
#include "ops/filters/dispatched_rows-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
namespace rules = operator_rules;

// The arithmetic of one instance: the accumulator, a product added to it, and the stored result.
template <class T, class V>
struct Arithmetic;

// Integer pixels, integer mask: 32-bit two's complement, division truncating.
template <class T>
    requires std::is_integral_v<T>
struct Arithmetic<T, int> {
    using Acc = std::uint32_t;
    static Acc Add(Acc s, int v, T p) { return s + static_cast<std::uint32_t>(v) * static_cast<std::uint32_t>(p); }
    static T Store(Acc s) { return static_cast<T>(static_cast<std::int32_t>(s)); }
    static T Store(Acc s, int d) {
        // -1 negates with wrap-around, so the one quotient outside 32 bits cannot trap.
        if (d == -1) return static_cast<T>(static_cast<std::int32_t>(0u - s));
        // The truncating quotient through double, which runs in vector lanes where the integer
        // division does not: a 32-bit quotient that is no integer lies at least 2^-31 of its size
        // from one, far beyond double's rounding, so truncation gives the integer quotient.
        return static_cast<T>(static_cast<std::int32_t>(static_cast<double>(static_cast<std::int32_t>(s)) / d));
    }
};

// Real pixels, integer mask: each product in the pixel precision, truncated to an integer.
template <class T>
    requires std::is_floating_point_v<T>
struct Arithmetic<T, int> {
    using Acc = std::uint32_t;
    static Acc Add(Acc s, int v, T p) {
        return s + static_cast<std::uint32_t>(TruncLane<std::int32_t>(static_cast<T>(static_cast<T>(v) * p)));
    }
    static T Store(Acc s) { return static_cast<T>(static_cast<std::int32_t>(s)); }
    static T Store(Acc s, int d) { return Arithmetic<int, int>::Store(s, d); }
};

// Real pixels, real mask of the same precision.
template <class T>
    requires std::is_floating_point_v<T>
struct Arithmetic<T, T> {
    using Acc = T;
    static Acc Add(Acc s, T v, T p) { return s + v * p; }
    static T Store(Acc s) { return s; }
    static T Store(Acc s, T d) { return s / d; }
};

// Colour and complex pixels, mask of their own type: the pixel type's own operators.
template <class T>
    requires(rules::ComplexPixel<T> || rules::ColourPixel<T>)
struct Arithmetic<T, T> {
    using Acc = T;
    static Acc Add(const Acc& s, const T& v, const T& p) {
        return rules::Plus::Element(s, rules::Multiply::Element(v, p));
    }
    static T Store(const Acc& s) { return s; }
    static T Store(const Acc& s, const T& d) { return rules::Divide::Element(s, d); }
};

// The row computation. A row is computed cell by cell over all its positions, each position's
// sum still taking the cells in table order, so the results are those of the
// position-by-position loop while the inner loop runs across positions.
template <class T, class V>
class ConvolutionRows : public dispatched_rows::HWY_NAMESPACE::RowsOf<ConvolutionRows<T, V>, Cells<V>, T> {
    using A = Arithmetic<T, V>;
    static constexpr bool kBlocks = cell_products::HWY_NAMESPACE::kApplies<T, V>;
    using Kernel = cell_products::HWY_NAMESPACE::Kernel<std::conditional_t<kBlocks, T, float>>;

public:
    explicit ConvolutionRows(const Cells<V>& cells) : p(&cells) {
        if constexpr (kBlocks)
            for (const V& v : cells.values) weights.push_back(Kernel::Spread(v));
    }

    void Row(const T* origin, T* out, std::int32_t count) {
        acc.resize(static_cast<std::size_t>(count));
        typename A::Acc* __restrict s = acc.data();
        // Whole vectors of positions in registers (real and complex pixels), straight into
        // out when there is no division or the kernel divides them (real pixels); the
        // positions from `done` on cell by cell.
        std::int32_t done = 0, undivided = 0;
        if constexpr (kBlocks) {
            if constexpr (Kernel::kDivides) {
                done = Kernel::RowSums(scratch, origin, p->offsets.data(), weights.data(), p->n, out, count,
                                       p->divides ? &p->divideFactor : nullptr);
                undivided = done;
            } else {
                done = Kernel::RowSums(scratch, origin, p->offsets.data(), weights.data(), p->n, p->divides ? s : out,
                                       count);
            }
        }
        std::fill(s + done, s + count, typename A::Acc{});
        // Four cells per pass over the row, still added one after the other, so that the
        // running sums are loaded and stored a quarter as often.
        int j = 0;
        for (; j + 4 <= p->n; j += 4) {
            const V v0 = p->values[j], v1 = p->values[j + 1], v2 = p->values[j + 2], v3 = p->values[j + 3];
            const T* __restrict a0 = origin + p->offsets[j];
            const T* __restrict a1 = origin + p->offsets[j + 1];
            const T* __restrict a2 = origin + p->offsets[j + 2];
            const T* __restrict a3 = origin + p->offsets[j + 3];
            for (std::int32_t c = done; c < count; ++c)
                s[c] = A::Add(A::Add(A::Add(A::Add(s[c], v0, a0[c]), v1, a1[c]), v2, a2[c]), v3, a3[c]);
        }
        for (; j < p->n; ++j) {
            const V v = p->values[j];
            const T* __restrict at = origin + p->offsets[j];
            for (std::int32_t c = done; c < count; ++c) s[c] = A::Add(s[c], v, at[c]);
        }
        if (p->divides) {
            const V d = p->divideFactor;
            for (std::int32_t c = undivided; c < count; ++c) out[c] = A::Store(s[c], d);
        } else {
            for (std::int32_t c = done; c < count; ++c) out[c] = A::Store(s[c]);
        }
    }

private:
    const Cells<V>* p;
    std::vector<typename A::Acc> acc;
    // The values spread over vector lanes, for the blocks of positions.
    std::vector<typename Kernel::Weight> weights;
    typename Kernel::Scratch scratch;
};
}  // namespace

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "ops/filters/mask_filter_frame.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
template <class V>
bool IsOne(const V& d) {
    namespace rules = operator_rules;
    if constexpr (rules::ComplexPixel<V>) return d.real() == 1 && d.imag() == 0;
    else if constexpr (rules::ColourPixel<V>) return d.first == 1 && d.second == 1 && d.third == 1;
    else return d == 1;
}
}  // namespace

// The checks, the border treatment and the walk over the rows are compiled once; only the rows
// of positions per target.
template <class T, class V>
void Convolution(const NumImage<T>& src, NumImage<T>& dest, V divideFactor, FixEdge edge, const Mask<V>& mask) {
    static constexpr mask_frame::FilterInfo kInfo{"Convolution", mask_frame::LoopForm::ParallelRows,
                                                  OpCode::Convolution};
    auto checks = [&] {
        if (!operator_rules::IsZeroDivisor(divideFactor)) return true;
        RaiseOrDefer(kInfo.name, "divideFactor = 0");
        return false;
    };
    auto prepare = [&](std::vector<int>& table) {
        Mask<V> copy(mask);  // compacting the caller's mask would change it
        dispatched_rows::Filter<T, Cells<V>> f{{{}, {}, divideFactor, !IsOne(divideFactor), 0},
                                               KORV_DISPATCH(ConvolutionRows<T, V>::Rows)};
        Cells<V>& p = f.setup;
        p.n = f.n = copy.CompactOffsetsAndValues(table);
        p.offsets = table;
        p.values.assign(copy.values.begin(), copy.values.begin() + p.n);
        return f;
    };
    mask_frame::Run(kInfo, src, dest, edge, mask, checks, prepare);
}

#define KORV_INSTANTIATE(T, V) \
    template void Convolution(const NumImage<T>&, NumImage<T>&, V, FixEdge, const Mask<V>&);
KORV_INSTANTIATE(char, int)
KORV_INSTANTIATE(unsigned char, int)
KORV_INSTANTIATE(short, int)
KORV_INSTANTIATE(int, int)
KORV_INSTANTIATE(float, int)
KORV_INSTANTIATE(double, int)
KORV_INSTANTIATE(float, float)
KORV_INSTANTIATE(double, double)
KORV_INSTANTIATE(std::complex<float>, std::complex<float>)
KORV_INSTANTIATE(std::complex<double>, std::complex<double>)
KORV_INSTANTIATE(RGB888Pixel, RGB888Pixel)
KORV_INSTANTIATE(RGB161616Pixel, RGB161616Pixel)
KORV_INSTANTIATE(HSV888Pixel, HSV888Pixel)
KORV_INSTANTIATE(HSV161616Pixel, HSV161616Pixel)
KORV_INSTANTIATE(YUV888Pixel, YUV888Pixel)
KORV_INSTANTIATE(YUV161616Pixel, YUV161616Pixel)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
