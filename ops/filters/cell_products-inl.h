// Included once per target (no include guard of its own): the convolution sums of a row of
// window positions for real and complex pixels with a mask of their own type: each position starts at
// 0 and adds weight times pixel cell by cell in table order, in the pixel type. A block of
// positions keeps its sums in vector registers for the whole table, so no sum goes through
// memory between two cells. Every lane computes exactly the scalar expressions, so the sums are
// the same bit for bit.
//
// Complex pixels are first split, once per row of positions, into a plane of real parts and a
// plane of imaginary parts: every cell then reads two plain vectors, where the pixels as stored
// would need their parts swapped in every vector of every cell.

#if defined(KORV_OPS_FILTERS_CELL_PRODUCTS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FILTERS_CELL_PRODUCTS_INL_H_
#undef KORV_OPS_FILTERS_CELL_PRODUCTS_INL_H_
#else
#define KORV_OPS_FILTERS_CELL_PRODUCTS_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::cell_products::HWY_NAMESPACE {
using simd::HWY_NAMESPACE::NativeVector;

template <class T>
inline constexpr bool kIsComplex = false;
template <class R>
inline constexpr bool kIsComplex<std::complex<R>> = true;

// Whether the blocks apply to pixels of type T with mask values of type V.
template <class T, class V>
inline constexpr bool kApplies = std::is_same_v<T, V> && (std::is_floating_point_v<T> || kIsComplex<T>);

// As wide as the registers: the products and sums of wider vectors went through memory.
template <class R>
struct Vector {
    using Type = typename NativeVector<R>::type;
    static constexpr int kLanes = static_cast<int>(NativeVector<R>::kLanes);
    [[gnu::always_inline]] static Type Load(const R* p) {
        Type v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // The even (odd) lanes of a followed by b: the real (imaginary) parts of kLanes / 2 complex
    // values in each.
    template <std::size_t... I>
    [[gnu::always_inline]] static Type Even(Type a, Type b, std::index_sequence<I...>) {
        return __builtin_shufflevector(a, b, (2 * I)...);
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static Type Odd(Type a, Type b, std::index_sequence<I...>) {
        return __builtin_shufflevector(a, b, (2 * I + 1)...);
    }
    // Lanes of re and im interleaved, from lane `From` of each on: re[From], im[From], ...
    template <std::size_t From, std::size_t... I>
    [[gnu::always_inline]] static Type Interleaved(Type re, Type im, std::index_sequence<I...>) {
        return __builtin_shufflevector(re, im, (From + I / 2 + (I % 2) * kLanes)...);
    }
};

// Real pixels: the pixels as stored, a vector of positions at a time.
template <class T>
struct Kernel {
    using Vec = typename Vector<T>::Type;
    static constexpr int kPositions = Vector<T>::kLanes;
    // Vectors of sums held at once: enough independent additions to hide their latency.
    static constexpr int kBlock = 8;

    // A weight spread over the lanes, aligned as T: the alignment of a vector type wider than
    // the baseline's registers differs between the code of its target and that of the library
    // (the containers' allocation), so the weights are loaded as unaligned vectors.
    struct Weight {
        T lanes[kPositions];
    };
    static Weight Spread(T v) {
        Weight w;
        for (int i = 0; i < kPositions; ++i) w.lanes[i] = v;
        return w;
    }

    // Nothing kept between rows.
    struct Scratch {};

    // The sums leave the registers divided, when asked to.
    static constexpr bool kDivides = true;

    // The sums are set and stored vector by vector: the array of them set and copied whole went
    // through memory, by calls to memset and memcpy at every block.
    template <int B>
    static void Block(const T* origin, const int* offsets, const Weight* weights, int n, T* sums, std::int32_t c,
                      const T* divisor) {
        Vec s[B];
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) s[b] = Vec{};
        for (int j = 0; j < n; ++j) {
            const T* at = origin + offsets[j] + c;
            const Vec w = Vector<T>::Load(weights[j].lanes);
#pragma GCC unroll 8
            for (int b = 0; b < B; ++b) s[b] = s[b] + w * Vector<T>::Load(at + kPositions * b);
        }
        if (divisor != nullptr) {
            const T d = *divisor;
#pragma GCC unroll 8
            for (int b = 0; b < B; ++b) s[b] = s[b] / d;
        }
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) std::memcpy(static_cast<void*>(sums + c + kPositions * b), &s[b], sizeof s[b]);
    }

    // sums[c] for c in [0, count) from whole vectors of positions, each divided by *divisor
    // unless divisor is null; returns how many positions it computed (the rest, fewer than one
    // vector's, are left to the caller).
    static std::int32_t RowSums(Scratch&, const T* origin, const int* offsets, const Weight* weights, int n, T* sums,
                                std::int32_t count, const T* divisor) {
        std::int32_t c = 0;
        for (; c + kBlock * kPositions <= count; c += kBlock * kPositions)
            Block<kBlock>(origin, offsets, weights, n, sums, c, divisor);
        for (; c + kPositions <= count; c += kPositions) Block<1>(origin, offsets, weights, n, sums, c, divisor);
        return c;
    }
};

