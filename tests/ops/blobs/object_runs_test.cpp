#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ops/blobs/object_runs.h"

using namespace QZ_Korvcore_V3;

namespace {

// The runs of a row found pixel by pixel: a run starts at an object pixel after background (or
// the row's start) and ends before background (or the row's end).
template <class T>
std::vector<std::string> PlainRuns(const std::vector<T>& row) {
    std::vector<std::string> runs;
    const auto w = static_cast<std::int32_t>(row.size());
    for (std::int32_t x = 0; x < w; ++x) {
        if (row[x] == 0 || (x > 0 && row[x - 1] != 0)) continue;
        std::int32_t end = x;
        while (end + 1 < w && row[end + 1] != 0) ++end;
        runs.push_back(std::to_string(x) + "-" + std::to_string(end));
    }
    return runs;
}

template <class T>
std::vector<std::string> FoundRuns(const std::vector<T>& row) {
    // A marker run before, so the call is seen to append.
    std::vector<ObjectRun> runs{{-5, -5, 9}};
    AppendObjectRuns(row.data(), static_cast<std::int32_t>(row.size()), runs);
    std::vector<std::string> text;
    EXPECT_EQ(runs.front().label, 9);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].label, 0);
        text.push_back(std::to_string(runs[i].x0) + "-" + std::to_string(runs[i].x1));
    }
    return text;
}

template <class T>
class ObjectRunsTest : public ::testing::Test {};
using PixelTypes = ::testing::Types<unsigned char, signed char, std::int16_t, std::int32_t>;
TYPED_TEST_SUITE(ObjectRunsTest, PixelTypes);

}  // namespace

// Runs found and counted: widths around the 64-pixel blocks, patterns whose runs end on, before and after a block's
// edge, and values that are non-zero in one byte only (or negative) so a mask that read the
// wrong bytes would miss them.
TYPED_TEST(ObjectRunsTest, MatchThePixelRule) {
    using T = TypeParam;
    const std::vector<T> values = {T(1), static_cast<T>(-1), static_cast<T>(sizeof(T) > 1 ? 256 : 128)};
    std::mt19937 gen(5);
    for (const std::int32_t w : {1, 2, 31, 63, 64, 65, 100, 127, 128, 129, 200, 257}) {
        std::vector<std::vector<T>> rows;
        rows.emplace_back(w, T(0));
        rows.emplace_back(w, T(1));
        std::vector<T> alternate(w), longRuns(w);
        for (std::int32_t x = 0; x < w; ++x) {
            alternate[x] = static_cast<T>(x % 2 == 0 ? values[x % 3] : 0);
            longRuns[x] = static_cast<T>((x / 37) % 2 == 0 ? values[(x / 37) % 3] : 0);
        }
        rows.push_back(alternate);
        rows.push_back(longRuns);
        for (const double density : {0.1, 0.5, 0.9}) {
            std::bernoulli_distribution on(density);
            std::vector<T> random(w);
            for (T& v : random) v = on(gen) ? values[gen() % 3] : T(0);
            rows.push_back(random);
        }
        for (const auto& row : rows) {
            ASSERT_EQ(FoundRuns(row), PlainRuns(row)) << "width " << w;
            const auto plainCount = static_cast<std::int64_t>(PlainRuns(row).size());
            ASSERT_EQ(CountObjectRuns(row.data(), w), plainCount) << "width " << w;
        }
    }
}

