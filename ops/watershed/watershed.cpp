#include "ops/watershed/watershed.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "ops/blobs/label_blobs.h"

namespace QZ_Korvcore_V3 {

XorShift96& WatershedRandom() {
    static XorShift96 generator;
    return generator;
}

namespace {

constexpr const char* kWatershed = "Watershed";

// The interior pixels of the flooding range ordered by level, each level's pixels in row order:
// what one growable bucket per level holds, kept in one array. `runs` lists the levels present,
// lowest first, with their part of `order`.
struct LevelRun {
    std::int64_t level;
    std::int64_t begin, end;
};

template <class T>
void SortIntoLevels(const IntImage<T>& src, std::int64_t lo, std::int64_t hi, std::vector<std::int32_t>& order,
                    std::vector<LevelRun>& runs) {
    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    const T* pixels = src.GetFirstPixelPtr();
    auto forInterior = [&](auto&& visit) {
        for (std::int32_t y = 1; y < height - 1; ++y)
            for (std::int32_t x = 1; x < width - 1; ++x) {
                const std::int32_t p = y * width + x;
                const std::int64_t v = pixels[p];
                if (v >= lo && v <= hi) visit(p, v);
            }
    };
    // Counting by level when the range is no wider than the image; otherwise sorting pairs, so
    // memory follows the pixels and not the levels. Both keep row order within a level.
    const std::int64_t range = hi - lo + 1;
    if (range <= std::max<std::int64_t>(src.NrPixels(), 65536)) {
        std::vector<std::int64_t> start(static_cast<std::size_t>(range) + 1, 0);
        forInterior([&](std::int32_t, std::int64_t v) { ++start[v - lo + 1]; });
        for (std::int64_t l = 0; l < range; ++l) {
            if (start[l + 1] != 0) runs.push_back({lo + l, start[l], start[l] + start[l + 1]});
            start[l + 1] += start[l];
        }
        order.resize(static_cast<std::size_t>(start[range]));
        forInterior([&](std::int32_t p, std::int64_t v) { order[start[v - lo]++] = p; });
        return;
    }
    std::vector<std::pair<std::int64_t, std::int32_t>> pairs;
    forInterior([&](std::int32_t p, std::int64_t v) { pairs.emplace_back(v, p); });
    std::sort(pairs.begin(), pairs.end());
    order.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i == 0 || pairs[i].first != pairs[i - 1].first)
            runs.push_back({pairs[i].first, static_cast<std::int64_t>(i), static_cast<std::int64_t>(i)});
        ++runs.back().end;
        order.push_back(pairs[i].second);
    }
}

// Every second entry of each level in from..to swapped with a drawn one, levels upward.
void ShuffleLevels(std::vector<std::int32_t>& order, const std::vector<LevelRun>& runs, std::int64_t from,
                   std::int64_t to) {
    XorShift96& random = WatershedRandom();
    for (const LevelRun& run : runs) {
        if (run.level < from || run.level > to) continue;
        const auto count = static_cast<std::uint32_t>(run.end - run.begin);
        std::int32_t* bucket = order.data() + run.begin;
        for (std::uint32_t i = 0; i < count; i += 2) std::swap(bucket[i], bucket[random.Next() % count]);
    }
}

