/*
 * Puts run-time identity on top of the pixel storage: a leaf class reports the type that
 * kImageTypeOf gives for its pixel type and clones itself as its own class. Buffers, resizing and
 * pixel copies stay in NumImage. Integer images add a connectivity and colour images a pad flag,
 * and both switch networkOrder on in their constructors. NumImage's assignment carries pixels,
 * NrChans and padChannel, but neither networkOrder nor the connectivity, so the derived
 * constructors and assignments have to look after those two.
 */
#pragma once
// The image class families over NumImage<T> and the fourteen image types.

#include <complex>
#include <type_traits>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// Connectivity of an integer image.
enum class Connected : int { EightConnected = 0, FourConnected = 1, NotConnected = 2 };

// The image type of the leaf class over pixel type T.
template <class T> inline constexpr ImageType kImageTypeOf = ImageType::None;
// The mapping must stay one to one: DispatchIn compares GetType() with this value and then
// static_casts, so two pixel types sharing a value would let an image be cast to the wrong class.
template <> inline constexpr ImageType kImageTypeOf<unsigned char> = ImageType::Byte;
// Plain char is a type distinct from both signed char and unsigned char; signed char has no entry
// and would yield None.
template <> inline constexpr ImageType kImageTypeOf<char> = ImageType::Int8;
template <> inline constexpr ImageType kImageTypeOf<short> = ImageType::Int16;
template <> inline constexpr ImageType kImageTypeOf<int> = ImageType::Int32;
template <> inline constexpr ImageType kImageTypeOf<float> = ImageType::Float;
template <> inline constexpr ImageType kImageTypeOf<double> = ImageType::Double;
template <> inline constexpr ImageType kImageTypeOf<std::complex<float>> = ImageType::ComplexFloat;
template <> inline constexpr ImageType kImageTypeOf<std::complex<double>> = ImageType::ComplexDouble;
template <> inline constexpr ImageType kImageTypeOf<RGB888Pixel> = ImageType::RGB888;
template <> inline constexpr ImageType kImageTypeOf<RGB161616Pixel> = ImageType::RGB161616;
template <> inline constexpr ImageType kImageTypeOf<HSV888Pixel> = ImageType::HSV888;
template <> inline constexpr ImageType kImageTypeOf<HSV161616Pixel> = ImageType::HSV161616;
template <> inline constexpr ImageType kImageTypeOf<YUV888Pixel> = ImageType::YUV888;
template <> inline constexpr ImageType kImageTypeOf<YUV161616Pixel> = ImageType::YUV161616;

// Images of an ordinal (integer or real) pixel type.
template <class T>
class OrdImage : public NumImage<T> {
public:
    using NumImage<T>::NumImage;
    Image* Clone(bool copyPixels) const override { return CloneAs<OrdImage>(*this, copyPixels); }
    using NumImage<T>::ResizeWithSettings;
    // An overload beside NumImage's version, not an override of it; without the using-declaration
    // above, this declaration would hide that version.
    virtual void ResizeWithSettings(const HeightWidth& hw, const OrdImage&) { this->Resize(hw); }

protected:
    // A new image of class C with this image's size, its pixels and NrChans when asked.
    template <class C>
    static Image* CloneAs(const C& self, bool copyPixels) {
        auto* copy = new C(self.GetHeight(), self.GetWidth());
        // The cast selects NumImage's assignment, which finds the size already right and copies
        // pixels, NrChans and padChannel. State added by C is not copied, so a class with its own
        // fields needs its own Clone.
        if (copyPixels) *static_cast<NumImage<T>*>(copy) = self;
        return copy;
    }
};

template <class T>
class IntImage : public OrdImage<T> {
    static_assert(std::is_integral_v<T>);

public:
    IntImage() { this->networkOrder = true; }
    explicit IntImage(const HeightWidth& hw) : OrdImage<T>(hw) { this->networkOrder = true; }
    IntImage(std::int32_t h, std::int32_t w) : OrdImage<T>(h, w) { this->networkOrder = true; }
    // The base copy takes pixels and NrChans but leaves networkOrder at its default of false,
    // hence the flag is set again here.
    IntImage(const IntImage& src) : OrdImage<T>(src), connected(src.connected) { this->networkOrder = true; }
    // Size and pixels of a plain storage image; its connectivity when it is an integer image.
    explicit IntImage(const NumImage<T>& src) : OrdImage<T>(src.GetHeight(), src.GetWidth()) {
        this->networkOrder = true;
        this->CopyPixelsFrom(src);
        // For a source that is not an IntImage the cast gives null and the connectivity stays
        // NotConnected. NrChans is not taken over either and stays 1.
        if (auto* intSrc = dynamic_cast<const IntImage*>(&src)) connected = intSrc->connected;
    }

    IntImage& operator=(const IntImage& src) {
        NumImage<T>::operator=(src);
        connected = src.connected;
        return *this;
    }

