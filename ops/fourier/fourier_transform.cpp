#include "ops/fourier/fourier_transform.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/fourier/fourier_transform.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/fourier/lane_lines-inl.h"
#include "simd/complex_product.h"
#include "simd/dispatch.h"

// What the transforms' kernels and their checks share: defined once, not once per target.
#ifndef KORV_OPS_FOURIER_FOURIER_TRANSFORM_SHARED_
#define KORV_OPS_FOURIER_FOURIER_TRANSFORM_SHARED_
namespace QZ_Korvcore_V3 {
namespace {
constexpr const char* kEvenText = "height and width should be even";

// Halve h until it is 1 or less, counting the steps s; a side n passes when (n AND 2^s) == n.
// That admits exactly the powers of two from 2 on.
bool PowerOfTwoSide(std::int32_t n) {
    std::int32_t h = n, s = 0;
    do {
        h /= 2;
        ++s;
    } while (h > 1);
    return (static_cast<std::int64_t>(n) & (std::int64_t{1} << s)) == n;
}
}  // namespace
}  // namespace QZ_Korvcore_V3
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

using fourier_detail::HWY_NAMESPACE::kLanes;
using fourier_detail::HWY_NAMESPACE::LaneLines;
using fourier_detail::HWY_NAMESPACE::LaneStore;
using fourier_detail::HWY_NAMESPACE::LaneVec;

// a[i] and b[i] trade places, a vector at a time (a loop of element swaps over std::complex stays
// scalar).
template <class R>
void SwapParts(R* a, R* b, std::int64_t count) {
    using V = LaneVec<R>;
    std::int64_t i = 0;
    for (; i + kLanes<R> <= count; i += kLanes<R>) {
        V x, y;
        std::memcpy(&x, a + i, sizeof(V));
        std::memcpy(&y, b + i, sizeof(V));
        std::memcpy(a + i, &y, sizeof(V));
        std::memcpy(b + i, &x, sizeof(V));
    }
    for (; i < count; ++i) std::swap(a[i], b[i]);
}

// The centring exchange of an image with an even side, in place: pixel (y, x) and pixel
// ((y + H/2) mod H, (x + W/2) mod W) trade places, exactly what the quadrant swap into a second
// image and the copy back give.
template <class C>
void SwapQuadrantsInPlace(ComplexImage<C>& image) {
    using R = typename C::value_type;
    const std::int64_t h = image.GetHeight(), w = image.GetWidth(), hh = h / 2, hw = w / 2;
    R* p = reinterpret_cast<R*>(image.GetFirstPixelPtr());
    for (std::int64_t y = 0; y < hh; ++y) {
        R* a = p + 2 * y * w;
        R* b = p + 2 * (y + hh) * w;
        SwapParts(a, b + 2 * hw, 2 * hw);
        SwapParts(a + 2 * hw, b, 2 * hw);
    }
}

// ---- The fast transform ----

// Table r[i]: i with its log2(n) low bits in reverse order, built bit by bit.
std::vector<std::int32_t> BitReversal(std::int32_t n) {
    std::vector<std::int32_t> r(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t v = 0;
        for (std::int64_t a = 1, b = n / 2; b != 0; a *= 2, b /= 2)
            if ((i & a) == a) v |= static_cast<std::int32_t>(b);
        r[static_cast<std::size_t>(i)] = v;
    }
    return r;
}

// The twiddle factors of every stage, as the rotation recurrence yields them from (1, 0) with one
// cosine and sine per stage; the recurrence depends on the stage alone, so every line of a call
// uses the same factors. Stage with half-length `half` keeps its factors at [half - 1, 2 half - 1).
template <class R>
struct Twiddles {
    std::vector<R> re, im;
    Twiddles(std::int32_t n, bool forward) : re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n)) {
        const double pi = 4.0 * std::atan(1.0);
        for (int q = 1; (std::int64_t{1} << q) <= n; ++q) {
            const auto len = static_cast<std::int64_t>(std::lround(std::pow(2.0, q)));
            const std::int64_t half = len / 2;
            const double theta = pi / static_cast<double>(half);
            const double sn = forward ? -std::sin(theta) : std::sin(theta);
            const R c = static_cast<R>(std::cos(theta)), s = static_cast<R>(sn);
            R wr = 1, wi = 0;
            for (std::int64_t k = 0; k < half; ++k) {
                re[static_cast<std::size_t>(half - 1 + k)] = wr;
                im[static_cast<std::size_t>(half - 1 + k)] = wi;
                const ComplexParts<R> next = ProductParts(wr, wi, c, s);
                wr = next.re;
                wi = next.im;
            }
        }
    }
};

