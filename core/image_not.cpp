#include "core/image_not.h"

#include <cstdint>

#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

Int16Image operator!(const Int16Image& src) {
    Int16Image result;
    result.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    if (src.GetConnected() == Connected::EightConnected) result.SetConnected(Connected::FourConnected);
    else if (src.GetConnected() == Connected::FourConnected) result.SetConnected(Connected::EightConnected);
    if (!result.IsInitialised()) return result;

    const std::int64_t n = src.NrPixels();
    const short* in = src.GetFirstPixelPtr();
    short* out = result.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::OperatorImageNot, n), n, [in, out](std::int64_t begin, std::int64_t end) {
        const short* __restrict from = in;
        short* __restrict to = out;
#pragma omp simd
        for (std::int64_t i = begin; i < end; ++i) to[i] = static_cast<short>(from[i] == 0);
    });
    return result;
}

}  // namespace QZ_Korvcore_V3
