/*
 * Finds circles in Hough accumulators, one per radius step, and reports each as a sub-pixel
 * centre, a radius and a hit count. The accumulators come either as a ready table or one step at a
 * time from CircleVotes, which needs a single accumulator. Both routes feed the same helpers:
 * BestStep follows the overall maximum for the single best circle, while AddCandidates and
 * Selected gather local peaks and thin them by distance. Steps are visited in ascending order, and
 * a step becomes a radius only at the end, as step * deltaR + minR.
 */
#include "ops/hough/best_circles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/hough/circles_by_step.h"
#include "ops/hough/hough_votes.h"
#include "ops/hough/peak_candidates.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kName = "HTBestCircle";

// A peak of one step's accumulator. The integer position serves the distance test, and the refined
// centre is what the caller receives.
struct HTCircleCandidate {
    XYCoord position;
    int step = 0;
    int hits = 0;
    Coord2D centre;  // the refined position in the candidate's own accumulator
};

// The comparisons are negated so that a NaN radius or step fails them too. Where RaiseOrDefer
// returns, the comma expression still yields false and the caller stops. An empty table passes
// here and is left to SizeMatches.
template <class T>
bool TableValid(const CircleAccumulatorTab<T>& tab, double minR, double maxR, double deltaR) {
    for (const NumImage<T>& acc : tab)
        if (!acc.IsInitialised()) return RaiseOrDefer(kName, "image in srcTab is not initialised"), false;
    if (!(minR >= 0)) return RaiseOrDefer(kName, "InvalidOperand minR"), false;
    if (!(minR <= maxR)) return RaiseOrDefer(kName, "InvalidOperand maxR"), false;
    if (!(deltaR > 0)) return RaiseOrDefer(kName, "InvalidOperand deltaR"), false;
    return true;
}

// Call only after TableValid, since NrRadii divides by deltaR. With minR 10, maxR 20 and deltaR 2
// the table needs ceil(10 / 2) = 5 entries, for the radii 10, 12, 14, 16 and 18; maxR itself gets
// none.
template <class T>
bool SizeMatches(const CircleAccumulatorTab<T>& tab, double minR, double maxR, double deltaR) {
    if (static_cast<std::int64_t>(tab.size()) == NrRadii(minR, maxR, deltaR)) return true;
    RaiseOrDefer(kName, "size srcTab not compatible with radius range");
    return false;
}

bool CountsValid(int nrCircles, int minDistance, int minHits) {
    if (nrCircles < 1) return RaiseOrDefer(kName, "InvalidOperand nrCircles"), false;
    if (minDistance < 1) return RaiseOrDefer(kName, "InvalidOperand minDistance"), false;
    if (minHits < 1) return RaiseOrDefer(kName, "InvalidOperand minHits"), false;
    return true;
}

// The peaks of step's accumulator that reach minHits, in storage order.
template <class T>
void AddCandidates(const NumImage<T>& acc, int step, int minHits, std::vector<HTCircleCandidate>& candidates) {
    // The centre is refined here, while acc still holds this step's votes: BestCirclesByStep
    // reuses one accumulator, so the neighbourhood is gone after the next step.
    for (const XYCoord& pos : hough_detail::PeakPositions(acc, EdgeZero, minHits))
        candidates.push_back({pos, step, CastToInt<int>(acc.PixelAt(pos.x, pos.y)), CentreOfGravity3x3(acc, pos)});
}

// Most hits first (equal hits: smaller step first), each far enough from those accepted before.
std::vector<HTCircleResult> Selected(std::vector<HTCircleCandidate>& candidates, double minR, double deltaR,
                                     int nrCircles, int minDistance) {
    // Being stable, the sort keeps peaks of equal hits and equal step in the order they were
    // added, so the result is repeatable.
    std::stable_sort(candidates.begin(), candidates.end(), [](const HTCircleCandidate& a, const HTCircleCandidate& b) {
        return a.hits != b.hits ? a.hits > b.hits : a.step < b.step;
    });
    std::vector<HTCircleCandidate> accepted;
    for (const HTCircleCandidate& c : candidates) {
        if (static_cast<int>(accepted.size()) >= nrCircles) break;
        // Steps are compared with each other too, so of several concentric peaks only the
        // strongest stays. A dropped candidate blocks nothing: with minDistance 5 and peaks of 90,
        // 80 and 70 hits at x = 10, 12 and 16 in one row, the second falls to the first (distance
        // 2), yet the third is kept (distance 6), although it is only 4 from the second.
        const bool farEnough = std::all_of(accepted.begin(), accepted.end(), [&](const HTCircleCandidate& a) {
            const double dx = c.position.x - a.position.x, dy = c.position.y - a.position.y;
            return std::sqrt(dx * dx + dy * dy) >= minDistance;
        });
        if (farEnough) accepted.push_back(c);
    }
    std::vector<HTCircleResult> results;
    results.reserve(accepted.size());
    for (const HTCircleCandidate& c : accepted) results.push_back({c.centre, c.step * deltaR + minR, c.hits});
    return results;
}

