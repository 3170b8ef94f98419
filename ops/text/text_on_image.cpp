/*
 * Writes text by fetching each character's cell from the installed fonts, bringing it to the
 * image's pixel type and inserting it at x, which then moves on by the cell's width while y stays
 * fixed. The overload taking a Coord2D rounds the position and calls the integer one, where the
 * checks are made.
 */
#include "ops/text/text_on_image.h"

#include <complex>
#include <memory>
#include <type_traits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "ops/convert/convert.h"
#include "ops/geometry/roi_insert.h"
#include "ops/text/fonts.h"

namespace QZ_Korvcore_V3 {

namespace {
// The image class over pixel type T, for the converted character cell.
template <class T>
std::unique_ptr<NumImage<T>> NewCell() {
    // Only the branch matching T is instantiated; a pixel type that is neither a number nor
    // complex is taken as a colour.
    if constexpr (std::is_integral_v<T>) return std::make_unique<IntImage<T>>();
    else if constexpr (std::is_floating_point_v<T>) return std::make_unique<RealImage<T>>();
    else if constexpr (std::is_same_v<T, std::complex<float>> || std::is_same_v<T, std::complex<double>>)
        return std::make_unique<ComplexImage<T>>();
    else return std::make_unique<ColorImage<T>>();
}
}  // namespace

template <class T>
void TextOnImage(NumImage<T>& image, std::int32_t x, std::int32_t y, const std::string& fontName,
                 const std::string& text) {
    const std::string operation = "TextOnImage";
    if (!image.IsInitialised()) throw Error(operation, "image is not initialised");
    if (x < 0 || x >= image.GetWidth() || y < 0 || y >= image.GetHeight())
        throw Error(operation, "topLeft is outside image");
    std::string line = text;
    // A text of one blank becomes empty and draws nothing, while two trailing blanks leave one.
    if (!line.empty() && line.back() == ' ') line.pop_back();
    // One scratch cell serves the whole line and is overwritten for each character.
    std::unique_ptr<NumImage<T>> cell = NewCell<T>();
    for (const char c : line) {
        const ByteImage& glyph = CharToImage(fontName, c);
        // The lookup comes first, so the first character beyond the right edge must still be
        // printable; those after it are not looked up.
        if (x >= image.GetWidth()) return;
        if constexpr (std::is_same_v<T, unsigned char>) {
            Insert<T>(image, glyph, XYCoord{x, y});
        } else {
            Convert(glyph, *cell);
            Insert<T>(image, *cell, XYCoord{x, y});
        }
        // The width of the cell written, in 64 bits: x stays below the image width here.
        const std::int64_t next = std::int64_t{x} + glyph.GetWidth();
        // Stopping at the width keeps x in 32 bits: at x 90 in an image 100 wide, a 20-wide cell
        // gives 110, x becomes 100 and the next turn returns.
        if (next >= image.GetWidth()) x = image.GetWidth();
        else x = static_cast<std::int32_t>(next);
    }
}

template <class T>
void TextOnImage(NumImage<T>& image, const Coord2D& position, const std::string& fontName, const std::string& text) {
    // 2.5 becomes 3, and -1.4 becomes -0.9 and then 0, so positions slightly left of or above the
    // image still start at its edge.
    TextOnImage(image, TruncToInt32(position.x + 0.5), TruncToInt32(position.y + 0.5), fontName, text);
}

#define KORV_INSTANTIATE_TEXT(T)                                                                          \
    template void TextOnImage<T>(NumImage<T>&, std::int32_t, std::int32_t, const std::string&,            \
                                 const std::string&);                                                     \
    template void TextOnImage<T>(NumImage<T>&, const Coord2D&, const std::string&, const std::string&);
// The template bodies are in this file, so both overloads are instantiated here for each pixel
// type in the list.
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE_TEXT)
#undef KORV_INSTANTIATE_TEXT

}  // namespace QZ_Korvcore_V3
