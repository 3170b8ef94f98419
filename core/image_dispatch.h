#pragma once
// The one dispatch from a run-time image to its class. A command names the image classes it
// supports as an ImageList (in the order it tries them); an image of any other type is
// answered with "[Operation] does not support image type <TypeName>".

#include <string>
#include <type_traits>
#include <utility>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_type_names.h"

namespace QZ_Korvcore_V3 {

template <class... Images>
struct ImageList {};

using IntImages = ImageList<ByteImage, Int8Image, Int16Image, Int32Image>;
using RealImages = ImageList<FloatImage, DoubleImage>;
using OrdImages = ImageList<ByteImage, Int8Image, Int16Image, Int32Image, FloatImage, DoubleImage>;
using ComplexImages = ImageList<ComplexFloatImage, ComplexDoubleImage>;
using ColorImages = ImageList<RGB888Image, RGB161616Image, HSV888Image, HSV161616Image, YUV888Image,
                              YUV161616Image>;
using AllImages = ImageList<ByteImage, Int8Image, Int16Image, Int32Image, FloatImage, DoubleImage,
                            ComplexFloatImage, ComplexDoubleImage, RGB888Image, RGB161616Image,
                            HSV888Image, HSV161616Image, YUV888Image, YUV161616Image>;
// The fourteen classes in the order the all-type commands try them (Int8Image last).
using AllTypeCmdImages = ImageList<ByteImage, Int16Image, Int32Image, RGB888Image, HSV888Image, FloatImage,
                                   DoubleImage, RGB161616Image, HSV161616Image, YUV888Image, YUV161616Image,
                                   ComplexFloatImage, ComplexDoubleImage, Int8Image>;

template <class... A, class... B>
constexpr auto operator+(ImageList<A...>, ImageList<B...>) {
    return ImageList<A..., B...>{};
}

template <class Img>
inline constexpr ImageType kImageTypeOfClass = kImageTypeOf<typename Img::PixelType>;

template <class List, class Img>
struct ImageListHas;
template <class... Images, class Img>
struct ImageListHas<ImageList<Images...>, Img> : std::bool_constant<(std::is_same_v<Images, Img> || ...)> {};

namespace detail {
template <class First, class... Rest>
struct FirstOfList {
    using type = First;
};
template <class... Images>
using FirstOf = typename FirstOfList<Images...>::type;
}  // namespace detail

[[noreturn]] inline void RaiseUnsupportedType(const std::string& operation, const Image& image) {
    throw Error(operation, "does not support image type " + std::string(ImageTypeName(image.GetType())));
}

namespace detail {
template <class First, class... Rest, class ImageRef, class F, class Unsupported>
decltype(auto) DispatchIn(ImageRef& image, F& f, Unsupported& unsupported) {
    using Target = std::conditional_t<std::is_const_v<ImageRef>, const First, First>;
    if (image.GetType() == kImageTypeOfClass<First>) return f(static_cast<Target&>(image));
    if constexpr (sizeof...(Rest) > 0) {
        return DispatchIn<Rest...>(image, f, unsupported);
    } else {
        return unsupported(image);
    }
}
}  // namespace detail

// Calls f with `image` as its class from List; f's result for every class must be the same type.
// An image of any other class raises "[operation] does not support image type <TypeName>".
template <class... Images, class F>
decltype(auto) DispatchImage(ImageList<Images...>, Image& image, const std::string& operation, F&& f) {
    using Result = decltype(f(std::declval<detail::FirstOf<Images...>&>()));
    auto raise = [&](const Image& img) -> Result { RaiseUnsupportedType(operation, img); };
    return detail::DispatchIn<Images...>(image, f, raise);
}
template <class... Images, class F>
decltype(auto) DispatchImage(ImageList<Images...>, const Image& image, const std::string& operation, F&& f) {
    using Result = decltype(f(std::declval<const detail::FirstOf<Images...>&>()));
    auto raise = [&](const Image& img) -> Result { RaiseUnsupportedType(operation, img); };
    return detail::DispatchIn<Images...>(image, f, raise);
}

// As DispatchImage, but an image of a class outside List goes to unsupported(image), whose
// result type must match f's: for commands that answer an unsupported type in their reply.
template <class... Images, class F, class Unsupported>
decltype(auto) DispatchImageOr(ImageList<Images...>, Image& image, F&& f, Unsupported&& unsupported) {
    return detail::DispatchIn<Images...>(image, f, unsupported);
}

}  // namespace QZ_Korvcore_V3
