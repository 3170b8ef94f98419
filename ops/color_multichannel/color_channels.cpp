#include "ops/color_multichannel/color_channels.h"

#include <complex>
#include <cstdint>
#include <type_traits>

#if defined(__AVX512BW__)
#include <immintrin.h>
#endif

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
#if defined(__AVX512BW__)
// 32 pixels of three 16-bit channels are three vectors of 32 values; channel c of pixel i is value
// 3i + c (channel 0 is the one stored first). Each stored vector is two two-table permutes of the
// three planes: the first over planes 0 and 1, the second over its result and plane 2. (The
// other way, the compiler's own loop measured faster.)
// Splitting is the reverse: each plane is a permute over the first two loaded vectors, then one
// over its result and the third.
struct SixteenBitPermutes {
    std::uint16_t merge[2][3][32];  // [permute][stored vector][value]
    std::uint16_t split[2][3][32];  // [permute][plane][pixel]
};
constexpr SixteenBitPermutes MakeSixteenBitPermutes() {
    SixteenBitPermutes t{};
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 32; ++l) {
            const int p = 32 * k + l, pixel = p / 3, channel = p % 3;  // value l of stored vector k
            t.merge[0][k][l] = static_cast<std::uint16_t>(channel == 0 ? pixel : channel == 1 ? 32 + pixel : 0);
            t.merge[1][k][l] = static_cast<std::uint16_t>(channel == 2 ? 32 + pixel : l);
            const int q = 3 * l + k;  // value of channel k of pixel l among the 96 loaded
            t.split[0][k][l] = static_cast<std::uint16_t>(q < 64 ? q : 0);
            t.split[1][k][l] = static_cast<std::uint16_t>(q < 64 ? l : 32 + q - 64);
        }
    return t;
}
inline constexpr SixteenBitPermutes kSixteenBit = MakeSixteenBitPermutes();

__m512i Load(const std::uint16_t* table) { return _mm512_loadu_si512(table); }

// Three planes into n pixels of 16-bit values, 32 pixels at a time; the pixels done.
std::int64_t MergeSixteenBit(const std::int16_t* c0, const std::int16_t* c1, const std::int16_t* c2,
                             std::int16_t* to, std::int64_t n) {
    const __m512i a[3] = {Load(kSixteenBit.merge[0][0]), Load(kSixteenBit.merge[0][1]), Load(kSixteenBit.merge[0][2])};
    const __m512i b[3] = {Load(kSixteenBit.merge[1][0]), Load(kSixteenBit.merge[1][1]), Load(kSixteenBit.merge[1][2])};
    std::int64_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i v0 = _mm512_loadu_si512(c0 + i), v1 = _mm512_loadu_si512(c1 + i),
                      v2 = _mm512_loadu_si512(c2 + i);
        for (int k = 0; k < 3; ++k)
            _mm512_storeu_si512(to + 3 * i + 32 * k,
                                _mm512_permutex2var_epi16(_mm512_permutex2var_epi16(v0, a[k], v1), b[k], v2));
    }
    return i;
}

constexpr std::int64_t kStreamedPixels = std::int64_t{1} << 22;

// n pixels of 16-bit values into three planes, 32 pixels at a time, when they are streamed; the
// pixels done.
std::int64_t SplitSixteenBit(const std::int16_t* __restrict from, std::int16_t* __restrict c0,
                             std::int16_t* __restrict c1, std::int16_t* __restrict c2, std::int64_t n) {
    const __m512i a[3] = {Load(kSixteenBit.split[0][0]), Load(kSixteenBit.split[0][1]), Load(kSixteenBit.split[0][2])};
    const __m512i b[3] = {Load(kSixteenBit.split[1][0]), Load(kSixteenBit.split[1][1]), Load(kSixteenBit.split[1][2])};
    std::int16_t* const to[3] = {c0, c1, c2};
    std::int64_t i = 0;
    const auto line = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64; };
    // Planes far larger than the cache, whose rows of 32 values can all start on a cache line,
    // are written past the cache: their lines are then not read before they are written.
    if (n >= kStreamedPixels && line(c0) == line(c1) && line(c0) == line(c2) && line(c0) % 2 == 0) {
        for (; line(c0 + i) != 0; ++i) c0[i] = from[3 * i], c1[i] = from[3 * i + 1], c2[i] = from[3 * i + 2];
        for (; i + 32 <= n; i += 32) {
            const __m512i v0 = _mm512_loadu_si512(from + 3 * i), v1 = _mm512_loadu_si512(from + 3 * i + 32),
                          v2 = _mm512_loadu_si512(from + 3 * i + 64);
            for (int k = 0; k < 3; ++k)
                _mm512_stream_si512(reinterpret_cast<__m512i*>(to[k] + i),
                                    _mm512_permutex2var_epi16(_mm512_permutex2var_epi16(v0, a[k], v1), b[k], v2));
        }
        _mm_sfence();
    }
    // Others are left to the compiler's loop, which measured faster in the cache.
    return i;
}
#endif

