/*
 * Converts the pattern matcher's result tables to text, reads the name table back from a stream
 * and looks names up by id; bad input or an unknown id ends in a thrown Error.
 */
#include "ops/matching/match_types.h"

#include <sstream>

#include "base/error.h"
#include "base/stream_left.h"

namespace QZ_Korvcore_V3 {

std::istream& operator>>(std::istream& is, PatternNamesTab& tab) {
    static const char* const kOperation = "operator>> PatternNamesTab";
    std::int32_t count = 0;
    if (!(is >> count)) throw Error(kOperation, "read size from inputstream failed");
    // Every entry takes a name, a blank and an id at least.
    if (QZ_Util::CountBeyondStream(is, count, 3))
        throw Error(kOperation, "size " + std::to_string(count) + " exceeds the file");
    // Cleared only once the count has passed; a pair that fails later leaves the entries read so
    // far in the table.
    tab.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        // Extraction stops at whitespace, so a name must not contain a blank.
        if (!(is >> name)) throw Error(kOperation, "read className from inputstream failed");
        std::int32_t id = 0;
        if (!(is >> id)) throw Error(kOperation, "read classId from inputstream failed");
        tab[name] = id;
    }
    return is;
}

std::string PatternIdToName(const PatternNamesTab& tab, std::int32_t id) {
    // The table is keyed by name, so finding an id takes a linear scan.
    for (const auto& [name, entryId] : tab)
        if (entryId == id) return name;
    throw Error("PatternIdToName", "unkown pattern Id");
}

std::string MatchResultToStr(const MatchResult& match) {
    std::ostringstream os;
    os << match.patternId << ' ' << match.error << ' ' << match.scale << ' ' << match.angle;
    return os.str();
}

std::string PatTabToStr(const PatTab& patTab) {
    std::ostringstream os;
    os << patTab.size() << '\n';
    // An empty list still gets its line, so line position keeps giving the pattern id: {{3, 5},
    // {}} becomes "2", "3 5 " and an empty line.
    for (const std::vector<int>& labels : patTab) {
        for (int label : labels) os << label << ' ';
        os << '\n';
    }
    return os.str();
}

}  // namespace QZ_Korvcore_V3
