#pragma once
// The two forms of the pixel block of the image stream format (IOType: BinIO, AsciiIO): the
// caller names the form, the reader does not detect it.

#include "core/core_enums.h"
