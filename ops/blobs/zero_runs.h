#pragma once
// Skipping the background of label images, and the runs of one label: a scan that passes over
// such pixels one by one spends most of its time there.

#include <cstdint>
#include <cstring>

namespace QZ_Korvcore_V3 {

// The first position from x on (below end) whose pixel is not 0, or end.
template <class T>
inline std::int64_t SkipZeros(const T* pix, std::int64_t x, std::int64_t end) {
    constexpr std::int64_t kPerBlock = 32 / static_cast<std::int64_t>(sizeof(T));
    while (x + kPerBlock <= end) {
        std::uint64_t w[4];
        std::memcpy(w, pix + x, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) != 0) break;
        x += kPerBlock;
    }
    while (x < end && pix[x] == 0) ++x;
    return x;
}

// The first position from x on (below end) whose pixel is not v, or end. Blocks of pixels are
// compared at once; the loop over a block has a fixed count, so it vectorises.
template <class T>
inline std::int64_t SkipValue(const T* pix, std::int64_t x, std::int64_t end, T v) {
    constexpr std::int64_t kPerBlock = 16;
    while (x + kPerBlock <= end) {
        T differ = 0;
        for (std::int64_t k = 0; k < kPerBlock; ++k) differ |= static_cast<T>(pix[x + k] ^ v);
        if (differ != 0) break;
        x += kPerBlock;
    }
    while (x < end && pix[x] == v) ++x;
    return x;
}

}  // namespace QZ_Korvcore_V3
