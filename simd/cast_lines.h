#pragma once
// The vector lines of the conversions are compiled per target: simd/cast_lines-inl.h, included
// inside a source's per-target region (cast_detail::HWY_NAMESPACE::Line, LowWords, LowBytes).

#include "simd/cast_kernel.h"
