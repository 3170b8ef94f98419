#pragma once
// The angle rule of non-maximum suppression for one direction value, the table of its
// interpolation weight and sector for every value of an 8- or 16-bit direction image, and the
// rule of one pixel. Included by the suppression's .cpp file only.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::suppression_detail {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kQuarterPi = 0.7853981633974483;
inline constexpr double kBelowHalfPi = 1.5707962267948965;
inline constexpr double kAboveHalfPi = 1.5707964267948966;
inline constexpr double kThreeQuarterPi = 2.356194490192345;

// The folded angle of a direction value (within 0 .. pi for an angle within -pi .. pi).
inline double FoldedAngle(double direction, double scale) {
    const double theta = direction / scale;
    return theta < 0 ? theta + kPi : theta;
}

// The sector (0 .. 4) of a folded angle; NaN falls in sector 4.
inline int SectorOf(double theta) {
    if (theta < kQuarterPi) return 0;
    if (theta < kBelowHalfPi) return 1;
    if (theta < kAboveHalfPi) return 2;
    return theta < kThreeQuarterPi ? 3 : 4;
}

// The interpolation weight of a sector (0, 1, 3 or 4) at the folded angle theta: the tangent's
// part of the way from the near neighbour to the diagonal one.
inline double SectorWeight(double theta, int sector) {
    switch (sector) {
        case 0: return std::tan(theta);
        case 1: return 1 / std::tan(theta);
        case 3: return std::abs(1 / std::tan(theta));
        default: return std::abs(std::tan(theta));
    }
}

template <class T>
inline constexpr bool kTabledDirections = std::is_integral_v<T> && sizeof(T) <= 2;

// The table's index of a direction value: its bits read unsigned.
template <class T>
std::size_t DirectionIndex(T direction) {
    return static_cast<std::size_t>(static_cast<std::make_unsigned_t<T>>(direction));
}

// A direction's code: its sector (bits 0 .. 2), and kTame where its weight lies within 0 .. 1 up
// to far less than a pixel's step: an interpolation of whole numbers below 2^16 with it then
// stays within less than 1 of its two ends (2^-30 of a difference below 2^17, and a few roundings
// of 2^-53). So a whole number above both ends stays above the interpolation, one below both
// stays below it, and only the rest need the interpolation itself. NaN is never tame.
inline constexpr std::uint8_t kSectorBits = 7, kTame = 8;
inline std::uint8_t DirectionCode(int sector, double weight) {
    const bool tame = weight >= 0.0 && weight <= 1.0 + 0x1p-30;
    return static_cast<std::uint8_t>(sector | (tame ? kTame : 0));
}

// The weight and code of every direction value of T at one scale, indexed by DirectionIndex.
// Codes has three bytes more than values: four bytes read from any index stay inside it.
// The codes also by buckets, where a usual scale (angles within -pi .. pi) allows: the values in
// increasing order cut into kBuckets runs of equal length, each holding at most one change of
// code. A value's code is then first[b], or next[b] from start[b] on, b its bucket (its key, the
// distance from T's lowest value, shifted right by bucketShift): three look-ups in registers
// instead of a gather from memory.
struct DirectionTable {
    static constexpr int kBuckets = 64;
    std::vector<double> weights;
    std::vector<std::uint8_t> codes;
    bool byBuckets = false;
    int bucketShift = 0;
    std::uint16_t first[kBuckets] = {}, next[kBuckets] = {}, start[kBuckets] = {};
};

// Fills the buckets of a table whose codes are set, if every bucket holds at most one change.
template <class T>
void FillBuckets(DirectionTable& table) {
    constexpr int kValues = 1 << (8 * sizeof(T));
    table.bucketShift = 8 * static_cast<int>(sizeof(T)) - 6;
    static_assert(kValues >> (8 * sizeof(T) - 6) == DirectionTable::kBuckets);
    auto codeAt = [&](int key) {
        return table.codes[DirectionIndex(static_cast<T>(key + std::numeric_limits<T>::lowest()))];
    };
    for (int key = 0; key < kValues; ++key) {
        const int b = key >> table.bucketShift;
        const std::uint8_t code = codeAt(key);
        if (key == b << table.bucketShift) {
            table.first[b] = table.next[b] = code;
            table.start[b] = static_cast<std::uint16_t>(key);
        } else if (code != codeAt(key - 1)) {
            if (table.next[b] != table.first[b]) return;  // a second change: no buckets
            table.next[b] = code;
            table.start[b] = static_cast<std::uint16_t>(key);
        }
    }
    table.byBuckets = true;
}

