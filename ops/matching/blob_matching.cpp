// Matching a blob, every blob of a labelled image and every image of a class image set against
// the patterns of a blob matcher.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/error.h"
#include "core/xy_coord.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/geometry/roi_insert.h"
#include "ops/matching/blob_matcher.h"
#include "ops/matching/match_constants.h"
#include "ops/matching/shift_search.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/thresholds.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kAllMatchesName = "BlobMatcher::AllMatches";

// An angle that is not a number fails both comparisons and is refused too.
bool AngleInRange(float angle) { return angle >= -matching::kTwoPi && angle <= matching::kTwoPi; }

// Best first; equal errors keep the order of the pattern ids, and an error that is not a number
// goes last.
void SortByError(MatchResultTab& matches) {
    // The separate test for not a number keeps this a strict weak ordering, which std::stable_sort
    // requires. Errors 0.3, NaN, 0.1, 0.3 for ids 0 to 3 come out as ids 2, 0, 3, 1.
    std::stable_sort(matches.begin(), matches.end(), [](const MatchResult& a, const MatchResult& b) {
        if (std::isnan(b.error)) return !std::isnan(a.error);
        return a.error < b.error;
    });
}

// How clearly the best pattern beats the second; a tie gives 0. The table must be sorted and not
// empty. Errors 0.1 and 0.3 give sqrt(0.2 / 0.4), about 0.71.
float Confidence(const MatchResultTab& matches) {
    if (matches.size() == 1) return 1.0f;
    const float e1 = matches[0].error, e2 = matches[1].error;
    // When even the second error is close to 0 both patterns fit and neither stands out; leaving
    // here also avoids 0 / 0.
    if (e2 < matching::kFloatEpsilon) return 0.0f;
    return std::sqrt((e2 - e1) / (e2 + e1));
}
}  // namespace

// Leaves one entry per pattern in matches, best first, and returns the confidence of the first.
// Outside a parallel region a failure throws. Inside one it is recorded and 0 comes back: the
// argument checks then leave matches untouched and the later failures empty it, so a caller there
// should pass an empty table, as BestMatch does.
template <class Img>
float BlobMatcher<Img>::AllMatches(const Img& image, float beginAngle, float endAngle, MatchResultTab& matches) const {
    // Inside the loop of FindPatterns these checks record their error, and the blob is left.
    if (patterns.empty()) {
        RaiseOrDefer(kAllMatchesName, "no patterns added yet");
        return 0;
    }
    if (!AngleInRange(beginAngle) || !AngleInRange(endAngle)) {
        RaiseOrDefer(kAllMatchesName, "beginAngle and endAngle should be in range [-2pi..2pi]");
        return 0;
    }
    if (!(beginAngle <= endAngle)) {
        RaiseOrDefer(kAllMatchesName, "beginAngle must smaller or equal to endAngle and both in range [-2pi..2pi]");
        return 0;
    }
    // Sized before the loop, so that each piece writes only its own slots and needs no lock.
    matches.resize(patterns.size());
    Signature sig;
    if (!SignatureOf(image, sig)) {
        matches.clear();
        return 0;
    }
    const bool sampled = randomSampleSize > 0;
    // A pattern takes about a microsecond: pieces of a few of them pay for handing them out.
    constexpr std::int64_t kPatternsPerPiece = 8;
    ParallelRanges(true, static_cast<std::int64_t>(patterns.size()), kPatternsPerPiece,
                   [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            const Signature& pattern = patterns[static_cast<std::size_t>(i)];
            float error = 0, angle = 0;
            BestShift(sig, pattern, beginAngle, endAngle, error, angle);
            // BestShift still supplies the angle, but its error is replaced. The sample distance
            // is taken both ways, with the sign of the angle turned for one of them, and the
            // larger counts, so a good fit one way cannot hide a poor one the other way.
            if (sampled) error = std::max(SampleDistance(sig, pattern, -angle), SampleDistance(pattern, sig, angle));
            // Neither radius is 0, since BuildDvaSignature refuses a blob without extent. A blob
            // of radius 30 against a pattern of radius 20 gives scale 1.5.
            matches[static_cast<std::size_t>(i)] = {static_cast<std::int32_t>(i), error,
                                                    sig.maxRadius / pattern.maxRadius, angle};
        }
    });
    if (InParallelRegion() && DeferredErrorPending()) {
        matches.clear();
        return 0;
    }
    SortByError(matches);
    return Confidence(matches);
}

// When the result is -1 the four output values stay as the caller set them.
template <class Img>
std::int32_t BlobMatcher<Img>::BestMatch(const Img& image, float beginAngle, float endAngle, float& confidence,
                                         float& error, float& scale, float& angle) const {
    MatchResultTab matches;
    const float found = this->AllMatches(image, beginAngle, endAngle, matches);
    // Empty only after an error recorded inside a parallel region.
    if (matches.empty()) return -1;
    confidence = found;
    error = matches[0].error;
    scale = matches[0].scale;
    angle = matches[0].angle;
    return matches[0].patternId;
}

