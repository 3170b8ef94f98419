#include "ops/integer/lut.h"

#include <atomic>
#include <cstdint>

#include "core/base/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

template <class T>
void LUT(IntImage<T>& image, T offset, std::span<const T> table) {
    static constexpr const char* kName = "LUT";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");

    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    const T* entries = table.data();
    // 64-bit index: a 32-bit difference of two Int32 values can overflow.
    const auto size = static_cast<std::uint64_t>(table.size());
    const std::int64_t base = offset;
    std::atomic<bool> missed{false};
    ParallelRanges(UseParallel(OpCode::LUT, n), n, [&](std::int64_t begin, std::int64_t end) {
        // Locals: a byte store could alias the captures, which the loop would then reload.
        T* px = pixels;
        const T* table = entries;
        const std::uint64_t count = size;
        const std::int64_t first = base;
        bool rangeMissed = false;
        for (std::int64_t i = begin; i < end; ++i) {
            const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(px[i]) - first);
            if (index < count) px[i] = table[index];
            else rangeMissed = true;
        }
        if (rangeMissed) missed.store(true, std::memory_order_relaxed);
    });
    if (missed.load(std::memory_order_relaxed)) RaiseOrDefer(kName, "pixel value outside the table");
}

template <class T>
void LUTVector(IntImage<T>& image, T offset, const std::vector<T>& table) {
    LUT(image, offset, std::span<const T>(table));
}

#define KORV_INSTANTIATE(T)                                             \
    template void LUT(IntImage<T>&, T, std::span<const T>);             \
    template void LUTVector(IntImage<T>&, T, const std::vector<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