// Complex pixels: vectors of real parts and of imaginary parts of the same positions. The
// product of weight (a + bi) and pixel (c + di) is (a c - b d) + (a d - (-b) c) i, each product
// rounded on its own, as the scalar rule takes it.
template <class R>
struct Kernel<std::complex<R>> {
    using T = std::complex<R>;
    using Vec = typename Vector<R>::Type;
    static constexpr int kPositions = Vector<R>::kLanes;
    // Pairs of sums held at once: half the registers (32 of them on AVX-512, 16 otherwise).
    static constexpr int kBlock = simd::HWY_NAMESPACE::kVectorBytes == 64 ? 8 : 4;

    struct Weight {
        R re, im, minusIm;
    };

    // Complex quotients take the pixel type's own rule, after the sums.
    static constexpr bool kDivides = false;
    static Weight Spread(const T& v) { return {v.real(), v.imag(), -v.imag()}; }

    // The planes of one row of positions and where each cell's pixels start in them.
    class Scratch {
    public:
        // Splits the pixels cell j reads for positions [0, count), from origin + offsets[j],
        // into the planes. Cells reading overlapping pixels share one stretch of the planes, so
        // a pixel under several cells is split once. Each stretch goes into a slot of the planes,
        // of which there are twice as many as stretches: a row of positions below the last
        // call's (its source rows unchanged since) finds the stretches the two share, the mask
        // rows they have in common, in their slots, split already.
        void Split(const T* origin, const int* offsets, int n, std::int32_t count) {
            const bool sameLayout = count == count_ && offsets == offsets_;
            if (!sameLayout) Lay(offsets, n, count);
            const bool down = reinterpret_cast<std::uintptr_t>(origin) > reinterpret_cast<std::uintptr_t>(lastOrigin_);
            if (!sameLayout || !down)
                for (Slot& slot : slots_) slot.source = nullptr;
            lastOrigin_ = origin;
            R* const re = Aligned(re_);
            R* const im = Aligned(im_);
            for (Slot& slot : slots_) slot.taken = false;
            // The stretches split already keep their slots; the others take slots no stretch of
            // this row holds.
            for (Stretch& s : stretches_) {
                s.slot = -1;
                for (std::size_t k = 0; k < slots_.size(); ++k)
                    if (slots_[k].source == origin + s.offset && slots_[k].length == s.length) {
                        s.slot = static_cast<int>(k);
                        slots_[k].taken = true;
                        break;
                    }
            }
            std::size_t free = 0;
            for (Stretch& s : stretches_) {
                if (s.slot >= 0) continue;
                while (slots_[free].taken) ++free;
                s.slot = static_cast<int>(free);
                slots_[free] = {origin + s.offset, s.length, true};
                const std::int64_t at = static_cast<std::int64_t>(free) * slotSize_;
                SplitStretch(origin + s.offset, s.length, re + at, im + at);
            }
            for (std::size_t j = 0; j < at_.size(); ++j)
                at_[j] = stretches_[static_cast<std::size_t>(stretchOf_[j])].slot * slotSize_ + within_[j];
            re0_ = re;
            im0_ = im;
        }
        const R* Re(int j) const { return re0_ + at_[static_cast<std::size_t>(j)]; }
        const R* Im(int j) const { return im0_ + at_[static_cast<std::size_t>(j)]; }

    private:
        struct Stretch {
            std::int64_t offset, length;
            int slot;
        };
        // The pixels a slot holds split, while still valid.
        struct Slot {
            const T* source;
            std::int64_t length;
            bool taken;  // by a stretch of the row being split
        };

        void Lay(const int* offsets, int n, std::int32_t count) {
            count_ = count;
            offsets_ = offsets;
            std::vector<std::pair<int, int>> byOffset;  // (offset, cell)
            for (int j = 0; j < n; ++j) byOffset.emplace_back(offsets[j], j);
            std::sort(byOffset.begin(), byOffset.end());
            at_.assign(static_cast<std::size_t>(n), 0);
            stretchOf_.assign(static_cast<std::size_t>(n), 0);
            within_.assign(static_cast<std::size_t>(n), 0);
            stretches_.clear();
            for (const auto& [offset, j] : byOffset) {
                // Overlapping cells share a stretch, adjoining ones do not: the rows of a framed
                // image adjoin, and a stretch per mask row is what the next row of positions shares.
                if (stretches_.empty() || offset >= stretches_.back().offset + stretches_.back().length)
                    stretches_.push_back({offset, 0, -1});
                Stretch& s = stretches_.back();
                s.length = std::max(s.offset + s.length, std::int64_t{offset} + count) - s.offset;
                stretchOf_[static_cast<std::size_t>(j)] = static_cast<int>(stretches_.size()) - 1;
                within_[static_cast<std::size_t>(j)] = offset - s.offset;
            }
            // Every slot starts on a 64-byte boundary, so the stores of its stretch are aligned.
            constexpr std::int64_t kLine = 64 / sizeof(R);
            std::int64_t longest = 0;
            for (const Stretch& s : stretches_) longest = std::max(longest, s.length);
            slotSize_ = (longest + kLine - 1) / kLine * kLine;
            slots_.assign(2 * stretches_.size(), Slot{nullptr, 0, false});
            // Room for the planes' start moved up to a 64-byte boundary.
            const std::size_t size = static_cast<std::size_t>(slotSize_) * slots_.size() + kLine;
            re_.resize(size);
            im_.resize(size);
        }