// The strongest circle's choice over the steps in order: each step's maximum and its first
// position, the overall maximum M and the first and last steps that reach it.
template <class T>
class BestStep {
public:
    // An entry of -1 marks a step without any value above 0.
    explicit BestStep(std::size_t steps) : firstOfMax_(steps, -1) {}

    // Call in ascending order of i, as first_ and last_ rely on it. The search starts from 0 with
    // a strict comparison, so negative values never count and the earliest of equal maxima keeps
    // its index.
    void Add(std::size_t i, const NumImage<T>& acc) {
        const T* p = acc.GetFirstPixelPtr();
        const std::int64_t count = acc.NrPixels();
        T best{};
        for (std::int64_t k = 0; k < count; ++k)
            if (p[k] > best) best = p[k], firstOfMax_[i] = k;
        if (firstOfMax_[i] < 0) return;
        // A new overall maximum restarts the range of steps; an equal one only extends its end.
        // Step maxima of 40, 50, 30, 50 leave first_ = 1 and last_ = 3.
        if (best > overall_) overall_ = best, first_ = last_ = i;
        else if (best == overall_) last_ = i;
    }
    bool Found() const { return overall_ > T{}; }
    // The middle step of those that reach M; a middle step without any vote has no maximum of its
    // own: the first step that reached M counts.
    std::size_t Step() const {
        // The middle step need not reach M itself: if steps 4 and 7 do, (4 + 7) / 2 gives step 5.
        // Position then uses that step's own maximum, while Hits still reports M.
        const std::size_t step = (first_ + last_) / 2;
        return firstOfMax_[step] < 0 ? first_ : step;
    }
    // Needs a step from Step() after Found() is true, so that the index is not -1. Pixels lie row
    // after row without a gap: index 1290 at width 640 is x = 10, y = 2.
    XYCoord Position(std::size_t step, std::int32_t width) const {
        const std::int64_t index = firstOfMax_[step];
        return {static_cast<std::int32_t>(index % width), static_cast<std::int32_t>(index / width)};
    }
    int Hits() const { return CastToInt<int>(overall_); }

private:
    std::vector<std::int64_t> firstOfMax_;
    T overall_{};
    std::size_t first_ = 0, last_ = 0;
};

template <class T>
HTCircleResult ResultAt(const NumImage<T>& acc, const XYCoord& position, int step, double minR, double deltaR,
                        int hits) {
    return {CentreOfGravity3x3(acc, position), step * deltaR + minR, hits};
}
}  // namespace

template <class T>
Coord2D CentreOfGravity3x3(const NumImage<T>& image, const XYCoord& position) {
    const std::int32_t x = position.x, y = position.y;
    const Coord2D unrefined{static_cast<double>(x), static_cast<double>(y)};
    // The sums below read one pixel to each side, which a border position does not have.
    if (x <= 0 || y <= 0 || x >= image.GetWidth() - 1 || y >= image.GetHeight() - 1) return unrefined;
    double sum = 0, left = 0, right = 0, above = 0, below = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const double v = static_cast<double>(image.PixelAt(x + dx, y + dy));
            sum += v;
            if (dx < 0) left += v;
            if (dx > 0) right += v;
            if (dy < 0) above += v;
            if (dy > 0) below += v;
        }
    // Only negative values of a signed type can cancel to 0; such a peak stays where it is.
    if (sum == 0) return unrefined;
    // If the left, middle and right columns sum to 10, 20 and 30, x moves by (30 - 10) / 60, a
    // third of a pixel. With no negative values the shift never exceeds one pixel either way.
    return {x + (right - left) / sum, y + (below - above) / sum};
}

