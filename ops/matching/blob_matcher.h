#pragma once
// Pattern matchers over the four integer image types: named binary example shapes (patterns),
// each kept as the contour signature of its blob, against which the blob of a binary image, every
// blob of a labelled image or every image of a class image set is matched over a range of
// rotations. BlobMatcher is the one implementation of the interface.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "classifiers/sets/class_image_set.h"
#include "core/image_classes.h"
#include "ops/matching/dva_signature.h"
#include "ops/matching/match_types.h"

namespace QZ_Korvcore_V3 {

// Img is ByteImage, Int8Image, Int16Image or Int32Image.
template <class Img>
class PatternMatcher {
public:
    virtual std::int32_t AddPattern(const Img& image, const std::string& name) = 0;
    virtual void RemovePattern(const std::string& name) = 0;
    virtual std::int32_t BestMatch(const Img& image, float beginAngle, float endAngle, float& confidence,
                                   float& error, float& scale, float& angle) const = 0;
    virtual float AllMatches(const Img& image, float beginAngle, float endAngle, MatchResultTab& matches) const = 0;
    virtual float EvaluateClassImageSet(const QZ_BPN::ClassImageSet<Img>& cis, float beginAngle, float endAngle,
                                        CisEvalTab& results, float& meanError) const = 0;
    virtual std::int32_t FindPatterns(const Img& labelledImage, float maxError, float minConfidence, float beginAngle,
                                      float endAngle, MatchResultTab& labelTab, PatTab& patTab) const = 0;
    virtual const Img& PatternImage(const std::string& name) const = 0;
    virtual const Img& PatternImage(std::int32_t id) const = 0;
    virtual void WriteToFile(const std::string& fileName) const = 0;
    virtual void ReadFromFile(const std::string& fileName) = 0;
    virtual void WriteToStream(std::ostream& os) const = 0;
    virtual void ReadFromStream(std::istream& is) = 0;

    // "[PatternMatcher::PatternId] unkown pattern name".
    std::int32_t PatternId(const std::string& name) const;
    std::string PatternIdToName(std::int32_t id) const { return QZ_Korvcore_V3::PatternIdToName(namesTab, id); }
    PatternNamesTab GetPatternNamesTab() const { return namesTab; }
    std::int32_t NrOfPatterns() const { return static_cast<std::int32_t>(namesTab.size()); }

protected:
    PatternMatcher() = default;
    ~PatternMatcher() = default;  // owners destroy a matcher through its concrete type
    PatternMatcher(const PatternMatcher&) = default;
    PatternMatcher& operator=(const PatternMatcher&) = default;

    PatternNamesTab namesTab;
};

template <class Img>
class BlobMatcher : public PatternMatcher<Img> {
public:
    using Signature = DvaSignature<Img>;

    // Errors of the parameter check under "BlobMatcher::BlobMatcher"; no matcher is made then.
    BlobMatcher(std::int32_t nrOfRotations, float perimeterFillRatio, std::int32_t fillSampleSize,
                std::int32_t randomSampleSize);

    // Checks and stores the parameters and empties the names (the patterns stay, for the caller
    // to rebuild or clear). A failed check changes nothing.
    void SetParameters(std::int32_t nrOfRotations, float perimeterFillRatio, std::int32_t fillSampleSize,
                       std::int32_t randomSampleSize);
    // New parameters for a filled matcher: every pattern is added again, in id order, under its
    // name, its signature computed anew.
    void ChangeParameters(std::int32_t nrOfRotations, float perimeterFillRatio, std::int32_t fillSampleSize,
                          std::int32_t randomSampleSize);

    std::int32_t GetNrOfRotations() const { return nrOfRotations; }
    float GetPerimeterFillRatio() const { return perimeterFillRatio; }
    std::int32_t GetFillSampleSize() const { return fillSampleSize; }
    std::int32_t GetRandomSampleSize() const { return randomSampleSize; }
    const Signature& PatternSignature(std::int32_t id) const { return patterns.at(static_cast<std::size_t>(id)); }

    std::int32_t AddPattern(const Img& image, const std::string& name) override;
    void RemovePattern(const std::string& name) override;
    std::int32_t BestMatch(const Img& image, float beginAngle, float endAngle, float& confidence, float& error,
                           float& scale, float& angle) const override;
    float AllMatches(const Img& image, float beginAngle, float endAngle, MatchResultTab& matches) const override;
    float EvaluateClassImageSet(const QZ_BPN::ClassImageSet<Img>& cis, float beginAngle, float endAngle,
                                CisEvalTab& results, float& meanError) const override;
    std::int32_t FindPatterns(const Img& labelledImage, float maxError, float minConfidence, float beginAngle,
                              float endAngle, MatchResultTab& labelTab, PatTab& patTab) const override;
    const Img& PatternImage(const std::string& name) const override;
    const Img& PatternImage(std::int32_t id) const override;
    void WriteToFile(const std::string& fileName) const override;
    void ReadFromFile(const std::string& fileName) override;
    void WriteToStream(std::ostream& os) const override;
    void ReadFromStream(std::istream& is) override;

private:
    // The signature of a searched blob, id -1; false after an error recorded inside a region.
    bool SignatureOf(const Img& image, Signature& sig) const;

    std::int32_t nrOfRotations = 0;
    float perimeterFillRatio = 0;
    std::int32_t fillSampleSize = 0;
    std::int32_t randomSampleSize = 0;
    std::vector<Signature> patterns;  // index = pattern id
};

// The largest nrOfRotations a matcher accepts: every signature holds that many bins.
inline constexpr std::int32_t kMaxNrOfRotations = 65536;

}  // namespace QZ_Korvcore_V3
