/*
 * Keeps the named patterns of a blob matcher and the parameters their signatures are built with.
 * Two structures share one numbering: namesTab maps a name to an id, and that id is the index into
 * patterns, so adding, removing and rebuilding must change both together. A pattern image passes
 * through BuildDvaSignature with the current parameters before it is stored, and SignatureOf sends
 * a searched blob through the same call, so both get the same number of bins.
 */
#include "ops/matching/blob_matcher.h"

#include <utility>

#include "base/error.h"
#include "base/number_text.h"
#include "ops/borders_draw/fill_and_count.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kParameterName = "BlobMatcher::BlobMatcher";
constexpr std::int32_t kMaxFillSampleSize = 64;  // one bit per radial sample in a 64-bit mask
}  // namespace

template <class Img>
std::int32_t PatternMatcher<Img>::PatternId(const std::string& name) const {
    const auto it = namesTab.find(name);
    if (it == namesTab.end()) throw Error("PatternMatcher::PatternId", "unkown pattern name");
    return it->second;
}

template <class Img>
BlobMatcher<Img>::BlobMatcher(std::int32_t nrOfRotations, float perimeterFillRatio, std::int32_t fillSampleSize,
                              std::int32_t randomSampleSize) {
    SetParameters(nrOfRotations, perimeterFillRatio, fillSampleSize, randomSampleSize);
}

template <class Img>
void BlobMatcher<Img>::SetParameters(std::int32_t rotations, float fillRatio, std::int32_t fillSamples,
                                     std::int32_t randomSamples) {
    if (rotations < 3) throw Error(kParameterName, "nrOfRotations should be >= 3");
    if (rotations > kMaxNrOfRotations)
        throw Error(kParameterName, "nrOfRotations should be <= " + QZ_Util::IntToStr(kMaxNrOfRotations));
    if (fillRatio < 0) throw Error(kParameterName, "perimeterFillRatio should be >= 0");
    if (fillRatio > 0 && (fillSamples < 2 || fillSamples > kMaxFillSampleSize))
        throw Error(kParameterName, "if perimeterFillRatio > 0 then fillSampleSize should be >= 2 and smaller then " +
                                        QZ_Util::IntToStr(kMaxFillSampleSize));
    if (randomSamples < 0) throw Error(kParameterName, "randomSampleSize should be >= 0");
    nrOfRotations = rotations;
    perimeterFillRatio = fillRatio;
    // fillSamples is checked only for a ratio above 0, so a ratio of 0 with a size of 200 is
    // accepted and kept as size 0.
    fillSampleSize = fillRatio == 0 ? 0 : fillSamples;
    randomSampleSize = randomSamples;
    this->namesTab.clear();
}

template <class Img>
void BlobMatcher<Img>::ChangeParameters(std::int32_t rotations, float fillRatio, std::int32_t fillSamples,
                                        std::int32_t randomSamples) {
    // SetParameters empties namesTab, so the names are copied first. Emptying patterns as well
    // makes AddPattern count from 0 again, and going through old in id order gives each pattern
    // its former id back.
    const PatternNamesTab names = this->namesTab;
    SetParameters(rotations, fillRatio, fillSamples, randomSamples);
    std::vector<Signature> old = std::exchange(patterns, {});
    for (std::size_t i = 0; i < old.size(); ++i)
        AddPattern(old[i].image, QZ_Korvcore_V3::PatternIdToName(names, static_cast<std::int32_t>(i)));
}

template <class Img>
std::int32_t BlobMatcher<Img>::AddPattern(const Img& image, const std::string& name) {
    using T = typename Img::PixelType;
    static constexpr const char* kName = "BlobMatcher::AddPattern";
    if (!image.IsInitialised()) throw Error(kName, "image is not initialised");
    if (name.empty()) throw Error(kName, "name of image must be a non empty string");
    if (CountPixel(image, T{1}) == 0) throw Error(kName, "no object pixels found in image");
    if (this->namesTab.contains(name)) throw Error(kName, "pattern name already exits");
    const auto id = static_cast<std::int32_t>(patterns.size());
    Signature sig;
    // The signature is complete before either container changes, so an image that makes the build
    // throw, such as a single pixel, leaves the matcher as it was.
    BuildDvaSignature(sig, id, image, nrOfRotations, randomSampleSize, perimeterFillRatio, fillSampleSize);
    patterns.push_back(std::move(sig));
    try {
        this->namesTab[name] = id;
    } catch (...) {
        // Inserting the name can throw after the push; taking the signature off again keeps ids
        // and indexes in step.
        patterns.pop_back();
        throw;
    }
    return id;
}

template <class Img>
void BlobMatcher<Img>::RemovePattern(const std::string& name) {
    const auto it = this->namesTab.find(name);
    if (it == this->namesTab.end()) throw Error("BlobMatcher::RemovePattern", "unkown pattern name");
    const std::int32_t id = it->second;
    patterns.erase(patterns.begin() + id);
    this->namesTab.erase(it);
    // The erase moved the later signatures down one place, so their ids drop by 1: with ids 0 to
    // 3, removing 1 turns 2 into 1 and 3 into 2. An id kept by a caller may now mean another
    // pattern.
    for (auto& entry : this->namesTab)
        if (entry.second > id) --entry.second;
    for (std::size_t i = 0; i < patterns.size(); ++i) patterns[i].id = static_cast<std::int32_t>(i);
}

template <class Img>
const Img& BlobMatcher<Img>::PatternImage(const std::string& name) const {
    return patterns[static_cast<std::size_t>(this->PatternId(name))].image;
}

template <class Img>
const Img& BlobMatcher<Img>::PatternImage(std::int32_t id) const {
    static constexpr const char* kName = "BlobMatcher::PatternImage";
    if (patterns.empty()) throw Error(kName, "No patterns added yet");
    if (id < 0 || id >= static_cast<std::int32_t>(patterns.size())) throw Error(kName, "id not in range");
    return patterns[static_cast<std::size_t>(id)].image;
}

// The last argument leaves sig.image empty, which saves a copy for a signature that serves one
// search.
template <class Img>
bool BlobMatcher<Img>::SignatureOf(const Img& image, Signature& sig) const {
    return BuildDvaSignature(sig, -1, image, nrOfRotations, randomSampleSize, perimeterFillRatio, fillSampleSize,
                             false);
}

// These instantiate only the members whose bodies are visible here; the stream and matching
// members are instantiated where they are defined.
template class PatternMatcher<ByteImage>;
template class PatternMatcher<Int8Image>;
template class PatternMatcher<Int16Image>;
template class PatternMatcher<Int32Image>;
template class BlobMatcher<ByteImage>;
template class BlobMatcher<Int8Image>;
template class BlobMatcher<Int16Image>;
template class BlobMatcher<Int32Image>;

}  // namespace QZ_Korvcore_V3
