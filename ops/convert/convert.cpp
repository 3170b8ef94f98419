/*
 * Converts an image into the type that dest already has. Two choices settle the route: Convert
 * finds the class of src and picks the step for that family, then the step switches on dest's
 * type. A route is one direct primitive or a chain run by Via, whose local temporaries carry the
 * pixels through RGB, a model's other width or an ordinal image. HSV and YUV share their steps
 * through two route structs with equal member names. The steps rely on Convert having tested src,
 * turned away a shared buffer and sized dest for the refusals.
 */
#include "ops/convert/convert.h"

#include <cstdint>
#include <type_traits>

#include "core/image_dispatch.h"
#include "ops/colour/color_space_conversion.h"
#include "ops/convert/ord_rgb_conversion.h"
#include "ops/fourier/complex_ord_conversion.h"
#include "ops/ordinal/ord_image_conversion.h"

namespace QZ_Korvcore_V3 {

namespace {

using ByteInt8Images = ImageList<ByteImage, Int8Image>;
using WideOrdImages = ImageList<Int16Image, Int32Image, FloatImage, DoubleImage>;

// The cast is unchecked, so it may be used only under the case label that matches Img; with
// another class behind the reference the behaviour is undefined.
template <class Img>
Img& As(Image& image) {
    return static_cast<Img&>(image);
}

// The primitives as callables (source, destination).
constexpr auto kAssign = [](const auto& s, auto& d) { d = s; };
// Overloaded or templated functions cannot be handed to Via by name alone, but a lambda object
// can. The concrete types are settled where Via calls it with its temporaries.
constexpr auto kOrdToRGB888 = [](const auto& s, RGB888Image& d) { ConvertOrdToRGB888Image(s, d); };
constexpr auto kOrdToRGB161616 = [](const auto& s, RGB161616Image& d) { ConvertOrdToRGB161616Image(s, d); };
constexpr auto kOrdToComplex = [](const auto& s, auto& d) { ConvertOrdToComplexImage(s, d); };
constexpr auto kRGB888ToOrd = [](const RGB888Image& s, auto& d) { ConvertRGB888ToOrdImage(s, d); };
constexpr auto kRGB161616ToOrd = [](const RGB161616Image& s, auto& d) { ConvertRGB161616ToOrdImage(s, d); };
constexpr auto kRGB888To161616 = [](const RGB888Image& s, RGB161616Image& d) { ConvertRGB888To161616Image(s, d); };
constexpr auto kRGB161616To888 = [](const RGB161616Image& s, RGB888Image& d) { ConvertRGB161616To888Image(s, d); };
// Fixed to ByteImage and to the power, because the colour routes of the complex sources start from
// a byte. The ordinal targets of those sources use the magnitude and do not come through here.
constexpr auto kComplexPower = [](const auto& s, ByteImage& d) { ConvertComplexToOrdImage(s, d, ConvComplex::Power); };

// The colour models that reach every other type through RGB, with their primitives.
struct HSVRoutes {
    using Image888 = HSV888Image;
    using Image161616 = HSV161616Image;
    static constexpr const char* kStep888 = "ConvertHSV888";
    static constexpr const char* kStep161616 = "ConvertHSV161616";
    // FromRGB and ToRGB have overloads for equal channel widths only, so a route that changes
    // width must do so in a separate step (Widen, Narrow or an RGB conversion). A chain that mixes
    // widths does not compile.
    static void FromRGB(const RGB888Image& s, Image888& d) { ConvertRGB888ToHSVImage(s, d); }
    static void FromRGB(const RGB161616Image& s, Image161616& d) { ConvertRGB161616ToHSVImage(s, d); }
    static void ToRGB(const Image888& s, RGB888Image& d) { ConvertHSV888ToRGB888Image(s, d); }
    static void ToRGB(const Image161616& s, RGB161616Image& d) { ConvertHSV161616ToRGB161616Image(s, d); }
    static void Widen(const Image888& s, Image161616& d) { ConvertHSV888To161616Image(s, d); }
    static void Narrow(const Image161616& s, Image888& d) { ConvertHSV161616To888Image(s, d); }
};
// ConvertModel888 and ConvertModel161616 use these members by name, so both structs must keep the
// same set with the same meaning.
struct YUVRoutes {
    using Image888 = YUV888Image;
    using Image161616 = YUV161616Image;
    static constexpr const char* kStep888 = "ConvertYUV888";
    static constexpr const char* kStep161616 = "ConvertYUV161616";
    static void FromRGB(const RGB888Image& s, Image888& d) { ConvertRGB888ToYUVImage(s, d); }
    static void FromRGB(const RGB161616Image& s, Image161616& d) { ConvertRGB161616ToYUVImage(s, d); }
    static void ToRGB(const Image888& s, RGB888Image& d) { ConvertYUV888ToRGB888Image(s, d); }
    static void ToRGB(const Image161616& s, RGB161616Image& d) { ConvertYUV161616ToRGB161616Image(s, d); }
    static void Widen(const Image888& s, Image161616& d) { ConvertYUV888To161616Image(s, d); }
    static void Narrow(const Image161616& s, Image888& d) { ConvertYUV161616To888Image(s, d); }
};
// Works for exactly two models: whatever is not HSVRoutes maps back to HSVRoutes, so a third model
// would need another way to name its counterparts.
template <class M>
using OtherModel = std::conditional_t<std::is_same_v<M, HSVRoutes>, YUVRoutes, HSVRoutes>;

// The model follows from the static class of the destination, so one callable serves both. In a
// chain that class is the temporary named in Via's template arguments or dest as cast by As.
constexpr auto kFromRGB = [](const auto& s, auto& d) {
    using Dest = std::remove_cvref_t<decltype(d)>;
    if constexpr (std::is_same_v<Dest, HSV888Image> || std::is_same_v<Dest, HSV161616Image>) HSVRoutes::FromRGB(s, d);
    else YUVRoutes::FromRGB(s, d);
};
// The model has to be named here because the destination is RGB for both. The channel width still
// comes from the argument types through overload resolution.
template <class M>
constexpr auto kToRGB = [](const auto& s, auto& d) { M::ToRGB(s, d); };
template <class M>
constexpr auto kWiden = [](const auto& s, auto& d) { M::Widen(s, d); };
template <class M>
constexpr auto kNarrow = [](const auto& s, auto& d) { M::Narrow(s, d); };

// src -> temporary Tmp -> dest. A chain stops where a deferred error (inside a parallel region)
// left its temporary empty, so the first error is the one reported; dest then takes src's size
// with zero pixels, as it does before every other refusal.
template <class Tmp, class Src, class Dest, class First, class Second>
void Via(const Src& src, Dest& dest, First first, Second second) {
    // Tmp comes first among the template parameters so that a caller names only the temporary and
    // the rest is deduced. It starts empty, and first has to size it; that is what makes the test
    // below tell success from a deferred error.
    Tmp tmp;
    first(src, tmp);
    if (tmp.IsInitialised()) second(tmp, dest);
    else dest.Resize(src.GetHeightWidth());
}
// src -> Tmp1 -> Tmp2 -> dest.
template <class Tmp1, class Tmp2, class Src, class Dest, class First, class Second, class Third>
void Via(const Src& src, Dest& dest, First first, Second second, Third third) {
    Tmp1 tmp1;
    first(src, tmp1);
    // tmp2 stays empty when the first step failed as well as when the second did, so the one test
    // before third covers both. Both temporaries live until the return, so a long chain holds them
    // in memory together with src and dest.
    Tmp2 tmp2;
    if (tmp1.IsInitialised()) second(tmp1, tmp2);
    if (tmp2.IsInitialised()) third(tmp2, dest);
    else dest.Resize(src.GetHeightWidth());
}

// Runs f with dest as its class from List; the caller has already tested dest's type.
template <class List, class F>
void AsOneOf(List list, Image& dest, F&& f) {
    // f receives dest as its concrete class, so it can pick overloads and temporaries by type.
    // List has to contain the class of each case label that leads here.
    DispatchImage(list, dest, "Convert", f);
}

// May return when the error is deferred, so each step calls it as its last statement and has
// nothing left to do afterwards.
void UnknownDest(const char* step) { RaiseOrDefer(step, "unknown imageType for dest"); }

// The step of the ordinal sources.
template <class SrcImg>
void ConvertOrd(const SrcImg& src, Image& dest) {
    // Each supported type returns from inside the switch; only None breaks out to the error below.
    // With no default label, a compiler can warn when a new ImageType is not handled here.
    switch (dest.GetType()) {
        case ImageType::Byte: case ImageType::Int8: case ImageType::Int16: case ImageType::Int32:
        case ImageType::Float: case ImageType::Double:
            return AsOneOf(OrdImages{}, dest, [&](auto& d) { OrdImageTConversion(src, d); });
        case ImageType::RGB888: return ConvertOrdToRGB888Image(src, As<RGB888Image>(dest));
        case ImageType::RGB161616: return ConvertOrdToRGB161616Image(src, As<RGB161616Image>(dest));
        // The RGB temporary has the channel width of dest, as FromRGB requires: HSV888 goes
        // through RGB888, HSV161616 through RGB161616. The YUV cases follow the same rule.
        case ImageType::HSV888: return Via<RGB888Image>(src, As<HSV888Image>(dest), kOrdToRGB888, kFromRGB);
        case ImageType::HSV161616:
            return Via<RGB161616Image>(src, As<HSV161616Image>(dest), kOrdToRGB161616, kFromRGB);
        case ImageType::YUV888: return Via<RGB888Image>(src, As<YUV888Image>(dest), kOrdToRGB888, kFromRGB);
        case ImageType::YUV161616:
            return Via<RGB161616Image>(src, As<YUV161616Image>(dest), kOrdToRGB161616, kFromRGB);
        case ImageType::ComplexFloat: case ImageType::ComplexDouble:
            return AsOneOf(ComplexImages{}, dest, [&](auto& d) { ConvertOrdToComplexImage(src, d); });
        case ImageType::None: break;
    }
    UnknownDest("ConvertOrd");
}

void ConvertRGB888(const RGB888Image& src, Image& dest) {
    switch (dest.GetType()) {
        case ImageType::Byte: case ImageType::Int8: case ImageType::Int16: case ImageType::Int32:
        case ImageType::Float: case ImageType::Double:
            return AsOneOf(OrdImages{}, dest, [&](auto& d) { ConvertRGB888ToOrdImage(src, d); });
        case ImageType::RGB888: return kAssign(src, As<RGB888Image>(dest));
        case ImageType::RGB161616: return ConvertRGB888To161616Image(src, As<RGB161616Image>(dest));
        case ImageType::HSV888: return ConvertRGB888ToHSVImage(src, As<HSV888Image>(dest));
        case ImageType::HSV161616:
            // The model conversion runs at 8 bits and its result is widened, so the 16-bit HSV
            // image is the widened form of what the HSV888 case gives. Swapping the order would
            // run the 16-bit model conversion instead, whose values need not agree.
            return Via<HSV888Image>(src, As<HSV161616Image>(dest), kFromRGB, kWiden<HSVRoutes>);
        case ImageType::YUV888: return ConvertRGB888ToYUVImage(src, As<YUV888Image>(dest));
        case ImageType::YUV161616:
            return Via<YUV888Image>(src, As<YUV161616Image>(dest), kFromRGB, kWiden<YUVRoutes>);
        case ImageType::ComplexFloat: case ImageType::ComplexDouble:
            // The temporary is a ByteImage for both complex types, so even ComplexDouble receives
            // values that have passed through a byte.
            return AsOneOf(ComplexImages{}, dest,
                           [&](auto& d) { Via<ByteImage>(src, d, kRGB888ToOrd, kOrdToComplex); });
        case ImageType::None: break;
    }
    UnknownDest("ConvertRGB888");
}

void ConvertRGB161616(const RGB161616Image& src, Image& dest) {
    switch (dest.GetType()) {
        // Byte-sized targets are narrowed to RGB888 first and then reduced to one channel; the
        // wider types below are computed straight from the 16-bit channels. Hence the two separate
        // class lists.
        case ImageType::Byte: case ImageType::Int8:
            return AsOneOf(ByteInt8Images{}, dest,
                           [&](auto& d) { Via<RGB888Image>(src, d, kRGB161616To888, kRGB888ToOrd); });
        case ImageType::Int16: case ImageType::Int32: case ImageType::Float: case ImageType::Double:
            return AsOneOf(WideOrdImages{}, dest, [&](auto& d) { ConvertRGB161616ToOrdImage(src, d); });
        case ImageType::RGB888: return ConvertRGB161616To888Image(src, As<RGB888Image>(dest));
        case ImageType::RGB161616: return kAssign(src, As<RGB161616Image>(dest));
        // Narrowing happens in RGB, before the model conversion. The 16-bit HSV and YUV sources
        // differ: they narrow within their own model first.
        case ImageType::HSV888: return Via<RGB888Image>(src, As<HSV888Image>(dest), kRGB161616To888, kFromRGB);
        case ImageType::HSV161616: return ConvertRGB161616ToHSVImage(src, As<HSV161616Image>(dest));
        case ImageType::YUV888: return Via<RGB888Image>(src, As<YUV888Image>(dest), kRGB161616To888, kFromRGB);
        case ImageType::YUV161616: return ConvertRGB161616ToYUVImage(src, As<YUV161616Image>(dest));
        // The two complex types have separate cases because the temporary matches the part type:
        // float for ComplexFloat, double for ComplexDouble.
        case ImageType::ComplexFloat:
            return Via<FloatImage>(src, As<ComplexFloatImage>(dest), kRGB161616ToOrd, kOrdToComplex);
        case ImageType::ComplexDouble:
            return Via<DoubleImage>(src, As<ComplexDoubleImage>(dest), kRGB161616ToOrd, kOrdToComplex);
        case ImageType::None: break;
    }
    UnknownDest("ConvertRGB161616");
}

// The step of the 8-bit HSV or YUV sources (model M); every route starts at RGB888.
template <class M>
void ConvertModel888(const typename M::Image888& src, Image& dest) {
    using N = OtherModel<M>;
    // Case labels must be constant expressions, so the types that depend on the model are worked
    // out here at compile time. For M = HSVRoutes the three are HSV161616, YUV888 and YUV161616;
    // for YUVRoutes the two models trade places.
    constexpr ImageType kOwn161616 = kImageTypeOfClass<typename M::Image161616>;
    constexpr ImageType kOther888 = kImageTypeOfClass<typename N::Image888>;
    constexpr ImageType kOther161616 = kImageTypeOfClass<typename N::Image161616>;
    constexpr auto toRGB = kToRGB<M>;
    switch (dest.GetType()) {
        case ImageType::Byte: case ImageType::Int8: case ImageType::Int16: case ImageType::Int32:
        case ImageType::Float: case ImageType::Double:
            return AsOneOf(OrdImages{}, dest, [&](auto& d) { Via<RGB888Image>(src, d, toRGB, kRGB888ToOrd); });
        // kAssign fills the place of the second step, so dest is assigned from a finished
        // temporary rather than written by toRGB itself.
        case ImageType::RGB888: return Via<RGB888Image>(src, As<RGB888Image>(dest), toRGB, kAssign);
        case ImageType::RGB161616: return Via<RGB888Image>(src, As<RGB161616Image>(dest), toRGB, kRGB888To161616);
        case kImageTypeOfClass<typename M::Image888>: return kAssign(src, As<typename M::Image888>(dest));
        // A change of width within the same model needs no detour through RGB, so the channel
        // values are widened as they are.
        case kOwn161616: return M::Widen(src, As<typename M::Image161616>(dest));
        case kOther888: return Via<RGB888Image>(src, As<typename N::Image888>(dest), toRGB, kFromRGB);
        case kOther161616:
            // For an HSV888 source this runs HSV888 to RGB888 to YUV888 to YUV161616: the change
            // of model is done at 8 bits and the widening comes last.
            return Via<RGB888Image, typename N::Image888>(src, As<typename N::Image161616>(dest), toRGB, kFromRGB,
                                                          kWiden<N>);
        case ImageType::ComplexFloat: case ImageType::ComplexDouble:
            return AsOneOf(ComplexImages{}, dest, [&](auto& d) {
                Via<RGB888Image, ByteImage>(src, d, toRGB, kRGB888ToOrd, kOrdToComplex);
            });
        // Takes None, the one type left over by the labels above, some of which depend on M.
        default: break;
    }
    UnknownDest(M::kStep888);
}

// The step of the 16-bit HSV or YUV sources (model M): 8-bit targets are reached through the
// model's own 888 image, the others through RGB161616.
template <class M>
void ConvertModel161616(const typename M::Image161616& src, Image& dest) {
    using N = OtherModel<M>;
    using Own888 = typename M::Image888;
    // The labels for M = YUVRoutes are YUV888, HSV888 and HSV161616. M's own 16-bit type has its
    // label written out at the assignment case below.
    constexpr ImageType kOwn888 = kImageTypeOfClass<Own888>;
    constexpr ImageType kOther888 = kImageTypeOfClass<typename N::Image888>;
    constexpr ImageType kOther161616 = kImageTypeOfClass<typename N::Image161616>;
    constexpr auto toRGB = kToRGB<M>;
    constexpr auto narrow = kNarrow<M>;
    switch (dest.GetType()) {
        case ImageType::Byte: case ImageType::Int8:
            // An HSV161616 source runs to HSV888, then RGB888, then the byte image. Narrowing
            // comes first, so the result equals that of converting to HSV888 and then to the byte
            // type in two separate calls.
            return AsOneOf(ByteInt8Images{}, dest,
                           [&](auto& d) { Via<Own888, RGB888Image>(src, d, narrow, toRGB, kRGB888ToOrd); });
        case ImageType::Int16: case ImageType::Int32: case ImageType::Float: case ImageType::Double:
            return AsOneOf(WideOrdImages{}, dest,
                           [&](auto& d) { Via<RGB161616Image>(src, d, toRGB, kRGB161616ToOrd); });
        case ImageType::RGB888:
            return Via<Own888, RGB888Image>(src, As<RGB888Image>(dest), narrow, toRGB, kAssign);
        case ImageType::RGB161616: return M::ToRGB(src, As<RGB161616Image>(dest));
        case kOwn888: return M::Narrow(src, As<Own888>(dest));
        case kImageTypeOfClass<typename M::Image161616>: return kAssign(src, As<typename M::Image161616>(dest));
        case kOther888:
            return Via<Own888, RGB888Image>(src, As<typename N::Image888>(dest), narrow, toRGB, kFromRGB);
        // Both steps stay at 16 bits, unlike the case above, which narrows before it changes the
        // model.
        case kOther161616: return Via<RGB161616Image>(src, As<typename N::Image161616>(dest), toRGB, kFromRGB);
        case ImageType::ComplexFloat:
            // As with RGB161616 sources, the ordinal temporary has the part type of dest, so no
            // byte stage cuts the 16-bit values down.
            return Via<RGB161616Image, FloatImage>(src, As<ComplexFloatImage>(dest), toRGB, kRGB161616ToOrd,
                                                   kOrdToComplex);
        case ImageType::ComplexDouble:
            return Via<RGB161616Image, DoubleImage>(src, As<ComplexDoubleImage>(dest), toRGB, kRGB161616ToOrd,
                                                    kOrdToComplex);
        default: break;
    }
    UnknownDest(M::kStep161616);
}

// Between the two complex types: each part rounded to float or widened to double.
template <class SrcImg, class DestImg>
void CopyComplexElements(const SrcImg& src, DestImg& dest) {
    using Part = typename DestImg::PixelType::value_type;
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    // The resize can fail with a deferred error, which leaves no pixels to write to.
    if (!dest.IsInitialised()) return;
    const auto* from = src.GetFirstPixelPtr();
    auto* to = dest.GetFirstPixelPtr();
    const std::int64_t n = src.NrPixels();
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i)
        to[i] = typename DestImg::PixelType(static_cast<Part>(from[i].real()), static_cast<Part>(from[i].imag()));
}

// The step of the complex sources: the magnitude into ordinal images; the power as a byte into
// RGB888, from which every other colour type is reached.
template <class SrcImg>
void ConvertFloatComplex(const SrcImg& src, Image& dest) {
    // Calls this same function with an RGB888Image, whose type selects the RGB888 case below, so
    // the recursion is one level deep. It depends on a default-constructed temporary reporting its
    // type before it has pixels.
    constexpr auto self = [](const SrcImg& s, RGB888Image& d) { ConvertFloatComplex(s, d); };
    switch (dest.GetType()) {
        case ImageType::Byte: case ImageType::Int8: case ImageType::Int16: case ImageType::Int32:
        case ImageType::Float: case ImageType::Double:
            return AsOneOf(OrdImages{}, dest,
                           [&](auto& d) { ConvertComplexToOrdImage(src, d, ConvComplex::Magnitude); });
        // The power is taken as a byte first and then spread to RGB, so the colour targets start
        // from 8-bit data, the 16-bit ones included.
        case ImageType::RGB888: return Via<ByteImage>(src, As<RGB888Image>(dest), kComplexPower, kOrdToRGB888);
        case ImageType::RGB161616:
            return Via<ByteImage, RGB888Image>(src, As<RGB161616Image>(dest), kComplexPower, kOrdToRGB888,
                                               kRGB888To161616);
        case ImageType::HSV888: return Via<RGB888Image>(src, As<HSV888Image>(dest), self, kFromRGB);
        case ImageType::HSV161616:
            // With the byte image inside self, the pixels pass through ByteImage, RGB888 and
            // HSV888 before the widening fills dest.
            return Via<RGB888Image, HSV888Image>(src, As<HSV161616Image>(dest), self, kFromRGB, kWiden<HSVRoutes>);
        case ImageType::YUV888: return Via<RGB888Image>(src, As<YUV888Image>(dest), self, kFromRGB);
        case ImageType::YUV161616:
            return Via<RGB888Image, YUV888Image>(src, As<YUV161616Image>(dest), self, kFromRGB, kWiden<YUVRoutes>);
        case ImageType::ComplexFloat: case ImageType::ComplexDouble:
            return AsOneOf(ComplexImages{}, dest, [&](auto& d) {
                // Of the two complex classes one is SrcImg itself and is assigned; the other is
                // converted element by element. The test is made at compile time, once for each
                // class of d.
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(d)>, SrcImg>) kAssign(src, d);
                else CopyComplexElements(src, d);
            });
        case ImageType::None: break;
    }
    UnknownDest("ConvertFloatComplex");
}

}  // namespace

