/*
 * Settles once per process which vector targets may run. An optional cap from the environment goes
 * to Highway first, then the remaining targets are queried and the best is named on standard
 * error. The cached mask and name serve both public functions.
 */
#include "simd/targets.h"

#include <hwy/targets.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QZ_Korvcore_V3::simd {

namespace {

// The levels KORV_CPU names, each with the targets above it.
struct Level {
    const char* word;
    std::int64_t above;
};
constexpr std::int64_t kAvx512 = HWY_AVX3 | HWY_AVX3_DL;
constexpr Level kLevels[] = {
    {"scalar", HWY_SSSE3 | HWY_SSE4 | HWY_AVX2 | kAvx512},
    {"ssse3", HWY_SSE4 | HWY_AVX2 | kAvx512},
    {"sse4", HWY_AVX2 | kAvx512},
    {"avx2", kAvx512},
    {"avx512", 0},
};

struct Choice {
    std::int64_t mask;
    const char* name;
};

Choice Choose() {
    const char* cap = std::getenv("KORV_CPU");
    const Level* level = nullptr;
    if (cap != nullptr && *cap != '\0') {
        for (const Level& l : kLevels) {
            if (std::strcmp(cap, l.word) == 0) level = &l;
        }
    }
    // Must precede SupportedTargets, whose result leaves out disabled targets: "avx2" removes AVX3
    // and AVX3_DL. An unknown word leaves level null, so nothing is capped.
    if (level != nullptr) hwy::DisableTargets(level->above);
    const std::int64_t supported = hwy::SupportedTargets();
    hwy::GetChosenTarget().Update(supported);
    const std::int64_t usable = supported & HWY_TARGETS;
    // Highway gives better targets lower bits, so the lowest set bit wins: 12 & -12 = 4.
    const std::int64_t best = usable & -usable;
    const char* name = best == HWY_SCALAR || best == HWY_EMU128 ? "SCALAR" : hwy::TargetName(best);
    if (cap == nullptr || *cap == '\0') std::fprintf(stderr, "vector target: %s\n", name);
    else if (level != nullptr) std::fprintf(stderr, "vector target: %s (KORV_CPU=%s)\n", name, cap);
    else std::fprintf(stderr, "vector target: %s (KORV_CPU=%s is none of scalar, ssse3, sse4, avx2, avx512)\n", name, cap);
    return {HWY_CHOSEN_TARGET_SHIFT(supported) | HWY_CHOSEN_TARGET_MASK_SCALAR, name};
}

// The local static is built on the first call, even one from another file's static initialiser,
// and concurrent first callers wait for it.
const Choice& Chosen() {
    static const Choice choice = Choose();
    return choice;
}

// Every program that holds a kernel makes the choice (and names it) before main.
[[maybe_unused]] const Choice& kAtStartUp = Chosen();

}  // namespace

std::int64_t ChosenTargetMask() { return Chosen().mask; }

const char* ChosenTargetName() { return Chosen().name; }

}  // namespace QZ_Korvcore_V3::simd
