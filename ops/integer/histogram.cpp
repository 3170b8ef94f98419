/*
 * Stores one double per grey value and derives running sums, weighted forms and statistics from
 * those bins. The statistics trust the bins to be plain counts; only the iso-data threshold looks
 * at the type, so a conversion must come after them. Conversions replace the bins for good and
 * compound. Median and threshold build temporary running sums and leave the histogram unchanged.
 */
#include "ops/integer/histogram.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/error.h"
#include "base/numeric_cast.h"

namespace QZ_Korvcore_V3 {

namespace {
// The value of the bin at `index`.
double ValueAt(std::int32_t min, std::size_t index) {
    // Added in 64 bits, since a range wider than 2^31 has indexes that no 32-bit integer holds.
    return static_cast<double>(std::int64_t{min} + static_cast<std::int64_t>(index));
}

// Prefix sums of bin(v) (counts) or of v x bin(v) (products).
std::vector<double> Cumulative(const Histogram& h, bool weighted) {
    std::vector<double> out(h.bins.size());
    double run = 0.0;
    for (std::size_t i = 0; i < h.bins.size(); ++i) {
        run += weighted ? ValueAt(h.min, i) * h.bins[i] : h.bins[i];
        out[i] = run;
    }
    return out;
}
}  // namespace

Histogram::Histogram(std::int32_t min, std::int32_t max, HistogramType type) : type(type), min(min), max(max) {
    if (max < min) {
        RaiseOrDefer("Histogram", "max < min");
        this->max = min;
    }
    // The 64-bit subtraction keeps a full 32-bit range from overflowing; -1 to 2 gives 4 bins.
    bins.assign(static_cast<std::size_t>(std::int64_t{this->max} - min + 1), 0.0);
}

bool Histogram::operator!=(const Histogram& other) const {
    // Equal ranges mean equally many bins, which keeps the loop's index valid for the other
    // histogram.
    if (min != other.min || max != other.max) return true;
    for (std::size_t i = 0; i < bins.size(); ++i)
        if (bins[i] != other.bins[i]) return true;
    return false;
}

void Histogram::ToPartialSum() {
    bins = Cumulative(*this, false);
    type = HistogramPartialSum;
}

// Weights each bin on its own: counts 2, 1 from min 3 become 6, 4, where ToIOD gives 6, 10.
void Histogram::ToOpticalDensity() {
    for (std::size_t i = 0; i < bins.size(); ++i) bins[i] *= ValueAt(min, i);
    type = HistogramOpticalDensity;
}

void Histogram::ToIOD() {
    bins = Cumulative(*this, true);
    type = HistogramIOD;
}

double Histogram::NrElms() const {
    double total = 0.0;
    for (double b : bins) total += b;
    return total;
}

double Histogram::Sum() const {
    double total = 0.0;
    for (std::size_t i = 0; i < bins.size(); ++i) total += ValueAt(min, i) * bins[i];
    return total;
}

double Histogram::Mean() const { return Sum() / NrElms(); }

// The first value whose running count reaches half the total. Counts 1, 1, 2 from 0 run 1, 2, 4,
// half is 2, so the result is 1; with all bins empty it is min.
std::int32_t Histogram::Median() const {
    const std::vector<double> cumulative = Cumulative(*this, false);
    const double half = 0.5 * cumulative.back();
    std::size_t i = 0;
    while (i + 1 < cumulative.size() && half > cumulative[i]) ++i;
    return static_cast<std::int32_t>(std::int64_t{min} + static_cast<std::int64_t>(i));
}

std::int32_t Histogram::Modal() const {
    double best = 0.0;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        if (bins[i] > best) {
            best = bins[i];
            bestIndex = i;
        }
    }
    return static_cast<std::int32_t>(std::int64_t{min} + static_cast<std::int64_t>(bestIndex));
}

double Histogram::StdDev() const {
    if (bins.size() < 2) return 0.0;
    const double nrElms = NrElms();
    const double mean = Sum() / nrElms;
    double squares = 0.0;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const double d = ValueAt(min, i) - mean;
        // The absolute value keeps a negative bin from pulling the sum of squares below zero.
        squares += std::fabs(bins[i]) * (d * d);
    }
    return std::sqrt(squares / (nrElms - 1.0));
}

std::int32_t Histogram::IsoData() const {
    if (type != HistogramFrequency)
        RaiseOrDefer("Histogram::IsoData", "can only calculate IsoData from histogram with HistogramFrequency");
    // With a single empty bin the search below would step to min - 1.
    if (min == max) return min;

    const std::vector<double> counts = Cumulative(*this, false);
    const std::vector<double> products = Cumulative(*this, true);
    const double n = counts.back(), total = products.back();
    const std::int64_t first = min, last = max;
    auto bin = [&](std::int64_t v) { return bins[static_cast<std::size_t>(v - first)]; };
    auto at = [&](const std::vector<double>& table, std::int64_t v) {
        return table[static_cast<std::size_t>(v - first)];
    };

    // Starts mid-range: 0 to 255 gives 128.25, so 128. An empty start bin moves to the nearer
    // filled one, the upper on a tie.
    std::int64_t t = first + TruncToInt64((static_cast<double>(last - first + 1) + 0.5) * 0.5);
    if (bin(t) == 0.0) {
        std::int64_t lo = t - 1, hi = t + 1;
        while (lo > first && bin(lo) == 0.0) --lo;
        while (hi < last && bin(hi) == 0.0) ++hi;
        // Only a histogram whose last bin is empty lets hi run past the range.
        t = (t - lo < hi - t || hi > last) ? lo : hi;
    }

    // Each step must be shorter than the one before, which guarantees an end. With 4 counts at 0
    // and 4 at 9, t starts at 5, moves to 9, then 6, then 4, where the step is 0 and 4 is
    // returned.
    std::int64_t prev = last - first - 1;
    for (;;) {
        const double below = at(counts, t);
        // A histogram with empty first bins can leave nothing at or below t: keep t there.
        const std::int64_t low = below != 0.0 ? TruncToInt32(at(products, t) / below) : t;
        // With nothing above t the divisor would be 0, so t stands in for the upper mean.
        const std::int64_t high = n != below ? TruncToInt32((total - at(products, t)) / (n - below)) : t;
        std::int64_t next = TruncToInt64((static_cast<double>(low + high) + 0.5) * 0.5);
        // Bins that are negative or NaN can push the means off the range; stay on it.
        next = next < first ? first : (next > last ? last : next);
        const std::int64_t d = std::llabs(t - next);
        if (d >= prev) return static_cast<std::int32_t>(t);
        t = next;
        prev = d;
    }
}

}  // namespace QZ_Korvcore_V3
