/*
 * Checks the Histogram type on its own, without an image: construction, comparison, conversion
 * between forms, statistics and the reading of its type from text. FromCounts turns a short table
 * of values and counts into a frequency histogram, which a test then converts in place or queries.
 * The conversions overwrite the bins and record the new type. The mean and the element count read
 * whatever the bins hold, while IsoData insists on the frequency form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "ops/integer/histogram.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
namespace {
// A frequency histogram over the lowest to the highest value given, with these counts.
Histogram FromCounts(const std::map<int, double>& counts) {
    // The map is sorted, so its first and last keys are the range; it must hold at least one
    // entry. Keys with a count of 0 still stretch the range, and values between keys keep the 0
    // the constructor gave them.
    Histogram h(counts.begin()->first, counts.rbegin()->first, HistogramFrequency);
    for (auto [v, c] : counts) h.bins[static_cast<std::size_t>(v - h.min)] = c;
    return h;
}

}  // namespace

TEST(Histogram, ConstructionAndComparison) {
    Histogram h(-2, 3, HistogramPartialSum);
    EXPECT_EQ(h.bins, std::vector<double>(6, 0.0));
    Histogram other = h;
    other.type = HistogramIOD;
    // Two histograms with equal range and bins count as equal even when their types differ.
    EXPECT_FALSE(h != other);
    other.bins[5] = 1.0;
    EXPECT_TRUE(h != other);
    EXPECT_TRUE(h != Histogram(-2, 4, HistogramPartialSum));
    EXPECT_TRUE(h != Histogram(-1, 3, HistogramPartialSum));
    Histogram withNaN = h;
    withNaN.bins[0] = std::numeric_limits<double>::quiet_NaN();
    // NaN equals nothing, so a histogram holding one differs even from itself.
    EXPECT_TRUE(withNaN != withNaN);
    EXPECT_EQ(korv_test::ErrorOf<std::exception>([] { Histogram(3, 2, HistogramFrequency); }), "[Histogram] max < min");
}

TEST(Histogram, Conversions) {
    const Histogram counts = FromCounts({{-1, 1}, {0, 2}, {1, 0}, {2, 1}});
    Histogram h = counts;
    h.ToPartialSum();
    EXPECT_EQ(h.bins, (std::vector<double>{1, 3, 3, 4}));
    EXPECT_EQ(h.type, HistogramPartialSum);
    // Conversions work in place, so each form starts again from the untouched counts.
    h = counts;
    h.ToOpticalDensity();
    // Count times value, with the sign of the value kept: 1 * -1, 2 * 0, 0 * 1, 1 * 2.
    EXPECT_EQ(h.bins, (std::vector<double>{-1, 0, 0, 2}));
    EXPECT_EQ(h.type, HistogramOpticalDensity);
    h = counts;
    h.ToIOD();
    EXPECT_EQ(h.bins, (std::vector<double>{-1, -1, -1, 1}));
    EXPECT_EQ(h.type, HistogramIOD);
    // Conversions compound: they ignore the current form.
    h.ToPartialSum();
    // Sums the IOD bins once more: -1, -1 - 1 = -2, -2 - 1 = -3, -3 + 1 = -2.
    EXPECT_EQ(h.bins, (std::vector<double>{-1, -2, -3, -2}));
}

TEST(Histogram, Statistics) {
    const Histogram h = FromCounts({{-1, 1}, {0, 2}, {1, 0}, {2, 1}});
    EXPECT_EQ(h.NrElms(), 4.0);
    EXPECT_EQ(h.Sum(), 1.0);
    EXPECT_EQ(h.Mean(), 0.25);
    // The running count goes 1, 3, 3, 4 and passes half of the 4 elements at value 0.
    EXPECT_EQ(h.Median(), 0);
    EXPECT_EQ(h.Modal(), 0);
    const double squares = 1 * 1.25 * 1.25 + 2 * 0.25 * 0.25 + 1 * 1.75 * 1.75;
    // The squares are divided by the number of elements less one, 4 - 1 = 3.
    EXPECT_EQ(h.StdDev(), std::sqrt(squares / 3.0));

    const Histogram pair = FromCounts({{10, 2}, {11, 2}});
    // Half of the elements is reached exactly at 10, and the lower value is the median. The tie
    // for the most frequent value also goes to the lower one.
    EXPECT_EQ(pair.Median(), 10);
    EXPECT_EQ(pair.Modal(), 10);

    // The statistics read the bins whatever the form.
    Histogram partial = FromCounts({{0, 1}, {1, 1}});
    partial.ToPartialSum();
    EXPECT_EQ(partial.NrElms(), 3.0);
    EXPECT_EQ(partial.Mean(), 2.0 / 3.0);

    // Only absolute bins weigh in the deviation.
    Histogram negative = FromCounts({{0, -1}, {1, 3}});
    // The element count keeps the sign, -1 + 3 = 2, so the mean is 3 / 2 and the divisor 2 - 1 =
    // 1. Only the weight of the squares turns -1 into 1.
    const double mean = 3.0 / 2.0;
    EXPECT_EQ(negative.StdDev(), std::sqrt((1 * mean * mean + 3 * (1 - mean) * (1 - mean)) / 1.0));
}

TEST(Histogram, OneBinHistograms) {
    const Histogram constant = FromCounts({{7, 12}});
    EXPECT_EQ(constant.StdDev(), 0.0);
    EXPECT_EQ(constant.IsoData(), 7);
    EXPECT_EQ(constant.Median(), 7);
    EXPECT_EQ(constant.Modal(), 7);

    const Histogram empty(9, 9, HistogramFrequency);
    EXPECT_EQ(empty.NrElms(), 0.0);
    EXPECT_EQ(empty.Sum(), 0.0);
    // No elements means 0 / 0 for the mean. The other statistics must still give a usable answer:
    // the only value, 9, or a deviation of 0.
    EXPECT_TRUE(std::isnan(empty.Mean()));
    EXPECT_EQ(empty.Median(), 9);
    EXPECT_EQ(empty.Modal(), 9);
    EXPECT_EQ(empty.IsoData(), 9);
    EXPECT_EQ(empty.StdDev(), 0.0);
}

TEST(Histogram, IsoData) {
    // With one value on each side the result is the midpoint whatever the counts: (10 + 200) / 2 =
    // 105. The next two cases show halves going up, 1.5 to 2 and 0.5 to 1.
    EXPECT_EQ(FromCounts({{10, 100}, {200, 50}}).IsoData(), 105);
    EXPECT_EQ(FromCounts({{0, 1}, {3, 1}}).IsoData(), 2);
    EXPECT_EQ(FromCounts({{0, 5}, {1, 5}}).IsoData(), 1);
    EXPECT_EQ(FromCounts({{-10, 4}, {-9, 1}, {-2, 1}, {-1, 4}}).IsoData(), -4);
    Histogram partial = FromCounts({{0, 1}, {1, 1}});
    partial.ToPartialSum();
    // Bins alone do not reveal their form, so the refusal rests on the type ToPartialSum recorded.
    EXPECT_EQ(korv_test::ErrorOf<std::exception>([&] { partial.IsoData(); }),
              "[Histogram::IsoData] can only calculate IsoData from histogram with HistogramFrequency");
}

// Empty end bins can leave one side of a cut without elements, and a negative bin can make a total
// negative, so a class mean may have no sensible divisor. No particular threshold is expected,
// only one within min .. max.
TEST(Histogram, IsoDataStaysOnTheRangeForUnusualHistograms) {
    // Empty first or last bins, as no calculation makes them.
    for (const auto& counts : {std::map<int, double>{{0, 0}, {1, 0}, {2, 3}, {3, 0}},
                               std::map<int, double>{{0, 0}, {1, 0}}, std::map<int, double>{{0, 2}, {1, 0}},
                               std::map<int, double>{{0, -4}, {5, 1}}}) {
        const Histogram h = FromCounts(counts);
        const int t = h.IsoData();
        EXPECT_GE(t, h.min);
        EXPECT_LE(t, h.max);
    }
}

TEST(HistogramType, ReadsItsWords) {
    std::istringstream words("HistogramIOD HistogramPartialSum");
    HistogramType a{}, b{};
    words >> a >> b;
    EXPECT_EQ(a, HistogramIOD);
    EXPECT_EQ(b, HistogramPartialSum);
    std::istringstream bad("histogramiod");
    // Case matters. The error is thrown and the stream is marked bad as well, so a caller can
    // notice it either way.
    EXPECT_EQ(korv_test::ErrorOf<std::exception>([&] { bad >> a; }), "[StrToEnum] illegal value for parameter, value = histogramiod");
    EXPECT_TRUE(bad.bad());
    std::istringstream none("");
    EXPECT_EQ(korv_test::ErrorOf<std::exception>([&] { none >> a; }), "[StrToEnum] empty string not allowed as value for parameter");
}