// The pixel lists of the labels, linked through the pixels so one list moves onto the end of
// another at once.
class LabelLists {
public:
    LabelLists(std::int64_t pixels, std::int64_t labels) : next_(static_cast<std::size_t>(pixels), -1),
                                                            lists_(static_cast<std::size_t>(labels)) {}
    std::int64_t Size(std::int64_t label) const { return lists_[label].size; }
    void AddLabel(std::int32_t pixel) {
        lists_.push_back({pixel, pixel, 1});
    }
    void Append(std::int64_t label, std::int32_t pixel) {
        List& list = lists_[label];
        if (list.size == 0) list.head = pixel;
        else next_[list.tail] = pixel;
        list.tail = pixel;
        next_[pixel] = -1;
        ++list.size;
    }
    template <class Visit>
    void ForEach(std::int64_t label, Visit&& visit) const {
        const List& list = lists_[label];
        std::int32_t p = list.head;
        for (std::int64_t i = 0; i < list.size; ++i, p = next_[p]) visit(p);
    }
    // from's pixels go onto the end of to's list; from's list is empty afterwards.
    void MoveOnto(std::int64_t from, std::int64_t to) {
        List &source = lists_[from], &target = lists_[to];
        if (source.size == 0) return;
        if (target.size == 0) target.head = source.head;
        else next_[target.tail] = source.head;
        target.tail = source.tail;
        target.size += source.size;
        source = List{};
    }

private:
    struct List {
        std::int32_t head = -1, tail = -1;
        std::int64_t size = 0;
    };
    std::vector<std::int32_t> next_;
    std::vector<List> lists_;
};

template <class T>
class Flood {
public:
    Flood(IntImage<T>& dest, int minArea, std::int64_t counter)
        : width_(dest.GetWidth()), labels_(dest.GetFirstPixelPtr()), minArea_(minArea), counter_(counter),
          lists_(minArea > 0 ? dest.NrPixels() : 0, minArea > 0 ? counter : 0) {}

    // minArea 0: p joins the one basin it touches, else becomes -1.
    void Join(std::int32_t p) {
        T around[8];
        Around(p, around);
        const auto [highest, lowest] = Extremes(around);
        labels_[p] = highest == lowest ? highest : T(-1);
    }

    // minArea > 0.
    void Decide(std::int32_t p) {
        T around[8];
        Around(p, around);
        const auto [highest, lowest] = Extremes(around);
        if (highest <= 0) return DecideByArea(p, nullptr, 0);
        if (highest == lowest) return DecideByArea(p, &highest, 1);
        T found[8];
        int count = 0;
        for (const T label : around) {
            if (label <= 0 || std::find(found, found + count, label) != found + count) continue;
            found[count++] = label;
        }
        DecideByArea(p, found, count);
    }

private:
    // The labels of p's neighbours: top, left, right, bottom, then the corners, the order in
    // which the labels of basins are found.
    void Around(std::int32_t p, T (&around)[8]) const {
        const T* up = labels_ + p - width_;
        const T* row = labels_ + p;
        const T* down = labels_ + p + width_;
        around[0] = up[0], around[1] = row[-1], around[2] = row[1], around[3] = down[0];
        around[4] = up[-1], around[5] = up[1], around[6] = down[-1], around[7] = down[1];
    }

    // The largest and the smallest positive label among them: equal when one basin touches the
    // pixel, highest 0 when none does. Without branches: which neighbours are labelled follows no
    // pattern a predictor could learn.
    static std::pair<T, T> Extremes(const T (&around)[8]) {
        T highest = 0, lowest = std::numeric_limits<T>::max();
        for (const T label : around) {
            highest = std::max(highest, label);
            lowest = label > 0 ? std::min(lowest, label) : lowest;
        }
        return {highest, lowest};
    }

    bool Large(T label) const { return lists_.Size(label) > minArea_; }

    void DecideByArea(std::int32_t p, const T* found, int count) {
        if (count == 0) {
            if (counter_ == std::numeric_limits<T>::max())
                throw Error(kWatershed, "too many candidate labels, advice: use Int32Image");
            labels_[p] = static_cast<T>(counter_++);
            lists_.AddLabel(p);
            return;
        }
        int large = 0;
        T largeLabel = 0;
        for (int i = 0; i < count; ++i)
            if (Large(found[i])) {
                ++large;
                largeLabel = found[i];
            }
        if (large >= 2) {
            labels_[p] = T(-1);
            return;
        }
        if (large == 1) {
            for (int i = 0; i < count; ++i)
                if (found[i] != largeLabel) lists_.ForEach(found[i], [&](std::int32_t q) { labels_[q] = largeLabel; });
            labels_[p] = largeLabel;
            return;
        }
        const T target = found[0];
        for (int i = 1; i < count; ++i) {
            lists_.ForEach(found[i], [&](std::int32_t q) { labels_[q] = target; });
            lists_.MoveOnto(found[i], target);
        }
        labels_[p] = target;
        lists_.Append(target, p);
    }

