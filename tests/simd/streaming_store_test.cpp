// Results written past the caches: every element lands at its place whatever the alignment of
// the destination and the count (head before the first 64-byte boundary, whole blocks, tail),
// and nothing outside the range is touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simd/streaming_store.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class D>
D StreamedValue(std::int64_t i) {
    return static_cast<D>(i * 37 + 11);
}

template <class D>
void CheckStreamedElements() {
    constexpr std::int64_t kGuard = 16;
    const std::int64_t block = 4096 / static_cast<std::int64_t>(sizeof(D));
    for (std::int64_t offset : {0, 1, 3, 8, 15}) {
        for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{7}, std::int64_t{64}, block - 1, block,
                               block + 1, 3 * block + 5, 5 * block}) {
            std::vector<D> storage(static_cast<std::size_t>(n + offset + 2 * kGuard + 64), D(99));
            D* to = storage.data() + kGuard + offset;
            WriteStreaming(to, n, [](D* out, std::int64_t begin, std::int64_t count) {
                for (std::int64_t k = 0; k < count; ++k) out[k] = StreamedValue<D>(begin + k);
            });
            for (std::int64_t i = 0; i < static_cast<std::int64_t>(storage.size()); ++i) {
                const std::int64_t at = i - kGuard - offset;
                const D expected = at >= 0 && at < n ? StreamedValue<D>(at) : D(99);
                ASSERT_EQ(storage[static_cast<std::size_t>(i)], expected)
                    << "element size " << sizeof(D) << ", offset " << offset << ", count " << n << ", at " << at;
            }
        }
    }
}

TEST(StreamingStore, EveryElementAtItsPlaceAndNothingBeside) {
    CheckStreamedElements<std::uint8_t>();
    CheckStreamedElements<std::int16_t>();
    CheckStreamedElements<std::int32_t>();
    CheckStreamedElements<double>();
}

}  // namespace
