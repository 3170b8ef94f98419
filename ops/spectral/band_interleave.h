#pragma once
// One line of band-interleaved-by-line samples (the bands one after another, each a row of
// `samples` values) to bands interleaved by pixel: a transpose of the bands x samples matrix.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "simd/band_shuffle.h"

#if defined(__AVX512BW__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3 {

namespace band_interleave_detail {

// The plain transpose of samples [0, count) of band rows rowStep apart, a block of samples at a
// time: the band rows of a line often lie a multiple of 4 KB apart, and walking them all for
// every pixel makes the reads evict one another from the first-level cache.
template <class T>
void InterleavePlain(const T* in, std::size_t rowStep, T* out, std::int32_t count, std::int32_t bands) {
    constexpr std::int32_t kBlock = 256;
    for (std::int32_t xb = 0; xb < count; xb += kBlock) {
        const std::int32_t xe = std::min(count, xb + kBlock);
        for (std::int32_t b = 0; b < bands; ++b) {
            const T* row = in + static_cast<std::size_t>(b) * rowStep;
            T* column = out + b;
            for (std::int32_t x = xb; x < xe; ++x) column[static_cast<std::size_t>(x) * bands] = row[x];
        }
    }
}

// Fewer than N = 16 / sizeof(T) bands through the band shuffles, whole vectors of the `count`
// pixels; the pixels done (0 where the shuffles leave the size to the caller).
template <class T, int B = 2>
std::int32_t InterleaveShuffled(const T* in, std::size_t rowStep, T* out, std::int32_t count, std::int32_t bands) {
    constexpr int N = 16 / static_cast<int>(sizeof(T));
    if constexpr (B >= N) {
        return 0;
    } else {
        if (bands != B) return InterleaveShuffled<T, B + 1>(in, rowStep, out, count, bands);
        std::array<const T*, B> planes;
        for (int b = 0; b < B; ++b) planes[static_cast<std::size_t>(b)] = in + b * rowStep;
        return static_cast<std::int32_t>(band_shuffle::Interleave<B>(planes, out, count));
    }
}

#if defined(__AVX512BW__)
// GCC 12 takes the undefined pass-through inside the unpack and extract intrinsics for a use of
// an uninitialised value; every lane of their results comes from the sources.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <int Bytes>
inline __m512i UnpackLo(__m512i a, __m512i b) {
    if constexpr (Bytes == 1) return _mm512_unpacklo_epi8(a, b);
    else if constexpr (Bytes == 2) return _mm512_unpacklo_epi16(a, b);
    else if constexpr (Bytes == 4) return _mm512_unpacklo_epi32(a, b);
    else return _mm512_unpacklo_epi64(a, b);
}
template <int Bytes>
inline __m512i UnpackHi(__m512i a, __m512i b) {
    if constexpr (Bytes == 1) return _mm512_unpackhi_epi8(a, b);
    else if constexpr (Bytes == 2) return _mm512_unpackhi_epi16(a, b);
    else if constexpr (Bytes == 4) return _mm512_unpackhi_epi32(a, b);
    else return _mm512_unpackhi_epi64(a, b);
}

// Row i of a tile is band kBitReversed<N>[i] of it.
template <int N>
constexpr std::array<int, N> kBitReversed = [] {
    std::array<int, N> order{};
    for (int i = 0; i < N; ++i)
        for (int bit = 1, rest = i; bit < N; bit <<= 1, rest >>= 1) order[i] = (order[i] << 1) | (rest & 1);
    return order;
}();

// One round of the transpose: row j unpacked with row j + N/2, Bytes at a time.
template <int Bytes, int N>
inline void UnpackRound(__m512i (&r)[N]) {
    __m512i t[N];
#pragma GCC unroll 16
    for (int j = 0; j < N / 2; ++j) {
        t[2 * j] = UnpackLo<Bytes>(r[j], r[j + N / 2]);
        t[2 * j + 1] = UnpackHi<Bytes>(r[j], r[j + N / 2]);
    }
#pragma GCC unroll 16
    for (int j = 0; j < N; ++j) r[j] = t[j];
}

// A tile of N = 16 / sizeof(T) bands x 4N samples. Each 128-bit lane of a register holds N
// values, so the tile is four N x N transposes side by side, one per lane: log2(N) rounds of
// unpacking row j with row j + N/2 at doubling widths. Loading the rows in bit-reversed order
// makes the rounds leave pixel l*N + k in lane l of register k, its N bands in order.
template <class T>
inline void InterleaveTile(const T* in, std::size_t rowStep, T* out, std::size_t pixelStep) {
    constexpr int N = 16 / static_cast<int>(sizeof(T));
    __m512i r[N];
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) r[i] = _mm512_loadu_si512(in + kBitReversed<N>[i] * rowStep);
    if constexpr (sizeof(T) == 1) UnpackRound<1>(r);
    if constexpr (sizeof(T) <= 2) UnpackRound<2>(r);
    UnpackRound<4>(r);
    UnpackRound<8>(r);
#pragma GCC unroll 16
    for (int k = 0; k < N; ++k) {
        auto pixel = [&](int lane) { return reinterpret_cast<__m128i*>(out + (lane * N + k) * pixelStep); };
        _mm_storeu_si128(pixel(0), _mm512_castsi512_si128(r[k]));
        _mm_storeu_si128(pixel(1), _mm512_extracti32x4_epi32(r[k], 1));
        _mm_storeu_si128(pixel(2), _mm512_extracti32x4_epi32(r[k], 2));
        _mm_storeu_si128(pixel(3), _mm512_extracti32x4_epi32(r[k], 3));
    }
}

