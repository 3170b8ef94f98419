#pragma once
// Images and NumPy arrays of the embedded interpreter (py_interpreter.h), both ways by copy.
//
// An image becomes an array of its pixel buffer's layout: (h, w) of the pixel type for the
// ordinal classes, (h, w, 2) of real and imaginary parts for complex images, (h, w, 3) of the
// channels in storage order for colour images (the spare byte of the 8-bit pixels left out),
// and (h, w / N, N) for a multi-channel image of N channels.

#include <string>

namespace QZ_Korvcore_V3 {

// Binds a new array holding the image's pixels to `npName` in the shared namespace.
template <class Img>
void PyImageToNp(const Img& image, const std::string& npName);

// Fills `image` (resized) with the bytes of the array bound to `npName`, after checks of its
// element size and shape; the elements are copied as they are, without conversion.
template <class Img>
void PyNpToImage(const std::string& npName, Img& image);

}  // namespace QZ_Korvcore_V3