// The fast transform of kLanes lines at once, in place in the block. The butterflies of one
// stage are independent, so they may run in any order once the stage before has given their
// inputs: stages run several at a time on the elements they share, and the early stages group by
// group, while the values stay in registers or in the first-level cache. Every butterfly takes its
// inputs and its twiddle factor as the line-by-line algorithm does, so every result is the same.
template <class R>
class FftBlock : public LaneLines<R> {
public:
    FftBlock(std::int32_t n, bool forward)
        : LaneLines<R>(n), reverse_(!forward), rev_(BitReversal(n)), tw_(n, forward) {}

    // The bit-reversal exchange of the line's algorithm: element j goes to position r[j].
    const std::int32_t* LoadOrder() const { return rev_.data(); }

    // The butterflies of every stage and, in reverse, the division by n, on lines loaded through
    // LoadOrder().
    void Transform() {
        const std::int32_t group = std::min(n_, kGroup);
        for (std::int32_t begin = 0; begin < n_; begin += group) Stages(1, group, begin, begin + group);
        Stages(group, n_, 0, n_);
        if (reverse_) {
            // n is a power of two: multiplying by its reciprocal, which is exact, rounds exactly
            // as dividing by n does.
            const R scale = R(1) / static_cast<R>(n_);
            for (std::int32_t j = 0; j < n_; ++j) {
                re_[static_cast<std::size_t>(j)] *= scale;
                im_[static_cast<std::size_t>(j)] *= scale;
            }
        }
    }

private:
    using V = LaneVec<R>;
    using LaneLines<R>::n_, LaneLines<R>::re_, LaneLines<R>::im_;
    // Elements of a group: their real and imaginary vectors fill 32 KiB.
    static constexpr std::int32_t kGroup = 32 * 1024 / (2 * static_cast<std::int32_t>(sizeof(V)));

    // The stages of half-length halfFrom up to (not including) halfTo, on elements [begin, end).
    void Stages(std::int32_t halfFrom, std::int32_t halfTo, std::int32_t begin, std::int32_t end) {
        std::int32_t half = halfFrom;
        while (half < halfTo) {
            if (half * 8 <= halfTo) {
                FusedStages<3>(half, begin, end);
                half *= 8;
            } else if (half * 4 <= halfTo) {
                FusedStages<2>(half, begin, end);
                half *= 4;
            } else {
                FusedStages<1>(half, begin, end);
                half *= 2;
            }
        }
    }

    // K stages from half-length h on: for every k < h in every span of h 2^K elements, the 2^K
    // elements k + m h take part in those stages' butterflies with one another only, so they are
    // loaded once, go through all K stages and are stored once.
    template <int K>
    void FusedStages(std::int32_t h, std::int32_t begin, std::int32_t end) {
        constexpr int M = 1 << K;
        const std::int64_t span = static_cast<std::int64_t>(h) * M;
        for (std::int64_t base = begin; base < end; base += span) {
            for (std::int32_t k = 0; k < h; ++k) {
                // Fully unrolled, so the 2^K elements stay in registers.
                V xr[M], xi[M];
#pragma GCC unroll 8
                for (int m = 0; m < M; ++m) {
                    xr[m] = re_[static_cast<std::size_t>(base + k + static_cast<std::int64_t>(m) * h)];
                    xi[m] = im_[static_cast<std::size_t>(base + k + static_cast<std::int64_t>(m) * h)];
                }
#pragma GCC unroll 3
                for (int st = 0; st < K; ++st) {
                    const std::int64_t half = static_cast<std::int64_t>(h) << st;
#pragma GCC unroll 8
                    for (int m = 0; m < M; ++m) {
                        if ((m & (1 << st)) != 0) continue;
                        // Element k + m h of a span of 2 half elements uses factor (k + m h) mod (2 half).
                        const std::size_t w = static_cast<std::size_t>(half - 1 + k + static_cast<std::int64_t>(m & ((1 << st) - 1)) * h);
                        Butterfly(xr[m], xi[m], xr[m + (1 << st)], xi[m + (1 << st)], tw_.re[w], tw_.im[w]);
                    }
                }
#pragma GCC unroll 8
                for (int m = 0; m < M; ++m) {
                    re_[static_cast<std::size_t>(base + k + static_cast<std::int64_t>(m) * h)] = xr[m];
                    im_[static_cast<std::size_t>(base + k + static_cast<std::int64_t>(m) * h)] = xi[m];
                }
            }
        }
    }

