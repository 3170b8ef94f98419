/*
 * Checks the turning of CPU lists into 64-bit masks, and the reading and setting of the affinity
 * mask. The affinity tests change the real mask of the running process, so they share a fixture
 * that notes the mask before each test and puts it back afterwards.
 */
#include "platform/affinity.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <sched.h>

#include <bit>
#include <vector>

#include "platform/cpu_list.h"

using namespace QZ_OS_Specific;

TEST(CpuList, Table) {
    struct Case { const char* list; std::uint64_t mask; };
    // Bit k stands for CPU k and CPUs past 63 are dropped, so 60-70 keeps only bits 60 to 63. A
    // malformed item counts for nothing but leaves the others intact: 2-x,4 gives 0x10, bit 4
    // alone.
    const Case cases[] = {
        {"0", 0x1},         {"0-3", 0xF},       {"0-3,6", 0x4F},   {"1,3,5\n", 0x2A},
        {"63", 1ULL << 63}, {"60-70", 0xFULL << 60}, {"64-127", 0}, {"0-127", ~0ULL},
        {"", 0},            {"x", 0},           {"2-x,4", 0x10},   {"99999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CpuListToMask(c.list), c.mask) << c.list;
}

namespace {
// Restores the affinity of the process after a test changed it.
class AffinityTest : public ::testing::Test {
protected:
    void TearDown() override { SetAffinityMask(saved); }
    std::uint64_t saved = GetAffinityMask();
};
}  // namespace

TEST_F(AffinityTest, CurrentMaskLiesWithinTheSystemMask) {
    EXPECT_NE(saved, 0u);
    EXPECT_EQ(saved & GetSystemAffinityMask(), saved);
}

TEST_F(AffinityTest, SetNarrowsEveryThreadAndReturnsThePrevious) {
    omp_set_num_threads(3);
    // Each thread writes only its own slot, so no lock is needed; a slot that no thread filled
    // stays 0 and fails the comparison.
    auto threadMasks = [] {
        std::vector<std::uint64_t> masks(3, 0);
#pragma omp parallel num_threads(3)
        masks[omp_get_thread_num()] = GetAffinityMask();
        return masks;
    };
    threadMasks();  // the worker threads exist from here on

    // Keeps the lowest set bit: for saved = 0xC, ~saved + 1 ends in 0x4 and the AND leaves 0x4.
    const std::uint64_t lowest = saved & (~saved + 1);
    EXPECT_EQ(SetAffinityMask(lowest), saved);
    EXPECT_EQ(GetAffinityMask(), lowest);
    EXPECT_EQ(threadMasks(), std::vector<std::uint64_t>(3, lowest));
    EXPECT_EQ(SetAffinityMask(saved), lowest);
    EXPECT_EQ(GetAffinityMask(), saved);
}

TEST_F(AffinityTest, MaskOutsideTheSystemMaskChangesNothing) {
    const std::uint64_t outside = ~GetSystemAffinityMask();
    if (outside == 0) GTEST_SKIP() << "all 64 CPUs are online";
    EXPECT_EQ(SetAffinityMask(outside), saved);
    EXPECT_EQ(GetAffinityMask(), saved);
    // Bits outside the system mask are dropped, the rest is applied.
    const std::uint64_t lowest = saved & (~saved + 1);
    EXPECT_EQ(SetAffinityMask(outside | lowest), saved);
    EXPECT_EQ(GetAffinityMask(), lowest);
}
