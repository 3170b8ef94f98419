// The row division without the divider against the division itself, bit for bit: quotients of
// every size, the Gaussian weight sums and other divisors, numerators at the edges of the range
// the corrections hold in, zeros of both signs, NaN and infinities, and rows that end in a part
// vector.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "ops/filters/exact_quotient.h"

using namespace QZ_Korvcore_V3;

namespace {

double GaussianSum(double sigma, int n) {
    const double d = (sigma + sigma) * sigma;
    double sum = 0;
    for (int k = 0; k < n; ++k) sum += std::exp(-(static_cast<double>((k - n / 2) * (k - n / 2)) / d));
    return sum;
}

std::vector<double> Numerators(unsigned seed, double divisor) {
    using Lim = std::numeric_limits<double>;
    std::vector<double> v = {0.0,       -0.0,          Lim::infinity(), -Lim::infinity(), Lim::quiet_NaN(),
                             Lim::max(), Lim::lowest(), Lim::min(),      Lim::denorm_min(), -Lim::denorm_min(),
                             0x1p-900,  -0x1p-900,     std::nextafter(0x1p-900, 0.0), 0x1p1000, -0x1p1000,
                             std::nextafter(0x1p1000, 2.0), 1.0, divisor, -divisor, 255 * divisor};
    std::mt19937_64 gen(seed);
    for (int i = 0; i < 200000; ++i) {
        // Full random mantissas: over the whole range, and in the range of weighted 8-bit sums.
        const std::uint64_t bits = gen();
        const double wide = std::bit_cast<double>(bits);
        const double narrow = std::ldexp(static_cast<double>(bits >> 11), -53) * 256.0 * divisor;
        v.push_back(wide);
        v.push_back(i % 2 ? narrow : -narrow);
    }
    return v;
}

TEST(ExactQuotient, EqualsTheDivisionBitForBit) {
    const double divisors[] = {1.0, 3.0, 7.0 / 3.0, GaussianSum(0.5, 3), GaussianSum(1.0, 5), GaussianSum(2.5, 15),
                               GaussianSum(1000, 5999), std::nextafter(2.0, 0.0), 0x1p30 + 1};
    for (double b : divisors) {
        const std::vector<double> x = Numerators(static_cast<unsigned>(b * 1000), b);
        // Rows of every length up to a few vectors, and one long row.
        for (std::size_t length : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{8}, std::size_t{9},
                                   std::size_t{17}, x.size()}) {
            std::vector<double> got(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(length));
            exact_quotient::DivideRow(got.data(), static_cast<std::int64_t>(length), b);
            for (std::size_t i = 0; i < length; ++i) {
                const double want = x[i] / b;
                ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want))
                    << x[i] << " / " << b << " at " << i << " of " << length;
            }
        }
    }
}

}  // namespace