    // t = w b; b = a - t; a = a + t, each product rounded on its own.
    [[gnu::always_inline]] static void Butterfly(V& ar, V& ai, V& br, V& bi, R cr, R ci) {
        const V tr = cr * br - ci * bi;
        const V ti = ci * br + cr * bi;
        br = ar - tr;
        bi = ai - ti;
        ar = ar + tr;
        ai = ai + ti;
    }

    bool reverse_;
    std::vector<std::int32_t> rev_;
    Twiddles<R> tw_;
};

// ---- The direct transform ----

// cos and sin of the phase of term p = j * k: w0 * (p / N), w0 = -+2 pi; the float form rounds
// the quotient and w0 to float and takes the product, cosine and sine in float.
//
// Frequencies go in groups (Group(k0) of them from k0: kGroup, single ones at the end). For sides
// whose N^2 factors fit a table, the factors of a group are laid out in the order the sums take
// them: term j of frequency k0 + q at [j * Group(k0) + q] from Cos(k0) and Sin(k0). Each phase is
// computed once, and only those some j k takes (about a third of 0 .. (N-1)^2).
template <class R>
class DftPhases {
public:
    static constexpr std::int32_t kGroup = 4;

    DftPhases(std::int32_t n, bool forward) : n_(n) {
        const double w0 = (forward ? -1.0 : 1.0) * 8.0 * std::atan(1.0);
        w0_ = w0;
        w0f_ = static_cast<float>(w0);
        const std::int64_t size = static_cast<std::int64_t>(n) * n;
        if (size > kMaxTable) return;
        // Every entry is written below: no zeroing first.
        cos_.reset(new R[static_cast<std::size_t>(size)]);
        sin_.reset(new R[static_cast<std::size_t>(size)]);
        // Where each phase p = j k was first computed, -1 before that.
        std::vector<std::int32_t> firstAt(static_cast<std::size_t>(static_cast<std::int64_t>(n - 1) * (n - 1) + 1), -1);
        for (std::int32_t k0 = 0; k0 < n; k0 += Group(k0)) {
            const std::int32_t group = Group(k0);
            for (std::int32_t j = 0; j < n; ++j)
                for (std::int32_t q = 0; q < group; ++q) {
                    const std::int32_t at = k0 * n + j * group + q;
                    std::int32_t& first = firstAt[static_cast<std::size_t>(j * (k0 + q))];
                    if (first < 0) {
                        Compute(j * (k0 + q), cos_[static_cast<std::size_t>(at)], sin_[static_cast<std::size_t>(at)]);
                        first = at;
                    } else {
                        cos_[static_cast<std::size_t>(at)] = cos_[static_cast<std::size_t>(first)];
                        sin_[static_cast<std::size_t>(at)] = sin_[static_cast<std::size_t>(first)];
                    }
                }
        }
    }
    std::int32_t Side() const { return n_; }
    std::int32_t Group(std::int32_t k0) const { return k0 + kGroup <= n_ ? kGroup : 1; }
    bool Tabled() const { return cos_ != nullptr; }
    const R* Cos(std::int32_t k0) const { return cos_.get() + static_cast<std::int64_t>(k0) * n_; }
    const R* Sin(std::int32_t k0) const { return sin_.get() + static_cast<std::int64_t>(k0) * n_; }

    void Compute(std::int32_t p, R& c, R& s) const {
        const double a = static_cast<double>(p) / static_cast<double>(n_);
        if constexpr (std::is_same_v<R, float>) {
            const float theta = w0f_ * static_cast<float>(a);
            c = std::cos(theta);
            s = std::sin(theta);
        } else {
            const double theta = w0_ * a;
            c = std::cos(theta);
            s = std::sin(theta);
        }
    }

private:
    static constexpr std::int64_t kMaxTable = std::int64_t{1} << 20;
    std::int32_t n_;
    double w0_;
    float w0f_;
    std::unique_ptr<R[]> cos_, sin_;
};

