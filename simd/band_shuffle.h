#pragma once
// Bands interleaved by pixel to and from one plane per band, and reordered within each pixel, one
// 512-bit vector of every band at a time: each result vector is gathered from the source vectors
// with two-source permutes, a pair of sources at a time, blended together. With AVX2, 32 bytes of
// every band at a time, through byte shuffles within 16-byte pieces. Results larger than
// the caches are stored past them, so their lines are not read from memory first only to be
// overwritten.

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "simd/streaming_store.h"

#if defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>
#define KORV_BAND_SHUFFLE 1
#elif defined(__AVX2__) && !defined(__AVX512F__)
#include <immintrin.h>
#define KORV_BAND_SHUFFLE_AVX2 1
#endif

namespace QZ_Korvcore_V3::band_shuffle {

inline bool LineAligned(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}

#ifdef KORV_BAND_SHUFFLE
// Which value sizes have a permute: bytes only with the byte-permute instructions.
template <int kSize>
inline constexpr bool kPermutes =
#if defined(__AVX512VBMI__)
    kSize == 1 ||
#endif
    kSize == 2 || kSize == 4 || kSize == 8;

template <int kSize>
using Lane = std::conditional_t<kSize == 1, std::uint8_t,
                                std::conditional_t<kSize == 2, std::uint16_t,
                                                   std::conditional_t<kSize == 4, std::uint32_t, std::uint64_t>>>;

// Lane k of result vector j is value from(j, k) of the kBands source vectors taken as one array:
// for each pair p of source vectors, its index into the two and the lanes it gives (mask[j][p]).
template <int kSize, int kBands>
struct Gather {
    static constexpr int kLanes = 64 / kSize;
    static constexpr int kPairs = (kBands + 1) / 2;
    Lane<kSize> index[kBands][kPairs][kLanes];
    std::uint64_t mask[kBands][kPairs];
};
template <int kSize, int kBands, class From>
constexpr Gather<kSize, kBands> MakeGather(From from) {
    constexpr int kLanes = 64 / kSize;
    Gather<kSize, kBands> g{};
    for (int j = 0; j < kBands; ++j)
        for (int k = 0; k < kLanes; ++k) {
            const int value = from(j, k), vector = value / kLanes;
            g.index[j][vector / 2][k] = static_cast<Lane<kSize>>(vector % 2 * kLanes + value % kLanes);
            g.mask[j][vector / 2] |= std::uint64_t{1} << k;
        }
    return g;
}
// Planes to pixels: value kLanes * j + k of the result is band (kLanes * j + k) % kBands of pixel
// (kLanes * j + k) / kBands.
template <int kSize, int kBands>
inline constexpr Gather<kSize, kBands> kInterleave = MakeGather<kSize, kBands>([](int j, int k) {
    const int value = 64 / kSize * j + k;
    return value % kBands * (64 / kSize) + value / kBands;
});
// Pixels to planes: lane k of band j is value kBands * k + j of the pixels.
template <int kSize, int kBands>
inline constexpr Gather<kSize, kBands> kSplit =
    MakeGather<kSize, kBands>([](int j, int k) { return kBands * k + j; });

template <int kSize>
inline __m512i Permute(__m512i a, const void* index, __m512i b) {
    static_assert(kPermutes<kSize>);
    const __m512i i = _mm512_loadu_si512(index);
#if defined(__AVX512VBMI__)
    if constexpr (kSize == 1) return _mm512_permutex2var_epi8(a, i, b);
    else
#endif
    if constexpr (kSize == 2) return _mm512_permutex2var_epi16(a, i, b);
    else if constexpr (kSize == 4) return _mm512_permutex2var_epi32(a, i, b);
    else return _mm512_permutex2var_epi64(a, i, b);
}
template <int kSize>
inline __m512i Blend(std::uint64_t mask, __m512i a, __m512i b) {
    if constexpr (kSize == 1) return _mm512_mask_blend_epi8(mask, a, b);
    else if constexpr (kSize == 2) return _mm512_mask_blend_epi16(static_cast<__mmask32>(mask), a, b);
    else if constexpr (kSize == 4) return _mm512_mask_blend_epi32(static_cast<__mmask16>(mask), a, b);
    else return _mm512_mask_blend_epi64(static_cast<__mmask8>(mask), a, b);
}

// Result vector j of the gather g from the source vectors v.
template <int kSize, int kBands>
inline __m512i Gathered(const Gather<kSize, kBands>& g, const __m512i (&v)[kBands], int j) {
    __m512i r = Permute<kSize>(v[0], g.index[j][0], v[kBands > 1 ? 1 : 0]);
#pragma GCC unroll 16
    for (int p = 1; p < Gather<kSize, kBands>::kPairs; ++p)
        r = Blend<kSize>(g.mask[j][p], r,
                         Permute<kSize>(v[2 * p], g.index[j][p], v[2 * p + 1 < kBands ? 2 * p + 1 : 2 * p]));
    return r;
}

template <bool kStreamed>
inline void Store(void* to, __m512i v) {
    if constexpr (kStreamed) _mm512_stream_si512(static_cast<__m512i*>(to), v);
    else _mm512_storeu_si512(to, v);
}
// Values of 4 and 8 bytes are left to the compiler's loop unless streamed: in the caches it is
// as fast as the permutes or faster.
inline constexpr int kCompilerLoopFrom = 4;
#elif defined(KORV_BAND_SHUFFLE_AVX2)
// Without cross-lane permutes of bytes the shuffles work within 16-byte pieces: a group of the
// values of 16 bytes of every band fills kBands pieces of pixels, each piece an OR of byte
// shuffles of the pieces it takes values from. A 256-bit vector holds two such groups side by
// side, so every shuffle works on both at once; whole-lane moves put the pieces in order.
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

// Result piece j of both groups from their source pieces v (vector i: piece i of each group).
template <int kSize, int kBands>
[[gnu::always_inline]] inline __m256i Shuffled(const PieceShuffles<kSize, kBands>& s, const __m256i (&v)[kBands], int j) {
    __m256i r = _mm256_setzero_si256();
#pragma GCC unroll 16
    for (int i = 0; i < kBands; ++i)
        if (s.uses[j][i])
            r = _mm256_or_si256(r, _mm256_shuffle_epi8(v[i], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.mask[j][i]))));
    return r;
}
// The two groups' 2 kBands pieces in memory order hold vector S of them: pieces 2S and 2S + 1,
// from vectors v[j] of piece j of both groups (low half: the first group).
template <int kBands, int S>
[[gnu::always_inline]] inline __m256i InMemoryOrder(const __m256i (&v)[kBands]) {
    constexpr int first = 2 * S, second = 2 * S + 1;
    constexpr int select = first / kBands | (2 + second / kBands) << 4;
    return _mm256_permute2x128_si256(v[first % kBands], v[second % kBands], select);
}
// And back: piece I of both groups from the vectors m[s] of the pieces in memory order.
template <int kBands, int I>
[[gnu::always_inline]] inline __m256i OfBothGroups(const __m256i (&m)[kBands]) {
    constexpr int first = I, second = kBands + I;
    constexpr int select = first % 2 | (2 + second % 2) << 4;
    return _mm256_permute2x128_si256(m[first / 2], m[second / 2], select);
}