// dest's type is an input: it selects the target and has to be set by the caller, while dest's
// previous size does not matter to the conversion.
void Convert(const Image& src, Image& dest) {
    if (!src.IsInitialised()) return RaiseOrDefer("Convert", "source is not initialised");
    // Covers dest being src itself. It has to come before the sizing and the routes, which would
    // otherwise write over the pixels still to be read. Nothing is converted in this case,
    // whatever the two types are.
    if (src.GetBuf() == dest.GetBuf()) return;
    // Every route sizes dest itself and writes each of its pixels; only a refusal leaves dest
    // sized here, with zero pixels.
    if (src.GetType() == ImageType::None || dest.GetType() == ImageType::None) dest.Resize(src.GetHeightWidth());
    // Only src's type is refused here. A dest of type None goes on to the step of its source,
    // whose UnknownDest reports it under that step's name, such as ConvertOrd.
    if (src.GetType() == ImageType::None) return RaiseOrDefer("Convert", "does not support src image type");

    // Only src is resolved to its class here; dest stays an Image& until the chosen step looks at
    // its type.
    DispatchImage(AllImages{}, src, "Convert", [&](const auto& s) {
        using Src = std::remove_cvref_t<decltype(s)>;
        // The chain has to be if constexpr, since the branches not taken would not compile for the
        // other classes: ConvertRGB888 accepts no ByteImage, for example. The model steps name
        // their routes explicitly because M cannot be deduced from a nested type. The final else
        // is left with YUV161616Image.
        if constexpr (ImageListHas<OrdImages, Src>::value) ConvertOrd(s, dest);
        else if constexpr (ImageListHas<ComplexImages, Src>::value) ConvertFloatComplex(s, dest);
        else if constexpr (std::is_same_v<Src, RGB888Image>) ConvertRGB888(s, dest);
        else if constexpr (std::is_same_v<Src, RGB161616Image>) ConvertRGB161616(s, dest);
        else if constexpr (std::is_same_v<Src, HSV888Image>) ConvertModel888<HSVRoutes>(s, dest);
        else if constexpr (std::is_same_v<Src, YUV888Image>) ConvertModel888<YUVRoutes>(s, dest);
        else if constexpr (std::is_same_v<Src, HSV161616Image>) ConvertModel161616<HSVRoutes>(s, dest);
        else ConvertModel161616<YUVRoutes>(s, dest);
    });
}

}  // namespace QZ_Korvcore_V3
