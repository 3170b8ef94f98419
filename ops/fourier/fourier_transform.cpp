#include "ops/fourier/fourier_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/complex_product.h"
#include "core/base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kEvenText = "height and width should be even";

// The centring exchange of an image with an even side, in place: pixel (y, x) and pixel
// ((y + H/2) mod H, (x + W/2) mod W) trade places, exactly what the quadrant swap into a second
// image and the copy back give.
template <class C>
void SwapQuadrantsInPlace(ComplexImage<C>& image) {
    const std::int64_t h = image.GetHeight(), w = image.GetWidth(), hh = h / 2, hw = w / 2;
    C* p = image.GetFirstPixelPtr();
    for (std::int64_t y = 0; y < hh; ++y) {
        C* a = p + y * w;
        C* b = p + (y + hh) * w;
        std::swap_ranges(a, a + hw, b + hw);
        std::swap_ranges(a + hw, a + w, b);
    }
}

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

// Lines transformed side by side: a block holds kLanes lines, element j of lane l at j * kLanes + l,
// real and imaginary parts apart, so every butterfly runs on all lanes at once with exactly the
// arithmetic of one line.
template <class R>
inline constexpr std::int32_t kLanes = 64 / static_cast<std::int32_t>(sizeof(R));

template <class R>
class LaneLines {
public:
    explicit LaneLines(std::int32_t n) : n_(n), re_(static_cast<std::size_t>(n) * kLanes<R>), im_(re_.size()) {}

    // Lanes 0 .. lanes-1 take line l from first + l * lineStep, element j at + j * elemStep.
    template <class C>
    void Load(const C* first, std::int64_t lineStep, std::int64_t elemStep, std::int32_t lanes) {
        for (std::int64_t j = 0; j < n_; ++j) {
            const C* element = first + j * elemStep;
            const std::size_t at = static_cast<std::size_t>(j * kLanes<R>);
            for (std::int32_t l = 0; l < lanes; ++l) {
                re_[at + l] = element[l * lineStep].real();
                im_[at + l] = element[l * lineStep].imag();
            }
        }
    }
    template <class C>
    void Store(C* first, std::int64_t lineStep, std::int64_t elemStep, std::int32_t lanes) const {
        for (std::int64_t j = 0; j < n_; ++j) {
            C* element = first + j * elemStep;
            const std::size_t at = static_cast<std::size_t>(j * kLanes<R>);
            for (std::int32_t l = 0; l < lanes; ++l) element[l * lineStep] = C(re_[at + l], im_[at + l]);
        }
    }

protected:
    std::int32_t n_;
    std::vector<R> re_, im_;
};

template <class R>
class FftBlock : public LaneLines<R> {
public:
    FftBlock(std::int32_t n, bool forward)
        : LaneLines<R>(n), reverse_(!forward), rev_(BitReversal(n)), tw_(n, forward) {}

    void Transform() {
        constexpr std::int32_t L = kLanes<R>;
        R* __restrict re = re_.data();
        R* __restrict im = im_.data();
        for (std::int32_t i = 0; i < n_; ++i) {
            const std::int32_t j = rev_[static_cast<std::size_t>(i)];
            if (i < j) {
                std::swap_ranges(re + i * L, re + (i + 1) * L, re + j * L);
                std::swap_ranges(im + i * L, im + (i + 1) * L, im + j * L);
            }
        }
        for (std::int32_t half = 1; half < n_; half *= 2) {
            const R* wr = tw_.re.data() + (half - 1);
            const R* wi = tw_.im.data() + (half - 1);
            for (std::int32_t base = 0; base < n_; base += 2 * half) {
                for (std::int32_t k = 0; k < half; ++k) {
                    const R cr = wr[k], ci = wi[k];
                    R* __restrict ar = re + static_cast<std::int64_t>(base + k) * L;
                    R* __restrict ai = im + static_cast<std::int64_t>(base + k) * L;
                    R* __restrict br = ar + static_cast<std::int64_t>(half) * L;
                    R* __restrict bi = ai + static_cast<std::int64_t>(half) * L;
#pragma omp simd
                    for (std::int32_t l = 0; l < L; ++l) {
                        const R tr = cr * br[l] - ci * bi[l];
                        const R ti = ci * br[l] + cr * bi[l];
                        br[l] = ar[l] - tr;
                        bi[l] = ai[l] - ti;
                        ar[l] = ar[l] + tr;
                        ai[l] = ai[l] + ti;
                    }
                }
            }
        }
        if (reverse_) {
            const R d = static_cast<R>(n_);
            const std::int64_t size = static_cast<std::int64_t>(n_) * L;
#pragma omp simd
            for (std::int64_t i = 0; i < size; ++i) {
                re[i] = re[i] / d;
                im[i] = im[i] / d;
            }
        }
    }

private:
    using LaneLines<R>::n_, LaneLines<R>::re_, LaneLines<R>::im_;
    bool reverse_;
    std::vector<std::int32_t> rev_;
    Twiddles<R> tw_;
};

