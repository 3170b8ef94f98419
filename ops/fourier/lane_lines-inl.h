// Lines of a complex image transformed side by side (included by the Fourier transforms only): a
// block holds kLanes lines, element j of every line as one vector of real parts and one of
// imaginary parts, lane l holding line l. Every operation on the block then runs on all lines at
// once with exactly the arithmetic of one line.
//
// Loading and storing move values only. Rows (elements contiguous, lines apart) go through an
// in-register transpose; columns (lines contiguous) through a split of real and imaginary parts.
//
// A block is as wide as the target's vector registers: a wider vector type has its splats and
// shuffles lowered element by element. Each lane's arithmetic is the same at any width.
// Included once per target (no include guard of its own).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include <hwy/highway.h>

#include "simd/lanes-inl.h"

#if defined(KORV_OPS_FOURIER_LANE_LINES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FOURIER_LANE_LINES_INL_H_
#undef KORV_OPS_FOURIER_LANE_LINES_INL_H_
#else
#define KORV_OPS_FOURIER_LANE_LINES_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::fourier_detail::HWY_NAMESPACE {

template <class T>
using NativeVector = simd::HWY_NAMESPACE::NativeVector<T>;

template <class R>
inline constexpr std::int32_t kLanes = static_cast<std::int32_t>(NativeVector<R>::kLanes);

// The lanes of one element as one vector value, and the index vector its shuffles take.
template <class R>
struct LaneVector {
    typedef typename NativeVector<R>::type Type;
    using IndexElement = std::conditional_t<sizeof(R) == 4, std::int32_t, std::int64_t>;
    typedef typename NativeVector<IndexElement>::type Index;
};

template <class R>
using LaneVec = typename LaneVector<R>::Type;

// Storage of lane vectors on their own alignment: std::allocator, whose code is compiled for the
// generic x86-64 (16 bytes at most), gave the 32-byte vectors of a wider target plain new, and
// their aligned stores faulted.
template <class V>
struct LaneAllocator {
    using value_type = V;
    LaneAllocator() = default;
    template <class U>
    explicit LaneAllocator(const LaneAllocator<U>&) {}
    V* allocate(std::size_t n) { return static_cast<V*>(::operator new(n * sizeof(V), std::align_val_t{sizeof(V)})); }
    void deallocate(V* p, std::size_t n) { ::operator delete(p, n * sizeof(V), std::align_val_t{sizeof(V)}); }
    bool operator==(const LaneAllocator&) const = default;
};

// A run of lane vectors.
template <class R>
using LaneStore = std::vector<LaneVec<R>, LaneAllocator<LaneVec<R>>>;

namespace lanes_detail {

template <class R>
using Index = typename LaneVector<R>::Index;

// The index vector whose lane c is f(c), written through a reference.
template <class R, class F>
void IndexOf(Index<R>& v, F f) {
    constexpr std::int32_t L = kLanes<R>;
    std::array<typename LaneVector<R>::IndexElement, L> a{};
    for (std::int32_t c = 0; c < L; ++c) a[static_cast<std::size_t>(c)] = f(c);
    std::memcpy(&v, a.data(), sizeof(v));
}

// The shuffles of a transpose, one pair per scale w = L/2, L/4, ..., 1 (round r has w = L >> (r + 1)):
// of rows a = m[i] and b = m[i + w] (bit w of i clear), low takes the new m[i] and high the new
// m[i + w], exchanging the block of a's columns with bit w set and b's columns with it clear.
template <class R>
struct TransposeIndices {
    static constexpr std::int32_t L = kLanes<R>;
    static constexpr std::int32_t kRounds = std::countr_zero(static_cast<std::uint32_t>(L));
    Index<R> low[kRounds], high[kRounds];
    TransposeIndices() {
        for (std::int32_t r = 0; r < kRounds; ++r) {
            const std::int32_t w = L >> (r + 1);
            IndexOf<R>(low[r], [w](std::int32_t c) { return (c & w) != 0 ? L + c - w : c; });
            IndexOf<R>(high[r], [w](std::int32_t c) { return (c & w) != 0 ? L + c : c + w; });
        }
    }
};

// m[i] lane c goes to m[c] lane i.
template <class R>
[[gnu::always_inline]] inline void Transpose(LaneVec<R> (&m)[kLanes<R>]) {
    static const TransposeIndices<R> indices;
    constexpr std::int32_t L = kLanes<R>;
#pragma GCC unroll 4
    for (std::int32_t r = 0; r < TransposeIndices<R>::kRounds; ++r) {
        const std::int32_t w = L >> (r + 1);
#pragma GCC unroll 16
        for (std::int32_t i = 0; i < L; ++i) {
            if ((i & w) != 0) continue;
            const LaneVec<R> a = m[i], b = m[i + w];
            m[i] = __builtin_shuffle(a, b, indices.low[r]);
            m[i + w] = __builtin_shuffle(a, b, indices.high[r]);
        }
    }
}

}  // namespace lanes_detail

