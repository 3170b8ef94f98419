#pragma once
// The grey-value histogram of an integer image: one double bin per value from min to max, in
// one of four forms, with its conversions and statistics.

#include <cstdint>
#include <vector>

#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

// What the bin of value v holds: the count of v, the count of values up to v, v times the count
// of v, or the sum of u times the count of u over all u up to v.
enum HistogramType : int { HistogramFrequency, HistogramPartialSum, HistogramOpticalDensity, HistogramIOD };

class Histogram {
public:
    HistogramType type;
    std::int32_t min;
    std::int32_t max;
    std::vector<double> bins;  // bin of value v at index v - min; max - min + 1 of them

    // All bins 0.0. A max below min is refused; the histogram then covers min alone.
    Histogram(std::int32_t min, std::int32_t max, HistogramType type);

    // Different range or any bin different (NaN differs from everything); type is not compared.
    bool operator!=(const Histogram& other) const;

    // In-place conversions; each applies to the bins as they are, whatever type says.
    void ToPartialSum();
    void ToOpticalDensity();
    void ToIOD();

    double NrElms() const;  // sum of the bins
    double Sum() const;     // sum of v x bin(v)
    double Mean() const;    // Sum / NrElms; NaN when the bins sum to 0
    std::int32_t Median() const;
    std::int32_t Modal() const;  // lowest v with the largest positive bin; min when none is positive
    double StdDev() const;
    // The iterative iso-data threshold; only for the HistogramFrequency form.
    std::int32_t IsoData() const;
};

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::HistogramType> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::HistogramType";
    static constexpr const char* list = "HistogramFrequency HistogramPartialSum HistogramOpticalDensity HistogramIOD";
};