// 16-bit planes into 16-bit channels: the values go unchanged, so whole vectors are permuted.
template <class P, class T>
constexpr bool kPermutedChannels = std::is_same_v<T, std::int16_t> && std::is_same_v<typename P::Channel, std::int16_t>;
}  // namespace

template <class P, class T>
void Extract3Channels(const ColorImage<P>& src, OrdImage<T>& first, OrdImage<T>& second, OrdImage<T>& third) {
    if (!src.IsInitialised()) return RaiseOrDefer("Extract3Channels", "image is not initialised");
    first.Resize(src.GetHeightWidth());
    second.Resize(src.GetHeightWidth());
    third.Resize(src.GetHeightWidth());
    if (!first.IsInitialised() || !second.IsInitialised() || !third.IsInitialised()) return;
    const P* from = src.GetFirstPixelPtr();
    T* to1 = first.GetFirstPixelPtr();
    T* to2 = second.GetFirstPixelPtr();
    T* to3 = third.GetFirstPixelPtr();
    const std::int64_t n = src.NrPixels();
    if (to1 != to2 && to1 != to3 && to2 != to3) {
        // Three separate images: no store can change another's pixels, so whole vectors go.
        auto split = [n](const P* __restrict in, T* __restrict a, T* __restrict b, T* __restrict c) {
            std::int64_t done = 0;
#if defined(__AVX512BW__)
            if constexpr (kPermutedChannels<P, T>)
                done = SplitSixteenBit(reinterpret_cast<const std::int16_t*>(in), c, b, a, n);
#endif
#pragma omp simd
            for (std::int64_t i = done; i < n; ++i) {
                a[i] = NumericCast<T>(in[i].first);
                b[i] = NumericCast<T>(in[i].second);
                c[i] = NumericCast<T>(in[i].third);
            }
        };
        return split(from, to1, to2, to3);
    }
    // In this order, so one image passed twice ends with the later channel.
    for (std::int64_t i = 0; i < n; ++i) {
        to1[i] = NumericCast<T>(from[i].first);
        to2[i] = NumericCast<T>(from[i].second);
        to3[i] = NumericCast<T>(from[i].third);
    }
}

template <class T, class P>
void Merge3Channels(const OrdImage<T>& chan1, const OrdImage<T>& chan2, const OrdImage<T>& chan3,
                    ColorImage<P>& dest) {
    static constexpr const char* kName = "Merge3Channels";
    if (!chan1.IsInitialised()) return RaiseOrDefer(kName, "image for channel 1 is not initialised");
    if (!chan2.IsInitialised()) return RaiseOrDefer(kName, "image for channel 2 is not initialised");
    if (!chan3.IsInitialised()) return RaiseOrDefer(kName, "image for channel 3 is not initialised");
    if (!chan2.SameHeightWidth(chan1))
        return RaiseOrDefer(kName, "channel 1 and channel 2 do not have the same height and/or width");
    if (!chan3.SameHeightWidth(chan1))
        return RaiseOrDefer(kName, "channel 1 and channel 3 do not have the same height and/or width");
    dest.Resize(chan1.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    using Channel = typename P::Channel;
    const T* from1 = chan1.GetFirstPixelPtr();
    const T* from2 = chan2.GetFirstPixelPtr();
    const T* from3 = chan3.GetFirstPixelPtr();
    P* to = dest.GetFirstPixelPtr();
    const std::int64_t n = chan1.NrPixels();
    std::int64_t i = 0;
#if defined(__AVX512BW__)
    // The planes are images of another type than dest, so they cannot share its buffer.
    if constexpr (kPermutedChannels<P, T>) i = MergeSixteenBit(from3, from2, from1, reinterpret_cast<std::int16_t*>(to), n);
#endif
    for (; i < n; ++i) {
        to[i].first = NumericCast<Channel>(from1[i]);
        to[i].second = NumericCast<Channel>(from2[i]);
        to[i].third = NumericCast<Channel>(from3[i]);
    }
}

#define KORV_INSTANTIATE_PAIR(P, T)                                                                     \
    template void Extract3Channels(const ColorImage<P>&, OrdImage<T>&, OrdImage<T>&, OrdImage<T>&);     \
    template void Merge3Channels(const OrdImage<T>&, const OrdImage<T>&, const OrdImage<T>&, ColorImage<P>&);
#define KORV_INSTANTIATE_ROW(P) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, P)
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3