// ---- The direct transform ----

// cos and sin of the phase of term p = j * k: w0 * (p / N), w0 = -+2 pi; the float form rounds
// the quotient and w0 to float and takes the product, cosine and sine in float. For sides whose
// (N-1)^2 + 1 phases fit a small table the values are computed once per call, the same values.
template <class R>
class DftPhases {
public:
    DftPhases(std::int32_t n, bool forward) : n_(n) {
        const double w0 = (forward ? -1.0 : 1.0) * 8.0 * std::atan(1.0);
        w0_ = w0;
        w0f_ = static_cast<float>(w0);
        const std::int64_t count = static_cast<std::int64_t>(n - 1) * (n - 1) + 1;
        if (count <= kMaxTable) {
            cos_.resize(static_cast<std::size_t>(count));
            sin_.resize(static_cast<std::size_t>(count));
            for (std::int64_t p = 0; p < count; ++p)
                Compute(static_cast<std::int32_t>(p), cos_[static_cast<std::size_t>(p)], sin_[static_cast<std::size_t>(p)]);
        }
    }
    void Of(std::int32_t p, R& c, R& s) const {
        if (!cos_.empty()) {
            c = cos_[static_cast<std::size_t>(p)];
            s = sin_[static_cast<std::size_t>(p)];
        } else {
            Compute(p, c, s);
        }
    }

private:
    static constexpr std::int64_t kMaxTable = std::int64_t{1} << 20;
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
    std::int32_t n_;
    double w0_;
    float w0f_;
    std::vector<R> cos_, sin_;
};

// The lanes of one element of a block as one vector value.
template <class R>
struct LaneVector {
    typedef R Type __attribute__((vector_size(64)));
};

// kLanes lines at once, in place: x[k] = sum over j of x[j] (cos, sin)(phase of j k), divided by
// N, each lane with exactly the arithmetic and order of one line on its own.
template <class R>
class DftBlock : public LaneLines<R> {
public:
    DftBlock(std::int32_t n, const DftPhases<R>& phases)
        : LaneLines<R>(n), phases_(phases), sumRe_(this->re_.size()), sumIm_(this->re_.size()) {}

    void Transform() {
        // Four frequencies at a time share the loads and keep four sums of each lane in flight.
        std::int32_t k = 0;
        for (; k + 4 <= n_; k += 4) Frequencies<4>(k);
        for (; k < n_; ++k) Frequencies<1>(k);
        this->re_.swap(sumRe_);
        this->im_.swap(sumIm_);
    }

private:
    // Frequencies k0 .. k0 + K - 1 of every lane into the sums; each adds its terms in the order
    // of j from the zero start, as one line on its own does. A sum lives in one vector register
    // (its lanes are the lines); the product is that of ProductParts, lane by lane.
    template <std::int32_t K>
    void Frequencies(std::int32_t k0) {
        constexpr std::int32_t L = kLanes<R>;
        using V = typename LaneVector<R>::Type;
        const R* re = this->re_.data();
        const R* im = this->im_.data();
        V sr[K] = {}, si[K] = {};
        for (std::int32_t j = 0; j < n_; ++j) {
            V a, b;
            std::memcpy(&a, re + static_cast<std::int64_t>(j) * L, sizeof(V));
            std::memcpy(&b, im + static_cast<std::int64_t>(j) * L, sizeof(V));
            const V minusB = -b;
#pragma GCC unroll 4
            for (std::int32_t q = 0; q < K; ++q) {
                R c, s;
                phases_.Of(j * (k0 + q), c, s);
                sr[q] += a * c - b * s;
                si[q] += a * s - minusB * c;
            }
        }
        const R d = static_cast<R>(n_);
        for (std::int32_t q = 0; q < K; ++q) {
            const V outRe = sr[q] / d, outIm = si[q] / d;
            std::memcpy(sumRe_.data() + static_cast<std::int64_t>(k0 + q) * L, &outRe, sizeof(V));
            std::memcpy(sumIm_.data() + static_cast<std::int64_t>(k0 + q) * L, &outIm, sizeof(V));
        }
    }

