#pragma once
// The texts of buffer elements: what cl_readbuffer writes into variables and how cl_writebuffer
// turns a text into an element, by the buffer's kind (a scalar kind or its array kind).

#include <string>

#include "opencl/cl_enums.h"

namespace QZ_Korvcore_V3 {

// Bytes as 0 .. 255, 16-, 32- and 64-bit integers as signed values, floats widened to double,
// reals in the "%.10g" form.
std::string ElementText(CL_ArgType kind, const unsigned char* element);

// Integers through the 32-bit StrToInt (the low 8 or 16 bits for the narrow kinds, sign-extended
// for the 64-bit ones), reals through StrToFloat (rounded to the nearest float for Float).
void StoreElement(CL_ArgType kind, const std::string& text, unsigned char* element);

}  // namespace QZ_Korvcore_V3
