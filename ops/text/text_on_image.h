#pragma once
// One line of text written into an image with an installed bitmap font: each character's cell,
// background included, converted to the image's pixel type and copied in from left to right,
// clipped at the right and bottom edges.

#include <cstdint>
#include <string>

#include "core/coordinates.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// (x, y) is the top-left pixel of the first cell. Fails under "TextOnImage" with "image is not
// initialised" and "topLeft is outside image" before drawing anything; a character lookup error
// (under "CharToImage") ends the drawing there, the characters before it stay drawn. One
// trailing blank of the text is dropped.
template <class T>
void TextOnImage(NumImage<T>& image, std::int32_t x, std::int32_t y, const std::string& fontName,
                 const std::string& text);

// The position rounded by adding 0.5 and truncating toward zero; a coordinate outside the int
// range is outside the image.
template <class T>
void TextOnImage(NumImage<T>& image, const Coord2D& position, const std::string& fontName, const std::string& text);

}  // namespace QZ_Korvcore_V3