// The phases of a side and direction. Making a table takes about N^2 / 3 cosines and sines, for
// small sides as long as the transform's own sums: the last small table of each direction is kept
// for the next call of the same side. Larger tables are made per call.
template <class R>
std::shared_ptr<const DftPhases<R>> PhasesOf(std::int32_t n, bool forward) {
    constexpr std::int64_t kKeptBytes = std::int64_t{1} << 20;
    if (std::int64_t{n} * n * 2 * static_cast<std::int64_t>(sizeof(R)) > kKeptBytes)
        return std::make_shared<const DftPhases<R>>(n, forward);
    static std::mutex mutex;
    static std::shared_ptr<const DftPhases<R>> kept[2];
    std::shared_ptr<const DftPhases<R>>& slot = kept[forward ? 1 : 0];
    {
        const std::lock_guard lock(mutex);
        if (slot && slot->Side() == n) return slot;
    }
    auto made = std::make_shared<const DftPhases<R>>(n, forward);
    const std::lock_guard lock(mutex);
    slot = made;
    return made;
}

// kLanes lines at once, in place: x[k] = sum over j of x[j] (cos, sin)(phase of j k), divided by
// N, each lane with exactly the arithmetic and order of one line on its own.
template <class R>
class DftBlock : public LaneLines<R> {
public:
    DftBlock(std::int32_t n, const DftPhases<R>& phases)
        : LaneLines<R>(n),
          phases_(phases),
          sumRe_(this->re_.size()),
          sumIm_(this->re_.size()),
          side_(static_cast<R>(n)),
          reciprocalIsExact_((n & (n - 1)) == 0),
          reciprocal_(R(1) / side_) {}

    void Transform() {
        // A group of frequencies shares the loads and keeps its sums of each lane in flight.
        for (std::int32_t k = 0; k < n_; k += phases_.Group(k)) {
            const bool tabled = phases_.Tabled();
            if (phases_.Group(k) == DftPhases<R>::kGroup) {
                if (tabled) Frequencies<DftPhases<R>::kGroup, true>(k);
                else Frequencies<DftPhases<R>::kGroup, false>(k);
            } else {
                if (tabled) Frequencies<1, true>(k);
                else Frequencies<1, false>(k);
            }
        }
        this->re_.swap(sumRe_);
        this->im_.swap(sumIm_);
    }

    // Every element times (N, 0), the complex product of ProductParts, lane by lane.
    void TimesSide() {
        using V = LaneVec<R>;
        const V side = V{} + side_, zero = V{};
        for (std::size_t j = 0; j < this->re_.size(); ++j) {
            const ComplexParts<V> product = ProductParts(this->re_[j], this->im_[j], side, zero);
            this->re_[j] = product.re;
            this->im_[j] = product.im;
        }
    }

private:
    // Frequencies k0 .. k0 + K - 1 of every lane into the sums; each adds its terms in the order
    // of j from the zero start, as one line on its own does. A sum lives in one vector register
    // (its lanes are the lines); the product is that of ProductParts, lane by lane.
    template <std::int32_t K, bool kTabled>
    [[KORV_LINE_ALIGNED_LOOPS]] void Frequencies(std::int32_t k0) {
        using V = LaneVec<R>;
        const R* cosines = kTabled ? phases_.Cos(k0) : nullptr;
        const R* sines = kTabled ? phases_.Sin(k0) : nullptr;
        V sr[K] = {}, si[K] = {};
        for (std::int32_t j = 0; j < n_; ++j) {
            const V a = this->re_[static_cast<std::size_t>(j)], b = this->im_[static_cast<std::size_t>(j)];
            const V minusB = -b;
#pragma GCC unroll 4
            for (std::int32_t q = 0; q < K; ++q) {
                R c, s;
                if constexpr (kTabled) {
                    c = cosines[j * K + q];
                    s = sines[j * K + q];
                } else {
                    phases_.Compute(j * (k0 + q), c, s);
                }
                sr[q] += a * c - b * s;
                si[q] += a * s - minusB * c;
            }
        }
        // Unrolled as the loop above, so the sums stay in registers: a loop over them here kept
        // them in memory, zeroed on every call.
#pragma GCC unroll 4
        for (std::int32_t q = 0; q < K; ++q) {
            sumRe_[static_cast<std::size_t>(k0 + q)] = DividedBySide(sr[q]);
            sumIm_[static_cast<std::size_t>(k0 + q)] = DividedBySide(si[q]);
        }
    }

