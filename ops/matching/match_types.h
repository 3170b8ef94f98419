#pragma once
// The tables a pattern matcher hands out: the names of its patterns, the result of matching one
// blob against one pattern, the evaluation of one image of a class image set and the blob
// labels found per pattern, with the text forms the commands write.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "classifiers/text_forms.h"

namespace QZ_Korvcore_V3 {

// Pattern name -> pattern id, ordered by byte-wise comparison of the names; written with the
// class-table writer. A type of its own so that its reader is not the class table's.
struct PatternNamesTab : QZ_BPN::ClassTab {
    using QZ_BPN::ClassTab::ClassTab;
};

// A count, then that many name and id pairs; a name read twice keeps the later id. A count the
// rest of the stream cannot hold is refused before anything changes. Errors under
// "operator>> PatternNamesTab".
std::istream& operator>>(std::istream& is, PatternNamesTab& tab);

// The first name, in name order, whose id is `id`; "[PatternIdToName] unkown pattern Id".
std::string PatternIdToName(const PatternNamesTab& tab, std::int32_t id);

struct MatchResult {
    std::int32_t patternId = -1;
    float error = 0;
    float scale = 0;  // maxRadius of the blob over maxRadius of the pattern
    float angle = 0;  // radians, in (-pi, pi]
    friend bool operator==(const MatchResult&, const MatchResult&) = default;
};
using MatchResultTab = std::vector<MatchResult>;

// One image of a class image set: its matches (sorted, one per pattern) and their confidence.
struct CisEvalResult {
    std::int32_t classId = 0;
    std::int32_t imageIndex = 0;
    MatchResultTab matches;
    float confidence = 0;
};
using CisEvalTab = std::vector<CisEvalResult>;

// Per pattern id, the labels of the blobs accepted for it.
using PatTab = std::vector<std::vector<int>>;

// "id error scale angle", six significant digits, no line end.
std::string MatchResultToStr(const MatchResult& match);
// The number of lists and "\n", then per list each label followed by a blank, and "\n".
std::string PatTabToStr(const PatTab& patTab);

}  // namespace QZ_Korvcore_V3