template <bool kStreamed>
inline void Store(void* to, __m256i v) {
    if constexpr (kStreamed) _mm256_stream_si256(static_cast<__m256i*>(to), v);
    else _mm256_storeu_si256(static_cast<__m256i*>(to), v);
}
// Values of 4 and 8 bytes are left to the compiler's loop unless streamed, as with 512 bits, and
// so are two and four bands, whose loops the compiler shuffles as fast in the caches.
inline constexpr int kCompilerLoopFrom = 4;
template <int kBands>
inline constexpr bool kCompilerBands = (kBands & (kBands - 1)) == 0;
#endif

// to[i * kBands + b] = planes[b][i] for whole vectors of pixels; the pixels done (0 without the
// vector instructions). Planes is any array of the plane pointers.
template <int kBands, class T, class Planes>
std::int64_t Interleave([[maybe_unused]] const Planes& planes, [[maybe_unused]] T* to, [[maybe_unused]] std::int64_t n) {
    std::int64_t i = 0;
#ifdef KORV_BAND_SHUFFLE
    constexpr int kSize = static_cast<int>(sizeof(T));
    if constexpr (kBands >= 2 && kPermutes<kSize>) {
        constexpr std::int64_t kLanes = 64 / kSize;
        const Gather<kSize, kBands>& g = kInterleave<kSize, kBands>;
        const bool streamed = n * kBands * kSize >= kStreamingBytes && LineAligned(to);
        if (kSize >= kCompilerLoopFrom && !streamed) return 0;
        WithStores(streamed, [&](auto kind) {
            for (; i + kLanes <= n; i += kLanes) {
                __m512i v[kBands];
#pragma GCC unroll 16
                for (int b = 0; b < kBands; ++b) v[b] = _mm512_loadu_si512(planes[b] + i);
#pragma GCC unroll 16
                for (int j = 0; j < kBands; ++j)
                    Store<decltype(kind)::value>(to + kBands * i + kLanes * j, Gathered(g, v, j));
            }
        });
    }
#elif defined(KORV_BAND_SHUFFLE_AVX2)
    constexpr int kSize = static_cast<int>(sizeof(T));
    if constexpr (kBands >= 2) {
        constexpr std::int64_t kLanes = 32 / kSize;  // two groups of 16 bytes of every band
        const PieceShuffles<kSize, kBands>& s = kInterleavePieces<kSize, kBands>;
        const bool streamed = n * kBands * kSize >= kStreamingBytes && LineAligned(to);
        if ((kSize >= kCompilerLoopFrom || kCompilerBands<kBands>) && !streamed) return 0;
        WithStores(streamed, [&](auto kind) {
            for (; i + kLanes <= n; i += kLanes) {
                __m256i v[kBands], r[kBands];
#pragma GCC unroll 16
                for (int b = 0; b < kBands; ++b) v[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(planes[b] + i));
#pragma GCC unroll 16
                for (int j = 0; j < kBands; ++j) r[j] = Shuffled(s, v, j);
                [&]<int... S>(std::integer_sequence<int, S...>) {
                    (Store<decltype(kind)::value>(to + kBands * i + kLanes * S, InMemoryOrder<kBands, S>(r)), ...);
                }(std::make_integer_sequence<int, kBands>{});
            }
        });
    }
#endif
    return i;
}