template <class R>
class LaneLines {
public:
    using V = LaneVec<R>;
    static constexpr std::int32_t L = kLanes<R>;

    explicit LaneLines(std::int32_t n) : n_(n), re_(static_cast<std::size_t>(n)), im_(re_.size()) {}

    // Lanes 0 .. lanes-1 take line l from first + l * lineStep, element j at + j * elemStep; element
    // j goes to position at[j] when at is given (a permutation of 0 .. n-1).
    template <class C>
    void Load(const C* first, std::int64_t lineStep, std::int64_t elemStep, std::int32_t lanes,
              const std::int32_t* at = nullptr) {
        auto position = [at](std::int64_t j) { return static_cast<std::size_t>(at != nullptr ? at[j] : j); };
        std::int64_t j = 0;
        if (lanes == L && elemStep == 1) {
            // Rows: L / 2 elements of each of the L lines, transposed, are the real and imaginary
            // vectors of those L / 2 elements.
            for (; j + L / 2 <= n_; j += L / 2) {
                V m[L];
                for (std::int32_t l = 0; l < L; ++l) std::memcpy(&m[l], Parts(first + l * lineStep + j), sizeof(V));
                lanes_detail::Transpose<R>(m);
                for (std::int32_t e = 0; e < L / 2; ++e) {
                    re_[position(j + e)] = m[2 * e];
                    im_[position(j + e)] = m[2 * e + 1];
                }
            }
        } else if (lanes == L && lineStep == 1) {
            // Columns: the L pixels of an element lie side by side, real and imaginary interleaved.
            lanes_detail::Index<R> even, odd;
            lanes_detail::IndexOf<R>(even, [](std::int32_t c) { return 2 * c; });
            lanes_detail::IndexOf<R>(odd, [](std::int32_t c) { return 2 * c + 1; });
            for (; j < n_; ++j) {
                V a, b;
                const C* element = first + j * elemStep;
                std::memcpy(&a, Parts(element), sizeof(V));
                std::memcpy(&b, Parts(element + L / 2), sizeof(V));
                re_[position(j)] = __builtin_shuffle(a, b, even);
                im_[position(j)] = __builtin_shuffle(a, b, odd);
            }
        }
        for (; j < n_; ++j) {
            const C* element = first + j * elemStep;
            V re{}, im{};
            for (std::int32_t l = 0; l < lanes; ++l) {
                re[l] = element[l * lineStep].real();
                im[l] = element[l * lineStep].imag();
            }
            re_[position(j)] = re;
            im_[position(j)] = im;
        }
    }

    template <class C>
    void Store(C* first, std::int64_t lineStep, std::int64_t elemStep, std::int32_t lanes) const {
        std::int64_t j = 0;
        if (lanes == L && elemStep == 1) {
            for (; j + L / 2 <= n_; j += L / 2) {
                V m[L];
                for (std::int32_t e = 0; e < L / 2; ++e) {
                    m[2 * e] = re_[static_cast<std::size_t>(j + e)];
                    m[2 * e + 1] = im_[static_cast<std::size_t>(j + e)];
                }
                lanes_detail::Transpose<R>(m);
                for (std::int32_t l = 0; l < L; ++l) std::memcpy(Parts(first + l * lineStep + j), &m[l], sizeof(V));
            }
        } else if (lanes == L && lineStep == 1) {
            lanes_detail::Index<R> low, high;
            lanes_detail::IndexOf<R>(low, [](std::int32_t c) { return c / 2 + (c % 2) * L; });
            lanes_detail::IndexOf<R>(high, [](std::int32_t c) { return L / 2 + c / 2 + (c % 2) * L; });
            for (; j < n_; ++j) {
                const V re = re_[static_cast<std::size_t>(j)], im = im_[static_cast<std::size_t>(j)];
                const V a = __builtin_shuffle(re, im, low), b = __builtin_shuffle(re, im, high);
                C* element = first + j * elemStep;
                std::memcpy(Parts(element), &a, sizeof(V));
                std::memcpy(Parts(element + L / 2), &b, sizeof(V));
            }
        }
        for (; j < n_; ++j) {
            C* element = first + j * elemStep;
            const V re = re_[static_cast<std::size_t>(j)], im = im_[static_cast<std::size_t>(j)];
            for (std::int32_t l = 0; l < lanes; ++l) element[l * lineStep] = C(re[l], im[l]);
        }
    }

protected:
    // A complex value is an array of its two parts.
    template <class C>
    static R* Parts(C* p) { return reinterpret_cast<R*>(p); }
    template <class C>
    static const R* Parts(const C* p) { return reinterpret_cast<const R*>(p); }

    std::int32_t n_;
    LaneStore<R> re_, im_;
};

}  // namespace QZ_Korvcore_V3::fourier_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