// Columns [0, width) of the band rows (rowStep apart) to pixels of `bands` values from out on;
// width >= 4N, bands >= N. The last tile of a row or column overlaps its neighbour and writes
// some values twice, the same each time.
template <class T>
void InterleaveTiles(const T* in, std::size_t rowStep, T* out, std::int32_t width, std::int32_t bands) {
    constexpr std::int32_t N = 16 / static_cast<std::int32_t>(sizeof(T));
    const auto pixelStep = static_cast<std::size_t>(bands);
    for (std::int32_t b0 = 0;; b0 = std::min(b0 + N, bands - N)) {
        for (std::int32_t x0 = 0;; x0 = std::min(x0 + 4 * N, width - 4 * N)) {
            InterleaveTile(in + b0 * rowStep + x0, rowStep, out + x0 * pixelStep + b0, pixelStep);
            if (x0 + 4 * N == width) break;
        }
        if (b0 + N == bands) break;
    }
}

template <int Lane>
inline __m128i LaneOf(__m512i v) {
    if constexpr (Lane == 0) return _mm512_castsi512_si128(v);
    else return _mm512_extracti32x4_epi32(v, Lane);
}

// Pixel P of a tile is lane P / N of register P % N; stored in increasing pixel order.
template <int N, class T, int... P>
inline void StoreInPixelOrder(const __m512i (&r)[N], T* out, std::size_t pixelStep, std::integer_sequence<int, P...>) {
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(out + P * pixelStep), LaneOf<P / N>(r[P % N])), ...);
}

// A tile of 4N samples of fewer than N bands: the rows past the last band repeat it, and the
// pixels are stored in increasing order, so the values past a pixel's bands are overwritten by
// the next pixel; those of the last pixel land N values past the tile's end.
template <class T>
inline void InterleaveNarrowTile(const T* in, std::size_t rowStep, T* out, std::int32_t bands) {
    constexpr int N = 16 / static_cast<int>(sizeof(T));
    __m512i r[N];
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i)
        r[i] = _mm512_loadu_si512(in + static_cast<std::size_t>(std::min(kBitReversed<N>[i], bands - 1)) * rowStep);
    if constexpr (sizeof(T) == 1) UnpackRound<1>(r);
    if constexpr (sizeof(T) <= 2) UnpackRound<2>(r);
    UnpackRound<4>(r);
    UnpackRound<8>(r);
    StoreInPixelOrder(r, out, static_cast<std::size_t>(bands), std::make_integer_sequence<int, 4 * N>());
}
#pragma GCC diagnostic pop

// Copies bytes with stores past the caches for the whole 64-byte lines of `to`.
inline void StreamBytes(void* to, const void* from, std::size_t bytes) {
    auto* d = static_cast<char*>(to);
    const auto* s = static_cast<const char*>(from);
    const std::size_t head = std::min(bytes, (64 - reinterpret_cast<std::uintptr_t>(d) % 64) % 64);
    std::memcpy(d, s, head);
    std::size_t i = head;
    for (; i + 64 <= bytes; i += 64)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d + i), _mm512_loadu_si512(s + i));
    std::memcpy(d + i, s + i, bytes - i);
}

