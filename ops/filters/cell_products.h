#pragma once
// The convolution sums of a row of window positions for real and complex pixels with a mask of
// their own type (included by the convolution's translation unit only): each position starts at
// 0 and adds weight times pixel cell by cell in table order, in the pixel type. A block of
// positions keeps its sums in vector registers for the whole table, so no sum goes through
// memory between two cells. Every lane computes exactly the scalar expressions, so the sums are
// the same bit for bit.

#include <complex>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace QZ_Korvcore_V3::cell_products {

template <class T>
struct Parts {
    using R = T;
    static constexpr bool kComplex = false;
};
template <class R_>
struct Parts<std::complex<R_>> {
    using R = R_;
    static constexpr bool kComplex = true;
};

// Whether the blocks apply to pixels of type T with mask values of type V.
template <class T, class V>
inline constexpr bool kApplies = std::is_same_v<T, V> && (std::is_floating_point_v<T> || Parts<T>::kComplex);

template <class T>
struct Kernel {
    using R = typename Parts<T>::R;
    static constexpr bool kComplex = Parts<T>::kComplex;
    typedef R Vec __attribute__((vector_size(64)));
    static constexpr int kParts = 64 / sizeof(R);  // real numbers in a vector
    static constexpr int kPositions = 64 / sizeof(T);
    // Vectors of sums held at once: enough independent additions to hide their latency.
    static constexpr int kBlock = 8;

    // One cell's weight spread over the lanes: a = its real part everywhere; for complex
    // pixels b = (imaginary, -imaginary) in each pair of lanes.
    struct Weight {
        Vec a, b;
    };
    static Weight Spread(const T& v) {
        Weight w{};
        for (int i = 0; i < kParts; ++i) {
            if constexpr (kComplex) {
                w.a[i] = v.real();
                w.b[i] = i % 2 == 0 ? v.imag() : -v.imag();
            } else {
                w.a[i] = v;
            }
        }
        return w;
    }

    static Vec Load(const T* p) {
        Vec v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    // s + v * p in every position of the vector. For complex pixels (a + bi)(c + di) is
    // (a c - b d) + (a d - (-b) c) i, the products' rounding as in the scalar rule: the swapped
    // pairs (d, c) times (b, -b) give b d and (-b) c.
    static Vec Add(Vec s, const Weight& w, const T* p) {
        const Vec x = Load(p);
        if constexpr (!kComplex) {
            return s + w.a * x;
        } else {
            Vec swapped;
            if constexpr (kParts == 16)
                swapped = __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
            else
                swapped = __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
            return s + (w.a * x - w.b * swapped);
        }
    }

    template <int B>
    static void Block(const T* origin, const int* offsets, const Weight* weights, int n, T* sums, std::int32_t c) {
        Vec s[B] = {};
        for (int j = 0; j < n; ++j) {
            const T* at = origin + offsets[j] + c;
            const Weight& w = weights[j];
#pragma GCC unroll 8
            for (int b = 0; b < B; ++b) s[b] = Add(s[b], w, at + kPositions * b);
        }
        std::memcpy(static_cast<void*>(sums + c), s, sizeof s);
    }
};

// sums[c] for c in [0, count) from whole vectors of positions; returns how many positions it
// computed (the rest, fewer than one vector's, are left to the caller).
template <class T>
std::int32_t RowSums(const T* origin, const int* offsets, const typename Kernel<T>::Weight* weights, int n, T* sums,
                     std::int32_t count) {
    using K = Kernel<T>;
    std::int32_t c = 0;
    for (; c + K::kBlock * K::kPositions <= count; c += K::kBlock * K::kPositions)
        K::template Block<K::kBlock>(origin, offsets, weights, n, sums, c);
    for (; c + K::kPositions <= count; c += K::kPositions) K::template Block<1>(origin, offsets, weights, n, sums, c);
    return c;
}

}  // namespace QZ_Korvcore_V3::cell_products
