#pragma once
// Arguments the feature-selecting blob commands share: one feature with its range and
// coordinate part, and the optional modifier reference after the last required argument.

#include <istream>
#include <string>

#include "commands/frame/blobs/blob_modifier.h"
#include "core/coordinates.h"
#include "ops/blob_analysis/blob_analysis.h"

namespace QZ_Korvcore_V3 {

struct BlobFeatureRange {
    BlobAnalyse feature{};
    double low = 0.0;
    double high = 0.0;
    UseXOrY xy{};
};

// A malformed or missing number is an input error, not an error of the word reader after it.
inline std::istream& operator>>(std::istream& args, BlobFeatureRange& r) {
    if (args >> r.feature >> r.low >> r.high) args >> r.xy;
    return args;
}

// The defaults (500, 10, 1), changed by the modifier reference when a word follows; a missing
// word is no error.
inline BlobAnalyseModifier ReadOptionalBlobModifier(std::istream& args, KorvsysCmdInt& ws) {
    BlobAnalyseModifier modifier;
    std::string word;
    if (args >> word) ReadBlobAnalyseModifier(word, modifier, ws);
    return modifier;
}

}  // namespace QZ_Korvcore_V3
