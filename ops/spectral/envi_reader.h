#pragma once
// Reader of ENVI file pairs (a text header and a raw data file) into one multi-channel integer
// image. Only band-interleaved-by-line data of 8, 16 or 32 bits per sample, little-endian.

#include <memory>
#include <string>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// The value after the first occurrence of key, up to the next line feed, as StrToInt reads it.
// A missing key raises "[ReadEnvi] can not find key <key>".
int GetEnviInt(const std::string& header, const std::string& key);
// The same lookup; the value text is returned untrimmed.
std::string GetEnviString(const std::string& header, const std::string& key);

// Reads <stem>hdr and <stem>raw, the stem being fileName up to and including its last full
// stop. The result is a ByteImage, Int16Image or Int32Image (by the header's bits per sample)
// of height lines and width samples x bands with NrChans bands, bands interleaved by pixel.
// Every size in the header is checked against the data file's real length before anything is
// allocated.
std::unique_ptr<Image> ReadENVI(const std::string& fileName);

}  // namespace QZ_Korvcore_V3
