/*
 * Logical negation of a 16-bit image into a new one, pixel by pixel, in parallel when UseParallel
 * chooses so for the pixel count.
 */
#include "ops/multicore/image_not.h"

#include "core/base/parallel_loop.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

Int16Image operator!(const Int16Image& src) {
    Int16Image result(src.GetHeight(), src.GetWidth());
    // Objects and background take opposite connectivities, so they swap along with the pixels; any
    // other setting leaves result as constructed.
    if (src.GetConnected() == Connected::EightConnected) result.SetConnected(Connected::FourConnected);
    else if (src.GetConnected() == Connected::FourConnected) result.SetConnected(Connected::EightConnected);

    const std::int64_t n = src.NrPixels();
    const short* in = src.GetFirstPixelPtr();
    short* out = result.GetFirstPixelPtr();
    // Each index writes only its own pixel, so order is free; -3 gives 0, and negating again gives
    // 1, not -3.
    ParallelFor(UseParallel(OpCode::OperatorImageNot, n), n,
                [&](std::int64_t i) { out[i] = in[i] == 0 ? 1 : 0; });
    return result;
}

}  // namespace QZ_Korvcore_V3