// The table of every direction value of T at `scale`; sector 2 gets weight 0 ((1 - 0) p0 + 0 p0
// is p0 exactly for whole numbers, so one interpolation serves all five sectors). A tangent per
// value is most of the suppression's time on an image of fewer pixels than values, so a table is
// built once per scale for the process, all values at once, and then only read: the rows can
// share it across threads. The tables of the last few scales are kept.
template <class T>
std::shared_ptr<const DirectionTable> DirectionWeights(double scale) {
    static_assert(kTabledDirections<T>);
    constexpr std::size_t kValues = std::size_t{1} << (8 * sizeof(T));
    constexpr std::size_t kKept = 4;
    using Table = std::shared_ptr<const DirectionTable>;
    static std::mutex lock;
    static std::vector<std::pair<std::uint64_t, Table>> kept;  // by the scale's bits, latest last
    const auto key = std::bit_cast<std::uint64_t>(scale);
    const std::lock_guard<std::mutex> hold(lock);
    for (std::size_t k = 0; k < kept.size(); ++k)
        if (kept[k].first == key) return kept[k].second;
    auto table = std::make_shared<DirectionTable>();
    table->weights.resize(kValues);
    table->codes.resize(kValues + 3);
    double* w = table->weights.data();
    std::uint8_t* codes = table->codes.data();
    ParallelRanges(UseParallel(OpCode::DGEdgeDirection, static_cast<std::int64_t>(kValues)),
                   static_cast<std::int64_t>(kValues), [w, codes, scale](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            const auto direction = static_cast<T>(static_cast<std::make_unsigned_t<T>>(i));
            const double theta = FoldedAngle(static_cast<double>(direction), scale);
            const int sector = SectorOf(theta);
            w[i] = sector == 2 ? 0.0 : SectorWeight(theta, sector);
            codes[i] = DirectionCode(sector, w[i]);
        }
    });
    FillBuckets<T>(*table);
    if (kept.size() == kKept) kept.erase(kept.begin());
    kept.emplace_back(key, table);
    return table;
}

// Whether the pixel at mid[0] is cleared: one of its two neighbours along the direction,
// interpolated between the two nearest of the eight, is larger. up and down point at the pixels
// above and below it; weights is the table of T's directions at scale (8- and 16-bit T).
template <class T>
bool SuppressedByNeighbours(const T* up, const T* mid, const T* down, T direction, double scale,
                            const double* weights) {
    const double theta = FoldedAngle(static_cast<double>(direction), scale);
    const double here = static_cast<double>(mid[0]);
    // The two neighbour pairs the sector interpolates between, as a (p0 toward p1) and b (q0
    // toward q1).
    const int sector = SectorOf(theta);
    double p0, p1, q0, q1;
    if (sector == 0) {
        p0 = mid[1], p1 = down[1], q0 = mid[-1], q1 = up[-1];
    } else if (sector == 1) {
        p0 = down[0], p1 = down[1], q0 = up[0], q1 = up[-1];
    } else if (sector == 2) {
        return down[0] > here || up[0] > here;
    } else if (sector == 3) {
        p0 = down[0], p1 = down[-1], q0 = up[0], q1 = up[1];
    } else {
        p0 = mid[-1], p1 = down[-1], q0 = mid[1], q1 = up[1];
    }
    double wt;
    if constexpr (kTabledDirections<T>) wt = weights[DirectionIndex(direction)];
    else wt = SectorWeight(theta, sector);
    const double a = (1 - wt) * p0 + wt * p1;
    const double b = (1 - wt) * q0 + wt * q1;
    return a > here || b > here;
}

}  // namespace QZ_Korvcore_V3::suppression_detail