// planes[b][i] = from[i * kBands + b] for whole vectors of pixels; the pixels done (0 without
// the vector instructions).
template <int kBands, class T, class Planes>
std::int64_t Split([[maybe_unused]] const T* from, [[maybe_unused]] const Planes& planes,
                   [[maybe_unused]] std::int64_t n) {
    std::int64_t i = 0;
#ifdef KORV_BAND_SHUFFLE
    constexpr int kSize = static_cast<int>(sizeof(T));
    if constexpr (kBands >= 2 && kPermutes<kSize>) {
        constexpr std::int64_t kLanes = 64 / kSize;
        const Gather<kSize, kBands>& g = kSplit<kSize, kBands>;
        bool streamed = n * kBands * kSize >= kStreamingBytes;
        // An image given twice keeps the later band, stored after the earlier one in the cache.
        for (int b = 0; b < kBands; ++b) {
            streamed = streamed && LineAligned(planes[b]);
            for (int c = 0; c < b; ++c) streamed = streamed && planes[c] != planes[b];
        }
        if (kSize >= kCompilerLoopFrom && !streamed) return 0;
        WithStores(streamed, [&](auto kind) {
            for (; i + kLanes <= n; i += kLanes) {
                __m512i v[kBands];
#pragma GCC unroll 16
                for (int b = 0; b < kBands; ++b) v[b] = _mm512_loadu_si512(from + kBands * i + kLanes * b);
#pragma GCC unroll 16
                for (int j = 0; j < kBands; ++j) Store<decltype(kind)::value>(planes[j] + i, Gathered(g, v, j));
            }
        });
    }
#elif defined(KORV_BAND_SHUFFLE_AVX2)
    constexpr int kSize = static_cast<int>(sizeof(T));
    // Never past the caches: those stores to several planes in turn measured slower than the
    // compiler's loop into the caches.
    if constexpr (kBands >= 2 && kSize < kCompilerLoopFrom && !kCompilerBands<kBands>) {
        constexpr std::int64_t kLanes = 32 / kSize;  // two groups of 16 bytes of every band
        const PieceShuffles<kSize, kBands>& s = kSplitPieces<kSize, kBands>;
        for (; i + kLanes <= n; i += kLanes) {
            __m256i m[kBands], v[kBands];
#pragma GCC unroll 16
            for (int b = 0; b < kBands; ++b)
                m[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + kBands * i + kLanes * b));
            [&]<int... I>(std::integer_sequence<int, I...>) {
                ((v[I] = OfBothGroups<kBands, I>(m)), ...);
            }(std::make_integer_sequence<int, kBands>{});
#pragma GCC unroll 16
            for (int j = 0; j < kBands; ++j) _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[j] + i), Shuffled(s, v, j));
        }
    }
