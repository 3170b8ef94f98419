/*
 * Runs a Hough transform and its best-fit search as one call, for circles and for straight lines.
 * The circle forms prepare a CircleVotes object local to the call, and the search then pulls its
 * votes one radius step at a time. The line forms fill a whole local accumulator and hand it to
 * the search together with params. In both cases the transform must come first, because its checks
 * decide whether there is anything to search, and a pending deferred error ends the call with an
 * empty result.
 */
#include "ops/hough/hough_find.h"

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/hough/circle_votes.h"
#include "ops/hough/circles_by_step.h"

namespace QZ_Korvcore_V3 {

// The circle searches take the transform's votes one radius step at a time: one accumulator, kept
// in cache, instead of a table of fresh ones.
//
// A transform that failed inside a parallel region has deferred its error and left the
// accumulator unusable: the search is then skipped and the failure value returned.
template <class T>
HTCircleResult FindBestCircle(const NumImage<T>& src, double minR, double maxR, double deltaR) {
    hough_detail::CircleVotes<T> votes;
    // The || calls PreparePlain before asking DeferredErrorPending, so an error deferred during
    // the preparation is seen as well. No votes are asked for after either failure.
    if (!votes.PreparePlain(src, minR, maxR, deltaR) || DeferredErrorPending()) return {};
    // CircleVotes hands out steps by index and has no accessor for their radii, so the search
    // needs the same minR and deltaR that the preparation got.
    return hough_detail::BestCircleByStep(votes, minR, deltaR);
}

template <class T>
std::vector<HTCircleResult> FindBestCircles(const NumImage<T>& src, double minR, double maxR, double deltaR,
                                            int nrCircles, int minDistance, int minHits) {
    hough_detail::CircleVotes<T> votes;
    if (!votes.PreparePlain(src, minR, maxR, deltaR) || DeferredErrorPending()) return {};
    return hough_detail::BestCirclesByStep(votes, minR, deltaR, nrCircles, minDistance, minHits);
}

template <class T>
HTCircleResult FindFastBestCircle(const NumImage<T>& src, CircleBrightness brightness, T edgeMin, double minR,
                                  double maxR, double deltaR) {
    hough_detail::CircleVotes<T> votes;
    // brightness and edgeMin matter only here; once the votes are prepared, the search is the one
    // the plain form uses.
    if (!votes.PrepareFast(src, brightness, edgeMin, minR, maxR, deltaR) || DeferredErrorPending()) return {};
    return hough_detail::BestCircleByStep(votes, minR, deltaR);
}

template <class T>
std::vector<HTCircleResult> FindFastBestCircles(const NumImage<T>& src, CircleBrightness brightness, T edgeMin,
                                                double minR, double maxR, double deltaR, int nrCircles,
                                                int minDistance, int minHits) {
    hough_detail::CircleVotes<T> votes;
    if (!votes.PrepareFast(src, brightness, edgeMin, minR, maxR, deltaR) || DeferredErrorPending()) return {};
    return hough_detail::BestCirclesByStep(votes, minR, deltaR, nrCircles, minDistance, minHits);
}

template <class T>
HTLineResult FindBestLine(const NumImage<T>& src, HLParams& params) {
    NumImage<T> accumulator;
    // HoughLineT returns nothing, so a failure it deferred shows only through
    // DeferredErrorPending. Its early returns can leave the local accumulator unsized, which is
    // why the test stands before the search.
    HoughLineT(src, params, accumulator);
    if (DeferredErrorPending()) return {};
    // params may have been changed by the transform: with minR == maxR = 5 and deltaR = 0.25 it
    // now holds deltaR = 1.0. The search has to read the accumulator with these adjusted steps,
    // not with a copy taken earlier.
    return HTBestLine(accumulator, params);
}

template <class T>
std::vector<HTLineResult> FindBestLines(const NumImage<T>& src, HLParams& params, int nrLines, double minRDistance,
                                        double minPhiDistance, int minHits) {
    NumImage<T> accumulator;
    HoughLineT(src, params, accumulator);
    if (DeferredErrorPending()) return {};
    return HTBestLines(accumulator, params, nrLines, minRDistance, minPhiDistance, minHits);
}

template <class T>
HTLineResult FindFastBestLine(const NumImage<T>& src, HLParams& params, T edgeMin) {
    NumImage<T> accumulator;
    // edgeMin is compared with the gradient magnitude inside the transform; the search sees vote
    // counts only.
    FastHoughLineT(src, params, edgeMin, accumulator);
    if (DeferredErrorPending()) return {};
    return HTBestLine(accumulator, params);
}

template <class T>
std::vector<HTLineResult> FindFastBestLines(const NumImage<T>& src, HLParams& params, T edgeMin, int nrLines,
                                            double minRDistance, double minPhiDistance, int minHits) {
    NumImage<T> accumulator;
    FastHoughLineT(src, params, edgeMin, accumulator);
    if (DeferredErrorPending()) return {};
    return HTBestLines(accumulator, params, nrLines, minRDistance, minPhiDistance, minHits);
}

// The templates are defined in this source, so callers can link only against the pixel types
// instantiated here.
#define KORV_INSTANTIATE(T)                                                                                        \
    template HTCircleResult FindBestCircle(const NumImage<T>&, double, double, double);                            \
    template std::vector<HTCircleResult> FindBestCircles(const NumImage<T>&, double, double, double, int, int, int); \
    template HTCircleResult FindFastBestCircle(const NumImage<T>&, CircleBrightness, T, double, double, double);    \
    template std::vector<HTCircleResult> FindFastBestCircles(const NumImage<T>&, CircleBrightness, T, double,       \
                                                             double, double, int, int, int);                         \
    template HTLineResult FindBestLine(const NumImage<T>&, HLParams&);                                              \
    template std::vector<HTLineResult> FindBestLines(const NumImage<T>&, HLParams&, int, double, double, int);      \
    template HTLineResult FindFastBestLine(const NumImage<T>&, HLParams&, T);                                       \
    template std::vector<HTLineResult> FindFastBestLines(const NumImage<T>&, HLParams&, T, int, double, double, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
