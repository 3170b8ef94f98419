#pragma once
// Bands interleaved by pixel to and from one plane per band, and reordered within each pixel,
// through byte shuffles within 16-byte pieces: a group of the values of 16 bytes of every band
// fills kBands pieces of pixels, each piece an OR of byte shuffles of the pieces it takes values
// from. A vector of 32 bytes holds two such groups side by side, so every shuffle works on both
// at once, and whole-piece moves put the pieces in order. The kernels are compiled per
// instruction set and chosen at run time (simd/band_shuffle.cpp). Results larger than the caches
// are stored past them, so their lines are not read from memory first only to be overwritten.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "simd/streaming_store.h"

namespace QZ_Korvcore_V3::band_shuffle {

inline bool LineAligned(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}

template <int kSize, int kBands>
struct PieceShuffles {
    static constexpr int kValues = 16 / kSize;  // of a piece
    // Bytes of result piece j from source piece i (0x80: none), for both halves of a vector.
    std::uint8_t mask[kBands][kBands][32];
    bool uses[kBands][kBands];
};
// Value k of result piece j is value from(j, k) of the group's source pieces taken as one array.
template <int kSize, int kBands, class From>
constexpr PieceShuffles<kSize, kBands> MakePieceShuffles(From from) {
    constexpr int kValues = 16 / kSize;
    PieceShuffles<kSize, kBands> s{};
    for (int j = 0; j < kBands; ++j)
        for (int i = 0; i < kBands; ++i)
            for (int t = 0; t < 32; ++t) s.mask[j][i][t] = 0x80;
    for (int j = 0; j < kBands; ++j)
        for (int k = 0; k < kValues; ++k) {
            const int value = from(j, k), piece = value / kValues, lane = value % kValues;
            s.uses[j][piece] = true;
            for (int t = 0; t < kSize; ++t)
                for (int half = 0; half < 2; ++half)
                    s.mask[j][piece][16 * half + kSize * k + t] = static_cast<std::uint8_t>(kSize * lane + t);
        }
    return s;
}
template <int kSize, int kBands>
inline constexpr PieceShuffles<kSize, kBands> kInterleavePieces = MakePieceShuffles<kSize, kBands>([](int j, int k) {
    const int value = 16 / kSize * j + k;
    return value % kBands * (16 / kSize) + value / kBands;
});
template <int kSize, int kBands>
inline constexpr PieceShuffles<kSize, kBands> kSplitPieces =
    MakePieceShuffles<kSize, kBands>([](int j, int k) { return kBands * k + j; });

// The band counts and value sizes that have kernels: up to 4 bands of any size, and more while
// a pixel is smaller than a piece.
template <int kBands, int kSize>
inline constexpr bool kShuffled = kBands >= 2 && (kBands <= 4 || kBands * kSize < 16);

// Values of 4 and 8 bytes are left to the compiler's loop unless streamed, and so are two and
// four bands, whose loops the compiler shuffles as fast in the caches.
inline constexpr int kCompilerLoopFrom = 4;
template <int kBands>
inline constexpr bool kCompilerBands = (kBands & (kBands - 1)) == 0;
// Where the kernels serve a result in the caches too (elsewhere only one streamed past them),
// and where Split has a kernel at all.
template <int kBands, int kSize>
inline constexpr bool kInterleavedInCaches = kSize < kCompilerLoopFrom && !kCompilerBands<kBands>;
template <int kBands, int kSize>
inline constexpr bool kSplitShuffled =
    kShuffled<kBands, kSize> && kBands <= 4 && kSize < kCompilerLoopFrom && !kCompilerBands<kBands>;

namespace detail {
template <int kBands, int kSize>
std::int64_t InterleavePieces(const void* const* planes, void* to, std::int64_t n, bool streamed);
template <int kBands, int kSize>
std::int64_t SplitPieces(const void* from, void* const* planes, std::int64_t n);
template <int kBands, int kSize>
std::int64_t ReorderPieces(const PieceShuffles<kSize, kBands>& shuffles, const void* from, void* to, std::int64_t n,
                           bool streamed);
}  // namespace detail

// to[i * kBands + b] = planes[b][i] for whole vectors of pixels; the pixels done (0 where the
// compiler's loop serves, or without the vector instructions). Planes is any array of the plane
// pointers.
template <int kBands, class T, class Planes>
std::int64_t Interleave(const Planes& planes, T* to, std::int64_t n) {
    constexpr int kSize = static_cast<int>(sizeof(T));
    if constexpr (!kShuffled<kBands, kSize>) {
        static_cast<void>(planes), static_cast<void>(to), static_cast<void>(n);
        return 0;
    } else {
        const bool streamed = n * kBands * kSize >= kStreamingBytes && LineAligned(to);
        if (!kInterleavedInCaches<kBands, kSize> && !streamed) return 0;
        std::array<const void*, kBands> from;
        for (int b = 0; b < kBands; ++b) from[static_cast<std::size_t>(b)] = planes[b];
        return detail::InterleavePieces<kBands, kSize>(from.data(), to, n, streamed);
    }
}

// planes[b][i] = from[i * kBands + b] for whole vectors of pixels; the pixels done (0 where the
// compiler's loop serves, or without the vector instructions). Never past the caches: those
// stores to several planes in turn measured slower than the compiler's loop into the caches.
template <int kBands, class T, class Planes>
std::int64_t Split(const T* from, const Planes& planes, std::int64_t n) {
    constexpr int kSize = static_cast<int>(sizeof(T));
    if constexpr (!kSplitShuffled<kBands, kSize>) {
        static_cast<void>(from), static_cast<void>(planes), static_cast<void>(n);
        return 0;
    } else {
        std::array<void*, kBands> to;
        for (int b = 0; b < kBands; ++b) to[static_cast<std::size_t>(b)] = planes[b];
        return detail::SplitPieces<kBands, kSize>(from, to.data(), n);
    }
}

// A reordering of kBands bands, band pick[b] of each pixel as its band b (each pick below
// kBands), its shuffles made once for any number of calls: Leading(from, to, n, streamed) does
// whole vectors of the n pixels and returns the pixels done (0 without the vector instructions).
// `streamed` asks for stores past the caches (a result too large for them), taken where `to`
// starts a line.
template <int kBands, class T>
class Reordering {
public:
    explicit Reordering(const std::array<int, kBands>& pick) {
        if constexpr (kVector) {
            // Value v of a group of 16 / kSize pixels comes from band pick[v % kBands] of its pixel.
            shuffles_ = MakePieceShuffles<kSize, kBands>([&pick](int j, int k) {
                const int value = 16 / kSize * j + k;
                return value - value % kBands + pick[static_cast<std::size_t>(value % kBands)];
            });
        } else {
            static_cast<void>(pick);
        }
    }

    std::int64_t Leading(const T* from, T* to, std::int64_t n, bool streamed) const {
        if constexpr (kVector) {
            return detail::ReorderPieces<kBands, kSize>(shuffles_, from, to, n, streamed && LineAligned(to));
        } else {
            static_cast<void>(from), static_cast<void>(to), static_cast<void>(n), static_cast<void>(streamed);
            return 0;
        }
    }

private:
    static constexpr int kSize = static_cast<int>(sizeof(T));
    static constexpr bool kVector = kBands >= 2 && kBands <= 4;
    std::conditional_t<kVector, PieceShuffles<kSize, kBands>, char> shuffles_{};
};

}  // namespace QZ_Korvcore_V3::band_shuffle
