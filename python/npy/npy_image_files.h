#pragma once
// Images as .npy files: each of the fourteen image classes maps onto one element type and shape.
// The six ordinal classes are (h, w) arrays, or (h, w / NrChans, NrChans) for a multi-channel
// image; colour images are (h, w, 3) without the spare byte of the 8-bit pixels, complex
// images (h, w, 2) of real and imaginary parts.

#include <map>
#include <string>

namespace QZ_Korvcore_V3 {

// Fills `image` (resized) from the file. Format errors reach the ordinal classes' callers as
// "[ReadNumPy] <text>" and the others' as the bare text; the shape errors are "[ReadNumPy] ...".
template <class Img>
void ReadNumPy(const std::string& fileName, Img& image);

// Writes `image`; the format layer's errors pass as they are.
template <class Img>
void WriteNumPy(const std::string& fileName, const Img& image);

// The typestrings of the six ordinal classes and their image type names, for reading a file by
// its own element type.
const std::map<std::string, std::string>& NumPyTypeMap();

}  // namespace QZ_Korvcore_V3
