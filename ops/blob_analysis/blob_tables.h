#pragma once
// What is done with a table of blob records apart from computing it: ordering it by one
// feature, writing it as text for the client, reading feature sets from command text, and
// comparing two tables within a tolerance.

#include <string>
#include <vector>

#include "base/enum_registry.h"
#include "ops/blob_analysis/blob_features.h"

namespace QZ_Korvcore_V3 {

// SortUp puts the largest value first, SortDown the smallest.
enum SortOrder : int { NoSort, SortUp, SortDown };

// Orders records by one feature; a coordinate feature by its x (useXOrY 0) or y (any other).
class BlobCompare {
public:
    BlobCompare(BlobAnalyse feature, int useXOrY, bool descending)
        : feature_(feature), useXOrY_(useXOrY), descending_(descending) {}
    bool operator()(const BlobAnalyseResult& a, const BlobAnalyseResult& b) const;

private:
    BlobAnalyse feature_;
    int useXOrY_;
    bool descending_;
};

// NoSort leaves the table; SortUp sorts descending, any other order ascending.
void SortBlobAnalyseTab(BlobAnalyseTab& tab, SortOrder order, BlobAnalyse feature, int useXOrY);

// One line per record: the label, then a blank and the value of each member of the set, "\n".
std::string BlobAnalyseTabToStr(const BlobAnalyseSet& set, const BlobAnalyseTab& tab, int precision);
// The same lines without their line ends, one string per record; one empty string when the
// table is empty.
void BlobAnalyseTabToVectorStr(std::vector<std::string>& lines, const BlobAnalyseSet& set,
                               const BlobAnalyseTab& tab, int precision);
// "Label " and each member's word with a blank; with splitCoords a coordinate feature gives its
// word with ".x " and then with ".y ".
std::string BlobAnalyseHeaderText(const BlobAnalyseSet& set, bool splitCoords);

// The set named by the blank-separated words of the text.
BlobAnalyseSet StrToBlobAnalyseSet(const std::string& text);

// Every field but isoData within the tolerance (IsAlmostEqual of the first record's value).
bool BlobAnalyseResultEqual(const BlobAnalyseResult& a, const BlobAnalyseResult& b, double tolerance);
bool BlobAnalyseTabEqual(const BlobAnalyseTab& a, const BlobAnalyseTab& b, double tolerance);

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::SortOrder> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::SortOrder";
    static constexpr const char* list = "NoSort SortUp SortDown";
};