    using LaneLines<R>::n_;
    const DftPhases<R>& phases_;
    std::vector<R> sumRe_, sumIm_;
};
}  // namespace

template <class C>
void DiscreteFourierT(ComplexImage<C>& image, TransformDirection direction) {
    using R = typename C::value_type;
    static constexpr const char* kName = "DiscreteFourierT";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const bool forward = direction == TransformDirection::ForwardT;
    const bool even = h % 2 == 0 && w % 2 == 0;
    if (!forward && !even) return RaiseOrDefer("SwapQuadrants", kEvenText);
    if (h != w) return RaiseOrDefer(kName, "height != width");
    // The closing centring would refuse an odd side; refused here, before anything changed.
    if (!even) return RaiseOrDefer("SwapQuadrants", kEvenText);

    if (!forward) SwapQuadrantsInPlace(image);
    const std::int32_t n = h;
    const DftPhases<R> phases(n, forward);
    DftBlock<R> block(n, phases);
    C* p = image.GetFirstPixelPtr();
    const R nr = static_cast<R>(n), zero = 0;
    // Rows, then columns, kLanes lines at a time (fewer in the last block).
    for (std::int32_t y = 0; y < n; y += kLanes<R>) {
        const std::int32_t lanes = std::min(kLanes<R>, n - y);
        C* first = p + static_cast<std::int64_t>(y) * n;
        block.Load(first, n, 1, lanes);
        block.Transform();
        block.Store(first, n, 1, lanes);
        // The product with (N, 0), which cancels the row pass's division.
        for (C* q = first; q < first + static_cast<std::int64_t>(lanes) * n; ++q) {
            const ComplexParts<R> product = ProductParts(q->real(), q->imag(), nr, zero);
            *q = C(product.re, product.im);
        }
    }
    for (std::int32_t x = 0; x < n; x += kLanes<R>) {
        const std::int32_t lanes = std::min(kLanes<R>, n - x);
        block.Load(p + x, 1, n, lanes);
        block.Transform();
        block.Store(p + x, 1, n, lanes);
    }
    if (forward) SwapQuadrantsInPlace(image);
}

template <class C>
void FastFourierT(ComplexImage<C>& image, TransformDirection direction) {
    using R = typename C::value_type;
    static constexpr const char* kName = "FastFourierT";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const bool forward = direction == TransformDirection::ForwardT;
    if (!forward && (h % 2 != 0 || w % 2 != 0)) return RaiseOrDefer("SwapQuadrants", kEvenText);
    if (!PowerOfTwoSide(h)) return RaiseOrDefer(kName, "height and width should be power of two");
    if (h != w) return RaiseOrDefer(kName, "height != width");

    if (!forward) SwapQuadrantsInPlace(image);
    const std::int32_t n = h;
    FftBlock<R> block(n, forward);
    C* p = image.GetFirstPixelPtr();
    const std::int32_t lanes = std::min(kLanes<R>, n);
    // Rows, then columns, kLanes lines at a time; a side is a power of two, so lanes divide it.
    for (std::int32_t y = 0; y < n; y += lanes) {
        C* first = p + static_cast<std::int64_t>(y) * n;
        block.Load(first, n, 1, lanes);
        block.Transform();
        block.Store(first, n, 1, lanes);
    }
    for (std::int32_t x = 0; x < n; x += lanes) {
        block.Load(p + x, 1, n, lanes);
        block.Transform();
        block.Store(p + x, 1, n, lanes);
    }
    if (forward) SwapQuadrantsInPlace(image);
}

#define KORV_INSTANTIATE(C)                                                       \
    template void DiscreteFourierT(ComplexImage<C>&, TransformDirection); \
    template void FastFourierT(ComplexImage<C>&, TransformDirection);
KORV_FOR_EACH_COMPLEX_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
