#pragma once
// Every libpng call of the PNG reader and writer. These functions return integer codes and
// keep nothing with a destructor alive across libpng's error jump (longjmp); only their
// callers raise exceptions.
//
// Codes: 0 success; 1 the file cannot be opened; 2 not a PNG signature; 3 no libpng
// structure; 4 no info structure; 5 libpng error while opening or reading the header;
// 6 libpng error while reading the pixels; 7 the file no longer has the expected layout;
// 8 libpng error while writing the header; 9 libpng error while writing the pixels;
// 10 the written file cannot be closed (its data may not have reached the disk).

#include <png.h>

#include <cstdint>
#include <cstdio>

namespace QZ_Korvcore_V3 {

// Opens `fileName`, checks the signature and reads the header. On 0 the caller owns the
// structures and the open file; on any other code everything is already released.
int openPNGForRead(const char* fileName, png_structp& png, png_infop& info, std::FILE*& file);

int readPNGInfo(std::int32_t& height, std::int32_t& width, int& colorType, int& bitDepth,
                const char* fileName);

// Reads the whole image into `rows`, which must hold height rows of the file's row size. The
// file is opened again, so its header must still match what the rows were sized for.
int readRawPNG(png_bytepp rows, const char* fileName, std::int32_t height, std::int32_t width,
               int colorType, int bitDepth);

int writeRawPNG(png_bytepp rows, std::int32_t height, std::int32_t width, int colorType,
                int bitDepth, const char* fileName);

}  // namespace QZ_Korvcore_V3