template <class Img>
std::int32_t BlobMatcher<Img>::FindPatterns(const Img& labelledImage, float maxError, float minConfidence,
                                            float beginAngle, float endAngle, MatchResultTab& labelTab,
                                            PatTab& patTab) const {
    using T = typename Img::PixelType;
    const std::int32_t nrLabels = MaxPixel(labelledImage);
    static const BlobAnalyseSet kFeatures{BA_Area, BA_Height, BA_TopLeft, BA_Width};
    BlobAnalyseTab blobs;
    BlobAnalysis(labelledImage, kFeatures, nrLabels, blobs, NoSort, BlobAnalyse{}, 0, DefaultBlobAnalyseModifier);
    labelTab.assign(blobs.size() + 1, MatchResult{});
    patTab.assign(this->namesTab.size(), {});
    std::int32_t accepted = 0;
    std::mutex bookkeeping;
    // Grows the table when a label exceeds the number of blobs: three blobs labelled 1, 2 and 7
    // take it from 4 entries to 8. Growing can move the entries, so call this and use its
    // reference only while holding the bookkeeping lock.
    auto entryOf = [&](std::int32_t label) -> MatchResult& {
        if (labelTab.size() <= static_cast<std::size_t>(label)) labelTab.resize(static_cast<std::size_t>(label) + 1);
        return labelTab[static_cast<std::size_t>(label)];
    };
    ParallelFor(true, static_cast<std::int64_t>(blobs.size()), [&](std::int64_t i) {
        const BlobAnalyseResult& blob = blobs[static_cast<std::size_t>(i)];
        // After a failed blob the whole call fails: the rest need not be matched.
        if (blob.area < 2 || DeferredErrorPending()) {
            // A blob of one pixel has no radius, and matching it would raise an error that fails
            // the whole call, so it gets an empty entry instead.
            const std::lock_guard<std::mutex> lock(bookkeeping);
            entryOf(blob.label) = MatchResult{};
            return;
        }
        Img cut;
        ROI(labelledImage, cut, XYCoord{blob.left, blob.top},
            HeightWidth(blob.bottom - blob.top + 1, blob.right - blob.left + 1));
        // Keeps this blob alone: its label becomes 1 and the rest of the box, parts of
        // neighbouring blobs included, becomes 0. The signature refuses pixels above 1.
        Threshold(cut, static_cast<T>(blob.label), static_cast<T>(blob.label));
        float confidence = 0, error = 0, scale = 0, angle = 0;
        const std::int32_t id = this->BestMatch(cut, beginAngle, endAngle, confidence, error, scale, angle);
        // The matching above runs unlocked; only the shared tables and the count need the lock.
        const std::lock_guard<std::mutex> lock(bookkeeping);
        MatchResult& entry = entryOf(blob.label);
        // patTab is sized by the names, which SetParameters empties while the patterns stay, so
        // the id is checked against it. An error or confidence that is not a number fails its
        // comparison and rejects the blob.
        if (id >= 0 && static_cast<std::size_t>(id) < patTab.size() && error <= maxError &&
            confidence >= minConfidence) {
            entry = {id, error, scale, angle};
            patTab[static_cast<std::size_t>(id)].push_back(blob.label);
            ++accepted;
        } else {
            entry = MatchResult{};
        }
    });
    // The threads pass the bookkeeping in any order; the lists come out as one thread makes them.
    for (std::vector<int>& labels : patTab) std::sort(labels.begin(), labels.end());
    return accepted;
}

template <class Img>
float BlobMatcher<Img>::EvaluateClassImageSet(const QZ_BPN::ClassImageSet<Img>& cis, float beginAngle,
                                              float endAngle, CisEvalTab& results, float& meanError) const {
    static constexpr const char* kName = "BlobMatcher::EvaluateClassImageSet";
    if (patterns.empty()) throw Error(kName, "no patterns added yet");
    // Only the counts are compared: a highest class id of 4 needs 5 patterns.
    if (static_cast<std::int64_t>(patterns.size()) != static_cast<std::int64_t>(cis.MaxClassId()) + 1)
        throw Error(kName, "nr of patterns do not match number of classes in CIS");
    std::vector<int> classIds;
    cis.GetClassIdTab(classIds);
    results.assign(classIds.size(), CisEvalResult{});
    std::size_t next = 0;
    double sum = 0;
    float maxError = 0;
    for (int classId = 0; classId <= cis.MaxClassId(); ++classId) {
        const int count = cis.NrOfImages(classId);
        for (int index = 0; index < count && next < results.size(); ++index) {
            CisEvalResult& result = results[next++];
            result.classId = classId;
            result.imageIndex = index;
            result.confidence = this->AllMatches(cis.GetImage(classId, index), beginAngle, endAngle, result.matches);
            // The error of the best pattern, whichever class the image belongs to; a wrong match
            // shows only when matches[0].patternId is compared with classId.
            const float best = result.matches[0].error;
            sum += best;
            maxError = std::max(maxError, best);
        }
    }
    // An empty set gives 0 / 0.
    meanError = static_cast<float>(sum / static_cast<double>(results.size()));
    // Best errors of 0.1 and 0.3 return 0.3 here and put 0.2 in meanError.
    return maxError;
}

#define KORV_INSTANTIATE(Img)                                                                                      \
    template float BlobMatcher<Img>::AllMatches(const Img&, float, float, MatchResultTab&) const;                 \
    template std::int32_t BlobMatcher<Img>::BestMatch(const Img&, float, float, float&, float&, float&, float&)   \
        const;                                                                                                     \
    template std::int32_t BlobMatcher<Img>::FindPatterns(const Img&, float, float, float, float, MatchResultTab&, \
                                                         PatTab&) const;                                           \
    template float BlobMatcher<Img>::EvaluateClassImageSet(const QZ_BPN::ClassImageSet<Img>&, float, float,       \
                                                           CisEvalTab&, float&) const;
KORV_INSTANTIATE(ByteImage)
KORV_INSTANTIATE(Int8Image)
KORV_INSTANTIATE(Int16Image)
KORV_INSTANTIATE(Int32Image)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
