#pragma once
// Conversion of 8-bit RGB and YUV images to HSV through a table of every 24-bit colour
// (64 MiB each), built once on first use and kept until the library exits. The results are
// exactly those of the formula conversions.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest takes src's size; each pixel is the table entry of the source colour. The table is
// built first when absent; an uninitialised source fails before that.
void FastRGBToHSV(const RGB888Image& src, HSV888Image& dest);
// The same for YUV sources: the entry is the HSV form of the colour's clamped RGB conversion.
void FastYUVToHSV(const YUV888Image& src, HSV888Image& dest);

// Build the table when it is absent; a present table is left as it is. Safe from any thread.
void InitFastRGBToHSV();
void InitFastYUVToHSV();

// Release a table, which then counts as absent; only while no conversion runs.
void FreeFastRGBToHSV();
void FreeFastYUVToHSV();
// The library's exit step: the YUV table, then the RGB table.
void FreeFastHSVTables();

// Whether a table is present.
bool FastRGBToHSVPresent();
bool FastYUVToHSVPresent();

}  // namespace QZ_Korvcore_V3
