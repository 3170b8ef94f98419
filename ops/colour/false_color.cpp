#include "ops/colour/false_color.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/colour/false_color.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

#include "simd/lanes-inl.h"
#include "simd/streaming_store-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// 8-bit values through a table of 256 four-byte entries, table[b] for the byte b: with AVX2 and
// wider, a vector of entries a gather.
template <class P>
[[KORV_LINE_ALIGNED_LOOPS]] void ColourBytes(const unsigned char* in, P* out, std::int64_t count, const P* table) {
    static_assert(sizeof(P) == 4);
    std::int64_t i = 0;
#if HWY_TARGET <= HWY_AVX2
    const hn::ScalableTag<std::int32_t> d32;
    const hn::Rebind<std::uint8_t, decltype(d32)> d8;
    const auto* words = reinterpret_cast<const std::int32_t*>(table);
    auto* to = reinterpret_cast<std::int32_t*>(out);
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d32));
    for (; i + lanes <= count; i += lanes)
        hn::StoreU(hn::GatherIndex(d32, words, hn::PromoteTo(d32, hn::LoadU(d8, in + i))), d32, to + i);
#endif
    for (; i < count; ++i) out[i] = table[in[i]];
}

// The entries of the bytes [0, n) into to, a result too large for the caches (streaming)
// written past them.
template <class P>
void ColourBytesPiece(const unsigned char* bytes, P* to, std::int64_t n, const P* table, bool streaming) {
    const auto colour = [bytes, table](P* out, std::int64_t begin, std::int64_t count) {
        ColourBytes(bytes + begin, out, count, table);
    };
    if (streaming) HWY_NAMESPACE::WriteStreaming(to, n, colour);
    else colour(to, 0, n);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_operators.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/point_operations.h"
#include "simd/dispatch.h"
#include "simd/streaming_store.h"

namespace QZ_Korvcore_V3 {

namespace {

// Pixel k of dest is the entry at the 16-bit form of value k, kept inside the table. The loop
// stays on the calling thread; a result too large for the caches is written past them, which
// saves the memory reads of its lines (four bytes or more written for each byte read).
template <class T, class P>
void ColourThroughTable(const OrdImage<T>& values, const ColorImage<P>& lut, ColorImage<P>& dest,
                        std::int32_t lutSize) {
    dest.Resize(values.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    const T* from = values.GetFirstPixelPtr();
    const P* entries = lut.GetFirstPixelPtr();
    const std::int32_t last = lutSize - 1;
    const auto entryOf = [entries, last](T v) {
        const std::int32_t index = NumericCast<std::int16_t>(v);
        return entries[std::clamp(index, 0, last)];
    };
    P* to = dest.GetFirstPixelPtr();
    const std::int64_t n = values.NrPixels();
    const bool streaming = n * static_cast<std::int64_t>(sizeof(P)) >= kStreamingBytes;
    if constexpr (sizeof(T) == 1 && sizeof(P) == 4) {
        // Every 8-bit value's entry looked up once.
        std::array<P, 256> table;
        for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = entryOf(static_cast<T>(b));
        KORV_DISPATCH(ColourBytesPiece<P>)(reinterpret_cast<const unsigned char*>(from), to, n, table.data(), streaming);
    } else {
        const auto colour = [from, &entryOf](P* out, std::int64_t begin, std::int64_t count) {
            const T* in = from + begin;
            for (std::int64_t i = 0; i < count; ++i) out[i] = entryOf(in[i]);
        };
        if (streaming) WriteStreaming(to, n, colour);
        else colour(to, 0, n);
    }
}

}  // namespace

template <class T, class P>
void ConvertToFalseColorImage(const OrdImage<T>& src, const ColorImage<P>& lut, ColorImage<P>& dest,
                              FalseColorStretch stretch) {
    static constexpr const char* kName = "ConvertToFalseColorImage";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    const std::int64_t lutSize = lut.NrPixels();
    if (lutSize <= 2) return RaiseOrDefer(kName, "lut should have more then 2 pixels");
    if (lutSize > std::numeric_limits<std::int16_t>::max())
        return RaiseOrDefer(kName, "size of lut > numeric_limits<Int16Pixel>::max()");
    const auto size = static_cast<std::int32_t>(lutSize);
    if (stretch == FalseColorStretch::FC_NoStretch) return ColourThroughTable(src, lut, dest, size);

    // The stretch bound is taken in src's pixel type: an 8-bit image cannot reach the end of a
    // longer table, and the clamp keeps every position inside it.
    const std::unique_ptr<Image> holder(src.Clone(true));
    auto& copy = static_cast<OrdImage<T>&>(*holder);
    ContrastStretch(copy, T(0), NumericCast<T>(size - 1));
    ColourThroughTable(copy, lut, dest, size);
}

template <class T, class P>
void RangeToFalseColor(const OrdImage<T>& src, const ColorImage<P>& lut, ColorImage<P>& dest, T low, T high) {
    // The factor divides by high - low.
    if (high == low) return RaiseOrDefer("RangeToFalseColor", "high must differ from low");
    const std::unique_ptr<Image> holder(src.Clone(true));
    auto& copy = static_cast<OrdImage<T>&>(*holder);
    const std::int64_t lutSize = lut.NrPixels();
    if (copy.IsInitialised()) {
        if (low != T(0)) copy -= low;
        T factor;
        if constexpr (std::is_integral_v<T>)
            factor = static_cast<T>(lutSize / (static_cast<std::int64_t>(high) - static_cast<std::int64_t>(low)));
        else
            factor = static_cast<T>(lutSize) / (high - low);
        copy *= factor;
    }
    ConvertToFalseColorImage(copy, lut, dest, FalseColorStretch::FC_NoStretch);
}

#define KORV_INSTANTIATE_PAIR(P, T)                                                                            \
    template void ConvertToFalseColorImage(const OrdImage<T>&, const ColorImage<P>&, ColorImage<P>&,           \
                                           FalseColorStretch);                                                 \
    template void RangeToFalseColor(const OrdImage<T>&, const ColorImage<P>&, ColorImage<P>&, T, T);
#define KORV_INSTANTIATE_ROW(P) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, P)
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3

#endif
