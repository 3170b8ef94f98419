#pragma once
// The one dispatch from a run-time image to its class. A command names the image classes it
// supports as an ImageList (in the order it tries them); an image of any other type is
// answered with "[Operation] does not support image type <TypeName>".

#include <string>
#include <type_traits>
#include <utility>

#include "core/base/error.h"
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

[[noreturn]] inline void RaiseUnsupportedType(const std::string& operation, const Image& image) {
    throw Error(operation, "does not support image type " + std::string(ImageTypeName(image.GetType())));
}

namespace detail {
template <class First, class... Rest, class ImageRef, class F>
decltype(auto) DispatchIn(ImageRef& image, const std::string& operation, F& f) {
    using Target = std::conditional_t<std::is_const_v<ImageRef>, const First, First>;
    if (image.GetType() == kImageTypeOfClass<First>) return f(static_cast<Target&>(image));
    if constexpr (sizeof...(Rest) > 0) {
        return DispatchIn<Rest...>(image, operation, f);
    } else {
        RaiseUnsupportedType(operation, image);
    }
}
}  // namespace detail

// Calls f with `image` as its class from List; f's result for every class must be the same type.
template <class... Images, class F>
decltype(auto) DispatchImage(ImageList<Images...>, Image& image, const std::string& operation, F&& f) {
    return detail::DispatchIn<Images...>(image, operation, f);
}
template <class... Images, class F>
decltype(auto) DispatchImage(ImageList<Images...>, const Image& image, const std::string& operation, F&& f) {
    return detail::DispatchIn<Images...>(image, operation, f);
}

}  // namespace QZ_Korvcore_V3