template <class T>
HTCircleResult HTBestCircle(const CircleAccumulatorTab<T>& srcTab, double minR, double maxR, double deltaR) {
    if (!TableValid(srcTab, minR, maxR, deltaR) || !SizeMatches(srcTab, minR, maxR, deltaR)) return {};
    BestStep<T> best(srcTab.size());
    for (std::size_t i = 0; i < srcTab.size(); ++i) best.Add(i, srcTab[i]);
    // A centre of (-1, -1) tells an accumulator table without votes from a found circle; it is not
    // reported as an error.
    if (!best.Found()) return {{-1.0, -1.0}, 0.0, 0};
    const std::size_t step = best.Step();
    return ResultAt(srcTab[step], best.Position(step, srcTab[step].GetWidth()), static_cast<int>(step), minR, deltaR,
                    best.Hits());
}

template <class T>
std::vector<HTCircleResult> HTBestCircles(const CircleAccumulatorTab<T>& srcTab, double minR, double maxR,
                                          double deltaR, int nrCircles, int minDistance, int minHits) {
    if (!TableValid(srcTab, minR, maxR, deltaR)) return {};
    // The counts are checked before the table size, so with both wrong the count is the one
    // reported.
    if (!CountsValid(nrCircles, minDistance, minHits)) return {};
    if (!SizeMatches(srcTab, minR, maxR, deltaR)) return {};
    std::vector<HTCircleCandidate> candidates;
    for (std::size_t i = 0; i < srcTab.size(); ++i) AddCandidates(srcTab[i], static_cast<int>(i), minHits, candidates);
    return Selected(candidates, minR, deltaR, nrCircles, minDistance);
}

namespace hough_detail {

// minR and deltaR must be those the votes were prepared with, as the radii are worked out from
// them here.
template <class T>
std::vector<HTCircleResult> BestCirclesByStep(const CircleVotes<T>& votes, double minR, double deltaR, int nrCircles,
                                              int minDistance, int minHits) {
    // The accumulator is made first, as the transform makes its table before the search checks.
    NumImage<T> acc;
    if (!ClearedAccumulator(acc, votes.Size())) return {};
    if (!CountsValid(nrCircles, minDistance, minHits)) return {};
    std::vector<HTCircleCandidate> candidates;
    for (int i = 0; i < votes.Steps(); ++i) {
        votes.VoteStep(i, acc);
        AddCandidates(acc, i, minHits, candidates);
    }
    return Selected(candidates, minR, deltaR, nrCircles, minDistance);
}

// Only each step's maximum and its position are kept while voting, not the accumulators, so the
// chosen step has to be voted a second time at the end.
template <class T>
HTCircleResult BestCircleByStep(const CircleVotes<T>& votes, double minR, double deltaR) {
    NumImage<T> acc;
    if (!ClearedAccumulator(acc, votes.Size())) return {};
    BestStep<T> best(static_cast<std::size_t>(votes.Steps()));
    for (int i = 0; i < votes.Steps(); ++i) {
        votes.VoteStep(i, acc);
        best.Add(static_cast<std::size_t>(i), acc);
    }
    if (!best.Found()) return {{-1.0, -1.0}, 0.0, 0};
    // The chosen step's votes again, for the refinement around its peak.
    const std::size_t step = best.Step();
    votes.VoteStep(static_cast<int>(step), acc);
    return ResultAt(acc, best.Position(step, acc.GetWidth()), static_cast<int>(step), minR, deltaR, best.Hits());
}

}  // namespace hough_detail

// The templates are defined in this source file, so each pixel type needs its explicit
// instantiation here to be linkable from elsewhere.
#define KORV_INSTANTIATE(T)                                                                                   \
    template Coord2D CentreOfGravity3x3(const NumImage<T>&, const XYCoord&);                                  \
    template HTCircleResult HTBestCircle(const CircleAccumulatorTab<T>&, double, double, double);             \
    template std::vector<HTCircleResult> HTBestCircles(const CircleAccumulatorTab<T>&, double, double, double, \
                                                       int, int, int);                                          \
    template std::vector<HTCircleResult> hough_detail::BestCirclesByStep(const hough_detail::CircleVotes<T>&,   \
                                                                         double, double, int, int, int);         \
    template HTCircleResult hough_detail::BestCircleByStep(const hough_detail::CircleVotes<T>&, double, double);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