    ImageType GetType() const override { return kImageTypeOf<T>; }
    Image* Clone(bool copyPixels) const override {
        // Does not use CloneAs, which would lose the connectivity. Without copyPixels the clone is
        // zeroed, NotConnected and has one channel, whatever this image holds.
        auto* copy = new IntImage(this->height, this->width);
        if (copyPixels) *copy = *this;
        return copy;
    }
    using OrdImage<T>::ResizeWithSettings;
    // Chosen by the static type of the arguments: a call through a NumImage or OrdImage reference
    // reaches their overloads, which only resize and leave the connectivity alone. Resize keeps
    // the pixels when the size is unchanged.
    virtual void ResizeWithSettings(const HeightWidth& hw, const IntImage& settings) {
        this->Resize(hw);
        connected = settings.connected;
    }

    Connected GetConnected() const { return connected; }
    void SetConnected(Connected c) { connected = c; }

private:
    Connected connected = Connected::NotConnected;
};

template <class T>
class RealImage : public OrdImage<T> {
    static_assert(std::is_floating_point_v<T>);

public:
    using OrdImage<T>::OrdImage;
    RealImage(const RealImage& src) : OrdImage<T>(src) {}
    // Takes size and pixels only; NrChans stays 1, whereas the copy constructor above copies it.
    explicit RealImage(const NumImage<T>& src) : OrdImage<T>(src.GetHeight(), src.GetWidth()) {
        this->CopyPixelsFrom(src);
    }
    RealImage& operator=(const RealImage& src) {
        NumImage<T>::operator=(src);
        return *this;
    }
    ImageType GetType() const override { return kImageTypeOf<T>; }
    // C is deduced as RealImage, so the clone reports the same GetType() as its source; the
    // inherited Clone would make an OrdImage, whose type is None.
    Image* Clone(bool copyPixels) const override { return this->CloneAs(*this, copyPixels); }
};

template <class T>
class ComplexImage : public NumImage<T> {
public:
    using NumImage<T>::NumImage;
    ComplexImage(const ComplexImage& src) : NumImage<T>(src) {}
    ComplexImage& operator=(const ComplexImage& src) {
        NumImage<T>::operator=(src);
        return *this;
    }
    ImageType GetType() const override { return kImageTypeOf<T>; }
    Image* Clone(bool copyPixels) const override {
        auto* copy = new ComplexImage(this->height, this->width);
        if (copyPixels) *copy = *this;
        return copy;
    }
};

template <class P>
class ColorImage : public NumImage<P> {
    // A four-byte pixel carries three channels and a fourth byte that comparison ignores; a pixel
    // of another size has no pad channel.
    static constexpr bool kPadded = sizeof(P) == 4;

public:
    ColorImage() { SetFlags(); }
    explicit ColorImage(const HeightWidth& hw) : NumImage<P>(hw) { SetFlags(); }
    ColorImage(std::int32_t h, std::int32_t w) : NumImage<P>(h, w) { SetFlags(); }
    // Size and pixels; a colour image always has one band.
    ColorImage(const ColorImage& src) : NumImage<P>(src.GetHeight(), src.GetWidth()) {
        SetFlags();
        this->CopyPixelsFrom(src);
    }
    ColorImage& operator=(const ColorImage& src) {
        NumImage<P>::operator=(src);
        return *this;
    }
    ImageType GetType() const override { return kImageTypeOf<P>; }
    Image* Clone(bool copyPixels) const override {
        auto* copy = new ColorImage(this->height, this->width);
        // Copies the pixels alone instead of assigning, so the clone keeps the single channel its
        // constructor gave it.
        if (copyPixels) copy->CopyPixelsFrom(*this);
        return copy;
    }

private:
    // Called by every constructor, since the base leaves both flags false.
    void SetFlags() {
        this->networkOrder = true;
        this->padChannel = kPadded;
    }
};

using ByteImage = IntImage<unsigned char>;
using Int8Image = IntImage<char>;
using Int16Image = IntImage<short>;
using Int32Image = IntImage<int>;
using FloatImage = RealImage<float>;
using DoubleImage = RealImage<double>;
using ComplexFloatImage = ComplexImage<std::complex<float>>;
using ComplexDoubleImage = ComplexImage<std::complex<double>>;
using RGB888Image = ColorImage<RGB888Pixel>;
using RGB161616Image = ColorImage<RGB161616Pixel>;
using HSV888Image = ColorImage<HSV888Pixel>;
using HSV161616Image = ColorImage<HSV161616Pixel>;
using YUV888Image = ColorImage<YUV888Pixel>;
using YUV161616Image = ColorImage<YUV161616Pixel>;

}  // namespace QZ_Korvcore_V3

#include "base/enum_registry.h"

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::Connected> {
    // The key the error texts show, as for an enum of the global namespace.
    static constexpr const char* key = "enum Connected";
    // In the order of the enumerator values: EightConnected is 0, FourConnected 1, NotConnected 2.
    static constexpr const char* list = "EightConnected FourConnected NotConnected";
};
