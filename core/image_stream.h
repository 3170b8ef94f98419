#pragma once
// Headerless text streams of pixel values: every value followed by a blank, every row
// (the last included) by a line break. Not for ByteImage and Int8Image, whose callers go
// through an Int16Image. The stream format with header and end mark is Image::WriteToStream
// and Image::ReadFromStream (core/image.h).

#include <cstdint>
#include <iosfwd>
#include <type_traits>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// The number of bytes Image::WriteToStream writes in the binary form, found without writing
// the pixels: header, pixel block and end mark.
std::int64_t BinaryStreamSize(const Image& image);

template <class T>
concept HeaderlessTextPixel = !std::is_same_v<T, unsigned char> && !std::is_same_v<T, char>;

// Fails with "image is not initialised" for an image without pixels.
template <HeaderlessTextPixel T>
std::ostream& operator<<(std::ostream& os, const NumImage<T>& image);

// Reads values from the first pixel on and stops at the first that cannot be read: that
// pixel and the ones after it keep their values, and the stream stays failed. Fails with
// "image is not initialised" for an image without pixels.
template <HeaderlessTextPixel T>
std::istream& operator>>(std::istream& is, NumImage<T>& image);

}  // namespace QZ_Korvcore_V3