    // x / N. The reciprocal of a power of two is exact, and the product with it rounds exactly as
    // the quotient does, without a division's latency.
    LaneVec<R> DividedBySide(LaneVec<R> x) const { return reciprocalIsExact_ ? x * reciprocal_ : x / side_; }

    using LaneLines<R>::n_;
    const DftPhases<R>& phases_;
    LaneStore<R> sumRe_, sumIm_;
    R side_;
    bool reciprocalIsExact_;
    R reciprocal_;
};

// The direct transform of a square image of even side, in place, the quadrants centred.
template <class C>
void DiscreteTransform(ComplexImage<C>& image, bool forward) {
    using R = typename C::value_type;
    if (!forward) SwapQuadrantsInPlace(image);
    const std::int32_t n = image.GetHeight();
    const std::shared_ptr<const DftPhases<R>> phases = PhasesOf<R>(n, forward);
    DftBlock<R> block(n, *phases);
    C* p = image.GetFirstPixelPtr();
    // Rows, then columns, kLanes lines at a time (fewer in the last block).
    for (std::int32_t y = 0; y < n; y += kLanes<R>) {
        const std::int32_t lanes = std::min(kLanes<R>, n - y);
        C* first = p + static_cast<std::int64_t>(y) * n;
        block.Load(first, n, 1, lanes);
        block.Transform();
        // The product with (N, 0), which cancels the row pass's division.
        block.TimesSide();
        block.Store(first, n, 1, lanes);
    }
    for (std::int32_t x = 0; x < n; x += kLanes<R>) {
        const std::int32_t lanes = std::min(kLanes<R>, n - x);
        block.Load(p + x, 1, n, lanes);
        block.Transform();
        block.Store(p + x, 1, n, lanes);
    }
    if (forward) SwapQuadrantsInPlace(image);
}

// The fast transform of a square image whose side is a power of two, in place, the quadrants
// centred.
template <class C>
void FastTransform(ComplexImage<C>& image, bool forward) {
    using R = typename C::value_type;
    if (!forward) SwapQuadrantsInPlace(image);
    const std::int32_t n = image.GetHeight();
    FftBlock<R> block(n, forward);
    C* p = image.GetFirstPixelPtr();
    const std::int32_t lanes = std::min(kLanes<R>, n);
    // Rows, then columns, kLanes lines at a time; a side is a power of two, so lanes divide it.
    for (std::int32_t y = 0; y < n; y += lanes) {
        C* first = p + static_cast<std::int64_t>(y) * n;
        block.Load(first, n, 1, lanes, block.LoadOrder());
        block.Transform();
        block.Store(first, n, 1, lanes);
    }
    for (std::int32_t x = 0; x < n; x += lanes) {
        block.Load(p + x, 1, n, lanes, block.LoadOrder());
        block.Transform();
        block.Store(p + x, 1, n, lanes);
    }
    if (forward) SwapQuadrantsInPlace(image);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace QZ_Korvcore_V3 {

template <class C>
void DiscreteFourierT(ComplexImage<C>& image, TransformDirection direction) {
    static constexpr const char* kName = "DiscreteFourierT";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const bool forward = direction == TransformDirection::ForwardT;
    const bool even = h % 2 == 0 && w % 2 == 0;
    if (!forward && !even) return RaiseOrDefer("SwapQuadrants", kEvenText);
    if (h != w) return RaiseOrDefer(kName, "height != width");
    // The closing centring would refuse an odd side; refused here, before anything changed.
    if (!even) return RaiseOrDefer("SwapQuadrants", kEvenText);

    KORV_DISPATCH(DiscreteTransform<C>)(image, forward);
}

template <class C>
void FastFourierT(ComplexImage<C>& image, TransformDirection direction) {
    static constexpr const char* kName = "FastFourierT";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const bool forward = direction == TransformDirection::ForwardT;
    if (!forward && (h % 2 != 0 || w % 2 != 0)) return RaiseOrDefer("SwapQuadrants", kEvenText);
    if (!PowerOfTwoSide(h)) return RaiseOrDefer(kName, "height and width should be power of two");
    if (h != w) return RaiseOrDefer(kName, "height != width");

    KORV_DISPATCH(FastTransform<C>)(image, forward);
}

#define KORV_INSTANTIATE(C)                                                       \
    template void DiscreteFourierT(ComplexImage<C>&, TransformDirection); \
    template void FastFourierT(ComplexImage<C>&, TransformDirection);
KORV_FOR_EACH_COMPLEX_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