        // The first element of a plane's storage on a 64-byte boundary.
        static R* Aligned(std::vector<R>& plane) {
            return reinterpret_cast<R*>((reinterpret_cast<std::uintptr_t>(plane.data()) + 63) & ~std::uintptr_t{63});
        }

        // Parts moved, never computed: the planes hold the pixels' bits.
        static void SplitStretch(const T* from, std::int64_t length, R* re, R* im) {
            constexpr int L = kPositions;
            std::int64_t i = 0;
            for (; i + L <= length; i += L) {
                const Vec a = Vector<R>::Load(reinterpret_cast<const R*>(from + i));
                const Vec b = Vector<R>::Load(reinterpret_cast<const R*>(from + i + L / 2));
                const Vec even = Vector<R>::Even(a, b, std::make_index_sequence<L>());
                const Vec odd = Vector<R>::Odd(a, b, std::make_index_sequence<L>());
                std::memcpy(re + i, &even, sizeof even);
                std::memcpy(im + i, &odd, sizeof odd);
            }
            for (; i < length; ++i) {
                re[i] = from[i].real();
                im[i] = from[i].imag();
            }
        }

        std::int32_t count_ = -1;
        const int* offsets_ = nullptr;
        const T* lastOrigin_ = nullptr;
        std::vector<std::int64_t> at_;  // per cell, in the planes
        std::vector<int> stretchOf_;  // per cell
        std::vector<std::int64_t> within_;  // per cell, from its stretch's start
        std::vector<Stretch> stretches_;
        std::vector<Slot> slots_;
        std::int64_t slotSize_ = 0;
        std::vector<R> re_, im_;
        const R* re0_ = nullptr;
        const R* im0_ = nullptr;
    };

    // The sums of positions c .. c + B kPositions - 1, stored as complex values.
    template <int B>
    static void Block(const Scratch& planes, const Weight* weights, int n, T* sums, std::int32_t c) {
        Vec sr[B] = {}, si[B] = {};
        for (int j = 0; j < n; ++j) {
            const R* re = planes.Re(j) + c;
            const R* im = planes.Im(j) + c;
            const Weight w = weights[j];
#pragma GCC unroll 8
            for (int b = 0; b < B; ++b) {
                const Vec x = Vector<R>::Load(re + kPositions * b), y = Vector<R>::Load(im + kPositions * b);
                sr[b] = sr[b] + (w.re * x - w.im * y);
                si[b] = si[b] + (w.re * y - w.minusIm * x);
            }
        }
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) {
            const Vec low = Vector<R>::template Interleaved<0>(sr[b], si[b], std::make_index_sequence<kPositions>());
            const Vec high =
                Vector<R>::template Interleaved<kPositions / 2>(sr[b], si[b], std::make_index_sequence<kPositions>());
            T* out = sums + c + kPositions * b;
            std::memcpy(static_cast<void*>(out), &low, sizeof low);
            std::memcpy(static_cast<void*>(out + kPositions / 2), &high, sizeof high);
        }
    }

    // The whole vectors of positions, in pieces whose planes stay in the second-level cache
    // however wide the row and however many rows the mask has. The pieces have one length, the
    // last overlapping the one before (its positions computed again, to the same sums), so one
    // layout of the planes serves them all.
    static std::int32_t RowSums(Scratch& planes, const T* origin, const int* offsets, const Weight* weights, int n,
                                T* sums, std::int32_t count) {
        constexpr std::int64_t kPlaneBytes = std::int64_t{256} << 10;
        constexpr std::int32_t kBlockPositions = kBlock * kPositions;
        const std::int32_t whole = count / kPositions * kPositions;
        if (whole == 0) return 0;
        const std::int64_t fits = kPlaneBytes / (2 * static_cast<std::int64_t>(sizeof(R)) * std::max(n, 1));
        const auto piece = static_cast<std::int32_t>(
            std::min<std::int64_t>(whole, std::max<std::int64_t>(kBlockPositions, fits / kBlockPositions * kBlockPositions)));
        for (std::int32_t first = 0; first < whole; first += piece) {
            const std::int32_t at = std::min(first, whole - piece);
            planes.Split(origin + at, offsets, n, piece);
            std::int32_t c = 0;
            for (; c + kBlockPositions <= piece; c += kBlockPositions) Block<kBlock>(planes, weights, n, sums + at, c);
            for (; c < piece; c += kPositions) Block<1>(planes, weights, n, sums + at, c);
        }
        return whole;
    }
};

}  // namespace QZ_Korvcore_V3::cell_products::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
