/*
 * Copies one channel of a colour image into a single-channel image, or a single-channel image into
 * one channel of a colour image. Both directions check the source and the channel number, size the
 * destination to match the source and then run one loop over the pixels. The channel number is
 * turned into a compile-time member pointer before that loop, so it is tested once per image and
 * not once per pixel. The instantiations at the end pair each listed colour type with each listed
 * single-channel type.
 */
#include "ops/color_multichannel/channel_extraction.h"

#include <cstdint>
#include <type_traits>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kBadChannel = "chanNr must be in range [0..2]";

// Negative numbers wrap to large unsigned ones, so one test covers both ends.
bool IsChannelNr(int chanNr) { return static_cast<unsigned>(chanNr) <= 2u; }

// f(member) with the member of a colour pixel that holds channel chanNr as a constant, so the
// pixel loop knows its byte offset and runs in vector lanes.
template <class P, class F>
void WithChannelMember(int chanNr, F&& f) {
    using Channel = typename P::Channel;
    switch (chanNr) {
        case 0: return f(std::integral_constant<Channel P::*, &P::first>());
        case 1: return f(std::integral_constant<Channel P::*, &P::second>());
        // Means channel 2 only because both callers have passed IsChannelNr first; any other
        // number would end up here as well.
        default: return f(std::integral_constant<Channel P::*, &P::third>());
    }
}
}  // namespace

template <class P, class T>
void Extract1Channels(const ColorImage<P>& src, int chanNr, OrdImage<T>& dest) {
    static constexpr const char* kName = "Extract1Channels";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (!IsChannelNr(chanNr)) return RaiseOrDefer(kName, kBadChannel);
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    // Fetched after Resize, which may replace the buffer; __restrict promises the loop that the
    // two images do not overlap.
    const P* __restrict from = src.GetFirstPixelPtr();
    T* __restrict to = dest.GetFirstPixelPtr();
    const std::int64_t n = src.NrPixels();
    WithChannelMember<P>(chanNr, [&](auto channel) {
        for (std::int64_t i = 0; i < n; ++i) to[i] = NumericCast<T>(from[i].*channel());
    });
}

template <class P, class T>
void Merge1Channel(ColorImage<P>& image, const OrdImage<T>& chan, int chanNr) {
    static constexpr const char* kName = "Merge1Channel";
    if (!chan.IsInitialised()) return RaiseOrDefer(kName, "image for channel 1 is not initialised");
    if (!IsChannelNr(chanNr)) return RaiseOrDefer(kName, kBadChannel);
    image.Resize(chan.GetHeightWidth());
    if (!image.IsInitialised()) return;  // allocation failure, already reported
    using Channel = typename P::Channel;
    const T* __restrict from = chan.GetFirstPixelPtr();
    P* __restrict to = image.GetFirstPixelPtr();
    const std::int64_t n = chan.NrPixels();
    WithChannelMember<P>(chanNr, [&](auto channel) {
        // Stores this one member only, so the other two channels of each pixel stay as Resize left
        // them.
        for (std::int64_t i = 0; i < n; ++i) to[i].*channel() = NumericCast<Channel>(from[i]);
    });
}

#define KORV_INSTANTIATE_PAIR(P, T)                                                  \
    template void Extract1Channels(const ColorImage<P>&, int, OrdImage<T>&); \
    template void Merge1Channel(ColorImage<P>&, const OrdImage<T>&, int);
#define KORV_INSTANTIATE_ROW(P) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, P)
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3
