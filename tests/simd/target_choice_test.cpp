// The instruction set of the kernels: the best the processor has, capped by KORV_CPU, named
// on the first line the program writes to standard error, and the one the dispatch reaches.
#include <gtest/gtest.h>

#include <hwy/targets.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "simd/targets.h"
#include "tests/simd/target_probe.h"

using namespace QZ_Korvcore_V3;

namespace {

// What this program writes to standard error at start-up with KORV_CPU set to `cap` (unset
// when null); the program only lists its tests.
std::string StartUpLine(const char* cap) {
    std::string command = cap == nullptr ? "env -u KORV_CPU " : std::string("env KORV_CPU='") + cap + "' ";
    command += "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --gtest_list_tests 2>&1 >/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), p) != nullptr) out += buffer.data();
        pclose(p);
    }
    return out.substr(0, out.find('\n'));
}

// The levels, the lowest first.
constexpr std::array<const char*, 5> kLevels = {"scalar", "ssse3", "sse4", "avx2", "avx512"};

int LevelOf(const std::string& name) {
    if (name == "SCALAR") return 0;
    if (name == "SSSE3") return 1;
    if (name == "SSE4") return 2;
    if (name == "AVX2") return 3;
    if (name == "AVX3" || name == "AVX3_DL") return 4;
    return -1;
}

std::string TargetOf(const std::string& line) {
    const std::string prefix = "vector target: ";
    if (line.rfind(prefix, 0) != 0) return "";
    return line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size());
}

}  // namespace

TEST(TargetChoice, TheDispatchReachesTheChosenTarget) {
    const std::int64_t target = DispatchedTarget();
    EXPECT_EQ(target == HWY_EMU128 ? std::string("SCALAR") : std::string(hwy::TargetName(target)),
              simd::ChosenTargetName());
}

TEST(TargetChoice, EachLevelCapsTheBestTargetAndTheLineSaysSo) {
    const std::string best = TargetOf(StartUpLine(nullptr));
    ASSERT_GE(LevelOf(best), 0) << StartUpLine(nullptr);
    for (int level = 0; level < static_cast<int>(kLevels.size()); ++level) {
        const std::string line = StartUpLine(kLevels[level]);
        const std::string target = TargetOf(line);
        EXPECT_EQ(LevelOf(target), std::min(level, LevelOf(best))) << line;
        EXPECT_EQ(line, "vector target: " + target + " (KORV_CPU=" + kLevels[level] + ")");
    }
}

TEST(TargetChoice, AnUnknownLevelIsNamedAndTheBestRuns) {
    const std::string best = TargetOf(StartUpLine(nullptr));
    EXPECT_EQ(StartUpLine("AVX2"),
              "vector target: " + best + " (KORV_CPU=AVX2 is none of scalar, ssse3, sse4, avx2, avx512)");
    EXPECT_EQ(StartUpLine(""), "vector target: " + best);
}