namespace {

// The runs of equal non-zero values of a row found pixel by pixel, as "x0-x1:v".
template <class T>
std::vector<std::string> PlainValueRuns(const std::vector<T>& row) {
    std::vector<std::string> runs;
    const auto w = static_cast<std::int32_t>(row.size());
    for (std::int32_t x = 0; x < w; ++x) {
        if (row[x] == 0 || (x > 0 && row[x - 1] == row[x])) continue;
        std::int32_t end = x;
        while (end + 1 < w && row[end + 1] == row[x]) ++end;
        runs.push_back(std::to_string(x) + "-" + std::to_string(end) + ":" + std::to_string(row[x]));
    }
    return runs;
}

template <class T>
std::vector<std::string> FoundValueRuns(const std::vector<T>& row) {
    std::vector<std::string> runs;
    ForEachValueRun(row.data(), static_cast<std::int32_t>(row.size()), [&](std::int32_t x0, std::int32_t x1, T v) {
        runs.push_back(std::to_string(x0) + "-" + std::to_string(x1) + ":" + std::to_string(v));
    });
    return runs;
}

}  // namespace

// Runs of labels that change without background between them, in values that differ only in
// their high byte (or sign), ending on, before and after the 64-pixel blocks and the row's end.
TYPED_TEST(ObjectRunsTest, ValueRunsMatchThePixelRule) {
    using T = TypeParam;
    const std::vector<T> values = {T(1), T(2), static_cast<T>(-1), static_cast<T>(sizeof(T) > 1 ? 257 : 129)};
    std::mt19937 gen(9);
    for (const std::int32_t w : {1, 2, 31, 63, 64, 65, 66, 100, 127, 128, 129, 130, 200, 257}) {
        std::vector<std::vector<T>> rows;
        rows.emplace_back(w, T(0));
        rows.emplace_back(w, T(3));
        std::vector<T> steps(w), alternate(w);
        for (std::int32_t x = 0; x < w; ++x) {
            steps[x] = values[(x / 5) % 4];  // touching runs of different labels
            alternate[x] = static_cast<T>(x % 2 == 0 ? values[x % 4] : 0);
        }
        rows.push_back(steps);
        rows.push_back(alternate);
        for (const double density : {0.2, 0.6, 0.95}) {
            std::bernoulli_distribution on(density), same(0.7);
            std::vector<T> random(w);
            for (std::int32_t x = 0; x < w; ++x)
                random[x] = !on(gen) ? T(0) : x > 0 && random[x - 1] != 0 && same(gen) ? random[x - 1] : values[gen() % 4];
            rows.push_back(random);
        }
        for (const auto& row : rows) ASSERT_EQ(FoundValueRuns(row), PlainValueRuns(row)) << "width " << w;
    }
}

// A row is copied over the row below only when the two have the same object pixels: rows that
// differ in one pixel's object-ness (in the first block, a later one or the part after the last
// whole block) are refused, with the object pixels of the row below as they were; values that
// are non-zero in one byte only count as object pixels.
TYPED_TEST(ObjectRunsTest, CopyIfSameObjectsComparesObjectPixels) {
    using T = TypeParam;
    const T high = static_cast<T>(sizeof(T) > 1 ? 256 : 128);
    for (const std::int32_t w : {1, 63, 64, 65, 130, 200}) {
        std::vector<T> from(w), below(w);
        for (std::int32_t x = 0; x < w; ++x) {
            from[x] = static_cast<T>(x % 3 == 0 ? 0 : x % 3 == 1 ? high : static_cast<T>(-1));
            below[x] = static_cast<T>(from[x] == 0 ? 0 : 7);  // the same objects, other values
        }
        std::vector<T> to = below;
        ASSERT_TRUE(CopyIfSameObjects(from.data(), to.data(), w)) << "width " << w;
        ASSERT_EQ(to, from) << "width " << w;
        for (const std::int32_t flip : {0, 1, 64, 129, w - 1}) {
            if (flip >= w) continue;
            to = below;
            to[flip] = static_cast<T>(to[flip] == 0 ? 5 : 0);
            const std::vector<T> before = to;
            ASSERT_FALSE(CopyIfSameObjects(from.data(), to.data(), w)) << "width " << w << " at " << flip;
            for (std::int32_t x = 0; x < w; ++x)
                ASSERT_EQ(to[x] != 0, before[x] != 0) << "width " << w << " at " << flip << ", x " << x;
        }
    }
}