#endif
    return i;
}

// A reordering of kBands bands, band pick[b] of each pixel as its band b (each pick below
// kBands), its permutes made once for any number of calls: Leading(from, to, n, streamed) does
// whole vectors of the n pixels and returns the pixels done (0 without the vector instructions).
// `streamed` asks for stores past the caches (a result too large for them), taken where `to`
// starts a line.
template <int kBands, class T>
class Reordering {
public:
    explicit Reordering([[maybe_unused]] const std::array<int, kBands>& pick) {
#ifdef KORV_BAND_SHUFFLE
        if constexpr (kVector) {
            // Value v of a block of kLanes pixels comes from band pick[v % kBands] of its own pixel.
            gather_ = MakeGather<kSize, kBands>([&pick](int j, int k) {
                const int value = kLanes * j + k;
                return value - value % kBands + pick[static_cast<std::size_t>(value % kBands)];
            });
        }
#elif defined(KORV_BAND_SHUFFLE_AVX2)
        if constexpr (kBands >= 2) {
            // Value v of a group of 16 / kSize pixels comes from band pick[v % kBands] of its pixel.
            shuffles_ = MakePieceShuffles<kSize, kBands>([&pick](int j, int k) {
                const int value = 16 / kSize * j + k;
                return value - value % kBands + pick[static_cast<std::size_t>(value % kBands)];
            });
        }
#endif
    }

    std::int64_t Leading([[maybe_unused]] const T* from, [[maybe_unused]] T* to, [[maybe_unused]] std::int64_t n,
                         [[maybe_unused]] bool streamed) const {
        std::int64_t i = 0;
#ifdef KORV_BAND_SHUFFLE
        if constexpr (kVector) {
            WithStores(streamed && LineAligned(to), [&](auto kind) {
                for (; i + kLanes <= n; i += kLanes) {
                    __m512i v[kBands];
#pragma GCC unroll 16
                    for (int b = 0; b < kBands; ++b) v[b] = _mm512_loadu_si512(from + kBands * i + kLanes * b);
#pragma GCC unroll 16
                    for (int j = 0; j < kBands; ++j)
                        Store<decltype(kind)::value>(to + kBands * i + kLanes * j, Gathered(gather_, v, j));
                }
            });
        }
#elif defined(KORV_BAND_SHUFFLE_AVX2)
        if constexpr (kBands >= 2) {
            constexpr std::int64_t kPair = 32 / kSize;  // two groups of 16 bytes of every band
            WithStores(streamed && LineAligned(to), [&](auto kind) {
                for (; i + kPair <= n; i += kPair) {
                    __m256i m[kBands], v[kBands], r[kBands];
#pragma GCC unroll 16
                    for (int b = 0; b < kBands; ++b)
                        m[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + kBands * i + kPair * b));
                    [&]<int... I>(std::integer_sequence<int, I...>) {
                        ((v[I] = OfBothGroups<kBands, I>(m)), ...);
                    }(std::make_integer_sequence<int, kBands>{});
#pragma GCC unroll 16
                    for (int j = 0; j < kBands; ++j) r[j] = Shuffled(shuffles_, v, j);
                    [&]<int... S>(std::integer_sequence<int, S...>) {
                        (Store<decltype(kind)::value>(to + kBands * i + kPair * S, InMemoryOrder<kBands, S>(r)), ...);
                    }(std::make_integer_sequence<int, kBands>{});
                }
            });
        }
#endif
        return i;
    }

private:
    static constexpr int kSize = static_cast<int>(sizeof(T));
    static constexpr int kLanes = 64 / kSize;
#ifdef KORV_BAND_SHUFFLE
    static constexpr bool kVector = kBands >= 2 && kPermutes<kSize>;
    std::conditional_t<kVector, Gather<kSize, kBands>, char> gather_{};
#elif defined(KORV_BAND_SHUFFLE_AVX2)
    std::conditional_t<kBands >= 2, PieceShuffles<kSize, kBands>, char> shuffles_{};
#endif
};

}  // namespace QZ_Korvcore_V3::band_shuffle