    std::int32_t width_;
    T* labels_;
    std::int64_t minArea_;
    std::int64_t counter_;
    LabelLists lists_;
};

}  // namespace

template <class T>
void Watershed(const IntImage<T>& src, IntImage<T>& dest, T first, T last, T coreLimit, int minArea) {
    if (!src.IsInitialised()) return RaiseOrDefer(kWatershed, "src is not initialised");
    if (&src == &dest || src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kWatershed, "src and dest are the same image");
    if (minArea < 0) return RaiseOrDefer(kWatershed, "minArea must >= 0");
    if (first < 0 || last < 0) return RaiseOrDefer(kWatershed, "first and last must be >= 0");
    if (coreLimit < std::min(first, last) || coreLimit > std::max(first, last))
        return RaiseOrDefer(kWatershed, "coreLimit must be in range first .. last");

    dest.Resize(HeightWidth(src.GetHeight(), src.GetWidth()));
    const bool freeFlooding = minArea > 0 && coreLimit == first;
    const bool upward = coreLimit <= last;
    const std::int64_t floodLo = std::min(coreLimit, last), floodHi = std::max(coreLimit, last);

    std::vector<std::int32_t> order;
    std::vector<LevelRun> runs;
    SortIntoLevels(src, floodLo, floodHi, order, runs);
    const std::int64_t half = (floodHi - floodLo) / 2;
    if (upward) ShuffleLevels(order, runs, std::int64_t{last} - half, last);
    else ShuffleLevels(order, runs, last, std::int64_t{last} + half);

    const std::int64_t n = src.NrPixels();
    T* labels = dest.GetFirstPixelPtr();
    std::int64_t counter = 1;
    if (freeFlooding) {
        std::fill(labels, labels + n, T(0));
    } else {
        const T* levels = src.GetFirstPixelPtr();
        const T coreLo = std::min(first, coreLimit), coreHi = std::max(first, coreLimit);
        for (std::int64_t i = 0; i < n; ++i) labels[i] = static_cast<T>(levels[i] >= coreLo && levels[i] <= coreHi);
        counter = std::int64_t{LabelBlobs(dest, Connected::EightConnected)} + 1;
    }

    Flood<T> flood(dest, minArea, counter);
    // The three rows around the pixel this far ahead in the flooding order are fetched while the
    // current one is decided: in the shuffled levels each pixel's neighbours lie anywhere in the
    // image, and waiting for them took most of the time. (Kept in the loop: moved into a member
    // of Flood, the prefetches were compiled away.)
    constexpr std::int64_t kAhead = 16;
    const std::int64_t width = src.GetWidth();
    auto floodLevels = [&](auto&& decide) {
        auto floodRun = [&](const LevelRun& run) {
            for (std::int64_t i = run.begin; i < run.end; ++i) {
                if (i + kAhead < run.end) {
                    const T* ahead = labels + order[i + kAhead];
                    __builtin_prefetch(ahead - width);
                    __builtin_prefetch(ahead, 1);
                    __builtin_prefetch(ahead + width);
                }
                decide(order[i]);
            }
        };
        if (upward) std::for_each(runs.begin(), runs.end(), floodRun);
        else std::for_each(runs.rbegin(), runs.rend(), floodRun);
    };
    if (minArea == 0) floodLevels([&](std::int32_t p) { flood.Join(p); });
    else floodLevels([&](std::int32_t p) { flood.Decide(p); });
}

template void Watershed(const IntImage<short>&, IntImage<short>&, short, short, short, int);
template void Watershed(const IntImage<int>&, IntImage<int>&, int, int, int, int);

}  // namespace QZ_Korvcore_V3
