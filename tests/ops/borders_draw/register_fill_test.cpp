// The fill from registers (targets with 16- or 32-byte vectors) against the bytes of the repeated
// pixel: runs starting at every place in a vector period that the pixel's alignment allows, of
// lengths around the period and the bytes before the first vector boundary, stored plainly and
// past the caches, guards on both sides untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/borders_draw/register_fill.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class RegisterFillTest : public ::testing::Test {};
TYPED_TEST_SUITE(RegisterFillTest, korv_test::AllImageClasses);
}  // namespace

TYPED_TEST(RegisterFillTest, RunsAtEveryStartAndLength) {
    using T = typename TypeParam::PixelType;
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    constexpr auto kAlign = static_cast<std::int64_t>(alignof(T));
    const std::int64_t kVector = fill_detail::FillVectorBytes();
    if (kVector == 0) GTEST_SKIP() << "the target fills otherwise";
    // A pixel whose bytes all differ, so a pattern turned by a byte shows.
    unsigned char pixel[sizeof(T)];
    for (std::size_t k = 0; k < sizeof(T); ++k) pixel[k] = static_cast<unsigned char>(0x31 + 0x13 * k);
    T value;
    std::memcpy(static_cast<void*>(&value), pixel, sizeof(T));
    // The period holds three vectors for 6-byte pixels, one for the others.
    const std::int64_t period = (kSize == 6 ? 3 : 1) * kVector / kSize + 1;
    std::vector<std::int64_t> lengths = {0, 1, 2, 3};
    for (const std::int64_t around : {period, 2 * period, 3 * period + kVector})
        for (std::int64_t d = -2; d <= 2; ++d) lengths.push_back(around + d);
    lengths.push_back(1001);
    constexpr std::int64_t kGuard = 64;
    for (const bool pastCaches : {false, true}) {
        for (std::int64_t start = 0; start < 3 * kVector; start += kAlign) {
            for (const std::int64_t n : lengths) {
                SCOPED_TRACE("start " + std::to_string(start) + " n " + std::to_string(n) +
                             (pastCaches ? " past the caches" : " plain"));
                std::vector<unsigned char> storage(static_cast<std::size_t>(kGuard + 3 * kVector + n * kSize + kGuard) +
                                                   kVector);
                unsigned char* base = storage.data();
                while (reinterpret_cast<std::uintptr_t>(base) % kVector != 0) ++base;
                const std::int64_t total = kGuard + 3 * kVector + n * kSize + kGuard;
                std::memset(base, 0xEE, static_cast<std::size_t>(total));
                unsigned char* run = base + kGuard + start;
                fill_detail::FillFromRegisters(reinterpret_cast<T*>(run), n, value, pastCaches);
                for (std::int64_t i = 0; i < total; ++i) {
                    const std::int64_t at = i - (kGuard + start);
                    const unsigned char want = at >= 0 && at < n * kSize ? pixel[at % kSize] : 0xEE;
                    ASSERT_EQ(base[i], want) << "byte " << at << " of the run";
                }
            }
        }
    }
}
