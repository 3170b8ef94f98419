#include "ops/barcode/barcode_profile.h"

#include <algorithm>
#include <cstdint>

#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
// The closed runs of one row from its first pixel equal to 1. A pixel that is neither 0 nor 1
// never lengthens a run: it closes the open one and starts the next.
// The first position from x on whose pixel differs from value, or width. Blocks of 16 pixels
// are compared whole first, which the compiler turns into vector compares.
template <class T>
std::int32_t SkipEqual(const T* row, std::int32_t x, std::int32_t width, T value) {
    constexpr std::int32_t kBlock = 16;
    while (x + kBlock <= width) {
        std::uint32_t differ = 0;
        for (std::int32_t k = 0; k < kBlock; ++k) differ |= static_cast<std::uint32_t>(row[x + k] != value) << k;
        if (differ != 0) return x + __builtin_ctz(differ);
        x += kBlock;
    }
    while (x < width && row[x] == value) ++x;
    return x;
}

template <class T>
void RowRuns(const T* row, std::int32_t width, std::vector<std::int64_t>& runs) {
    runs.clear();
    std::int32_t x = 0;
    while (x < width && row[x] != T(1)) ++x;
    if (x == width) return;
    T expected = T(1);
    // The current run starts at `start`; the pixel that closes it is the first of the next.
    std::int32_t start = x++;
    while (true) {
        x = SkipEqual(row, x, width, expected);
        if (x == width) return;  // the open run is left out
        runs.push_back(x - start);
        start = x++;
        expected = expected == T(1) ? T(0) : T(1);
    }
}
}  // namespace

std::size_t MostFrequentLength(std::vector<std::size_t> lengths) {
    std::erase(lengths, std::size_t{0});
    std::sort(lengths.begin(), lengths.end());
    std::size_t best = 0, bestCount = 0;
    for (std::size_t i = 0; i < lengths.size();) {
        std::size_t j = i;
        while (j < lengths.size() && lengths[j] == lengths[i]) ++j;
        if (j - i > bestCount) {
            best = lengths[i];
            bestCount = j - i;
        }
        i = j;
    }
    return best;
}

template <class T>
BarCodeRes BarCodeProfile(const IntImage<T>& image, int lineDistance, BarCodeProfileTab& profile) {
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    const T* pixels = image.GetFirstPixelPtr();
    // The runs of every line are kept while they fit a bounded buffer; lines beyond it are
    // scanned again once the element count is chosen.
    constexpr std::size_t kMaxKeptRuns = std::size_t{1} << 22;
    std::vector<std::size_t> lengths, firstRun;
    std::vector<std::int64_t> kept, runs;
    for (std::int64_t y = 0; y < height; y += lineDistance) {
        RowRuns(pixels + y * width, width, runs);
        lengths.push_back(runs.size());
        if (kept.size() + runs.size() <= kMaxKeptRuns) {
            firstRun.push_back(kept.size());
            kept.insert(kept.end(), runs.begin(), runs.end());
        } else {
            firstRun.push_back(SIZE_MAX);
        }
    }
    const std::size_t count = MostFrequentLength(lengths);
    if (count == 0) return BarCodeRes::InvalidNrOfBars;

    std::vector<std::int64_t> sums(count, 0);
    std::int64_t nrOfLines = 0;
    for (std::int64_t y = 0, line = 0; y < height; y += lineDistance, ++line) {
        const auto l = static_cast<std::size_t>(line);
        if (lengths[l] != count) continue;
        const std::int64_t* lineRuns = kept.data() + (firstRun[l] == SIZE_MAX ? 0 : firstRun[l]);
        if (firstRun[l] == SIZE_MAX) {
            RowRuns(pixels + y * width, width, runs);
            lineRuns = runs.data();
        }
        ++nrOfLines;
        for (std::size_t i = 0; i < count; ++i) sums[i] += lineRuns[i];
    }
    profile.assign(count, 0.0);
    for (std::size_t i = 0; i < count; ++i)
        profile[i] = static_cast<double>(static_cast<float>(sums[i]) / static_cast<float>(nrOfLines));
    return BarCodeRes::BarCodeIdentified;
}

#define KORV_INSTANTIATE(T) template BarCodeRes BarCodeProfile(const IntImage<T>&, int, BarCodeProfileTab&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
