#pragma once
// Images of random pixels of every class for comparisons with plain per-pixel references:
// the pixels cycle through every value of an 8-bit channel or number before they turn random,
// 16-bit values include their extremes, reals include NaN, infinities, denormals and -0, and
// the fourth byte of an 888 pixel is random too.

#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"

namespace korv_test {

template <class V>
V RandomNumberAt(std::mt19937& gen, std::int64_t k) {
    if constexpr (std::is_floating_point_v<V>) {
        using L = std::numeric_limits<V>;
        const V specials[] = {L::quiet_NaN(), L::infinity(), -L::infinity(), L::denorm_min(), -L::denorm_min(),
                              V(-0.0),        L::max(),      L::lowest(),    V(0.5),          V(-1.5)};
        constexpr std::int64_t kSpecials = sizeof(specials) / sizeof(specials[0]);
        if (k % 7 == 3) return specials[(k / 7) % kSpecials];
        return std::uniform_real_distribution<V>(V(-300), V(300))(gen);
    } else {
        using L = std::numeric_limits<V>;
        if constexpr (sizeof(V) == 1) {
            if (k < 256) return static_cast<V>(k);
        } else {
            const V edges[] = {L::min(), L::max(), V(0), V(-1), static_cast<V>(L::min() + 1), static_cast<V>(L::max() - 1)};
            if (k < 6) return edges[k];
        }
        return static_cast<V>(std::uniform_int_distribution<long long>(L::min(), L::max())(gen));
    }
}

template <class T>
T RandomPixelAt(std::mt19937& gen, std::int64_t k) {
    if constexpr (std::is_arithmetic_v<T>) {
        return RandomNumberAt<T>(gen, k);
    } else if constexpr (requires { typename T::value_type; }) {
        using R = typename T::value_type;
        const R re = RandomNumberAt<R>(gen, k);
        return T(re, RandomNumberAt<R>(gen, k + 3));
    } else {
        using C = typename T::Channel;
        // Channels shifted against each other so that every pair of values meets somewhere.
        T p;
        p.first = RandomNumberAt<C>(gen, k);
        p.second = RandomNumberAt<C>(gen, (k * 7 + 1) % 300);
        p.third = RandomNumberAt<C>(gen, (k * 13 + 2) % 280);
        if constexpr (sizeof(T) == 4) p.pad = static_cast<std::uint8_t>(gen());
        return p;
    }
}

template <class Img>
Img RandomPixels(int height, int width, unsigned seed) {
    std::mt19937 gen(seed);
    Img img(height, width);
    std::int64_t k = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.PixelAt(x, y) = RandomPixelAt<typename Img::PixelType>(gen, k++);
    return img;
}

// Same size and the same pixels bit for bit, except that any NaN matches any NaN (which of two
// NaN operands a sum passes on is the compiler's choice of operand order).
template <class Img>
bool SamePixelBits(const Img& a, const Img& b) {
    using T = typename Img::PixelType;
    if (a.GetHeight() != b.GetHeight() || a.GetWidth() != b.GetWidth()) return false;
    auto same = []<class V>(const V& x, const V& y) {
        if constexpr (std::is_floating_point_v<V>)
            if (x != x && y != y) return true;
        return std::memcmp(&x, &y, sizeof(V)) == 0;
    };
    const T* p = a.GetFirstPixelPtr();
    const T* q = b.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < a.NrPixels(); ++i) {
        if constexpr (requires { typename T::value_type; }) {
            if (!same(p[i].real(), q[i].real()) || !same(p[i].imag(), q[i].imag())) return false;
        } else if (!same(p[i], q[i])) {
            return false;
        }
    }
    return true;
}

// `count` values of an ordinal pixel type for the kernels' scans (at least every value of an
// 8-bit type): the type's edges first (NaN, infinities, denormals and both zeros for reals),
// then random ones.
template <class T>
std::vector<T> SampleValues(std::mt19937& random, std::size_t count) {
    using L = std::numeric_limits<T>;
    std::vector<T> v;
    if constexpr (sizeof(T) == 1) {
        for (int u = 0; u < 256; ++u) v.push_back(static_cast<T>(static_cast<std::make_unsigned_t<T>>(u)));
    } else if constexpr (std::is_integral_v<T>) {
        v = {L::min(), static_cast<T>(L::min() + 1), T(-1), T(0), T(1), static_cast<T>(L::max() - 1), L::max()};
        std::uniform_int_distribution<long long> draw(L::min(), L::max());
        while (v.size() < count) v.push_back(static_cast<T>(draw(random)));
    } else {
        v = {L::quiet_NaN(), L::infinity(), -L::infinity(), L::denorm_min(), -L::denorm_min(),
             T(0),           -T(0),         L::max(),       L::lowest(),     L::min()};
        std::uniform_real_distribution<T> draw(T(-1000), T(1000));
        while (v.size() < count) v.push_back(draw(random));
    }
    return v;
}

}  // namespace korv_test