// f(start, count) for blocks of pixels that cover a line of `samples` (at least `grain`): blocks
// of blockPixels (a whole number of grains), the last one the rest rounded up to whole grains and
// moved back to end with the line, so that it does again fewer than `grain` pixels of the one
// before it.
template <class F>
void ForEachBlock(std::int32_t samples, std::int32_t blockPixels, std::int32_t grain, F&& f) {
    for (std::int32_t x0 = 0; x0 < samples;) {
        const std::int32_t count = std::min(blockPixels, (samples - x0 + grain - 1) / grain * grain);
        const std::int32_t start = std::min(x0, samples - count);
        f(start, count);
        x0 = start + count;
    }
}

// A line of fewer than N bands, at least 4N samples: whole tiles into a buffer with room for the
// last pixel's overspill, a block of pixels at a time, then the block out (past the caches when
// streaming).
template <class T>
void InterleaveNarrow(const T* in, T* out, std::int32_t samples, std::int32_t bands, bool stream) {
    constexpr std::int32_t N = 16 / static_cast<std::int32_t>(sizeof(T));
    constexpr std::size_t kBlockValues = (std::size_t{16} << 10) / sizeof(T);
    alignas(64) T block[kBlockValues + N];
    const auto pixelStep = static_cast<std::size_t>(bands), rowStep = static_cast<std::size_t>(samples);
    const auto blockPixels = static_cast<std::int32_t>(
        std::min<std::size_t>(kBlockValues / pixelStep, rowStep) / (4 * N) * (4 * N));
    ForEachBlock(samples, blockPixels, 4 * N, [&](std::int32_t x0, std::int32_t count) {
        for (std::int32_t x = InterleaveShuffled(in + x0, rowStep, block, count, bands); x < count; x += 4 * N)
            InterleaveNarrowTile(in + x0 + x, rowStep, block + static_cast<std::size_t>(x) * pixelStep, bands);
        const std::size_t bytes = static_cast<std::size_t>(count) * pixelStep * sizeof(T);
        if (stream) StreamBytes(out + x0 * pixelStep, block, bytes);
        else std::memcpy(out + x0 * pixelStep, block, bytes);
    });
}
#endif

}  // namespace band_interleave_detail

// Whoever reads the result next sees the stores that went past the caches.
inline void FinishStreamedLines() {
#if defined(__AVX512BW__)
    _mm_sfence();
#endif
}

// stream: the result is too large to stay in the caches. It is then written past them, a block
// of pixels at a time made in a buffer first, so its lines are not read from memory only to be
// overwritten; FinishStreamedLines follows the last such line (one fence for the whole result
// instead of a wait for every line's stores).
template <class T>
void InterleaveLine(const T* in, T* out, std::int32_t samples, std::int32_t bands, bool stream) {
    using namespace band_interleave_detail;
#if defined(__AVX512BW__)
    constexpr std::int32_t N = 16 / static_cast<std::int32_t>(sizeof(T));
    if (bands > 1 && bands < N && samples >= 4 * N) return InterleaveNarrow(in, out, samples, bands, stream);
    if (bands >= N && samples >= 4 * N) {  // shorter lines and a single band go plain
        constexpr std::size_t kBlockBytes = std::size_t{16} << 10;
        const auto rowStep = static_cast<std::size_t>(samples), pixelStep = static_cast<std::size_t>(bands);
        const auto blockPixels = static_cast<std::int32_t>(std::min<std::size_t>(
            rowStep, kBlockBytes / (pixelStep * sizeof(T)) / (4 * N) * (4 * N)));
        if (!stream || blockPixels < 4 * N) return InterleaveTiles(in, rowStep, out, samples, bands);
        alignas(64) T block[kBlockBytes / sizeof(T)];
        ForEachBlock(samples, blockPixels, 4 * N, [&](std::int32_t x0, std::int32_t count) {
            InterleaveTiles(in + x0, rowStep, block, count, bands);
            StreamBytes(out + x0 * pixelStep, block, static_cast<std::size_t>(count) * pixelStep * sizeof(T));
        });
        return;
    }
#else
    (void)stream;
    // Fewer bands than a 16-byte group holds: the band shuffles, the rest of the line plain.
    if (bands > 1 && bands < 16 / static_cast<std::int32_t>(sizeof(T))) {
        const auto rowStep = static_cast<std::size_t>(samples);
        const std::int32_t done = InterleaveShuffled(in, rowStep, out, samples, bands);
        return InterleavePlain(in + done, rowStep, out + static_cast<std::size_t>(done) * bands, samples - done, bands);
    }
#endif
    InterleavePlain(in, static_cast<std::size_t>(samples), out, samples, bands);
}

}  // namespace QZ_Korvcore_V3
