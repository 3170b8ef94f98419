/*
 * Checks the operations on tables of blob records: sorting by a feature, writing records and
 * headers as text, reading feature names from text, and comparing two tables within a tolerance.
 * The records are built by hand with small distinct values, so expected orders and lines can be
 * worked out without an image. Sets of features are ordered, which is why text columns come out in
 * feature order however the set was written.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ops/blob_analysis/blob_tables.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
// Makes a box of a single pixel position, so the top left corner is (left, top); fields not set
// here keep what the constructor gives them.
BlobAnalyseResult TableRecord(int label, int area, int left, int top) {
    BlobAnalyseResult r(label);
    r.area = area;
    r.left = r.right = left;
    r.top = r.bottom = top;
    return r;
}

std::vector<int> LabelsOf(const BlobAnalyseTab& tab) {
    std::vector<int> labels;
    for (const auto& r : tab) labels.push_back(r.label);
    return labels;
}

// Area, left and top each give a different order, and no value occurs twice, so a sort by the
// wrong feature is noticed and the order of ties plays no part.
BlobAnalyseTab SortTable() {
    return {TableRecord(1, 5, 9, 0), TableRecord(2, 20, 3, 7), TableRecord(3, 1, 6, 2), TableRecord(4, 8, 0, 5)};
}
}  // namespace

TEST(BlobTableSort, OrdersByOneFeature) {
    struct Case { SortOrder order; BlobAnalyse ba; int xy; std::vector<int> labels; };
    // SortUp puts the largest first: the areas 5, 20, 1 and 8 give the labels 2, 4, 1, 3. For a
    // point feature the third value selects the coordinate, 0 for x.
    const Case cases[] = {
        {NoSort, BA_Area, 0, {1, 2, 3, 4}},
        {SortUp, BA_Area, 0, {2, 4, 1, 3}},     // largest first
        {SortDown, BA_Area, 0, {3, 1, 4, 2}},   // smallest first
        {SortDown, BA_TopLeft, 0, {4, 2, 3, 1}},  // by left
        {SortDown, BA_TopLeft, 1, {1, 3, 4, 2}},  // by top
        {SortUp, BA_TopLeft, 7, {2, 4, 3, 1}},    // any non-zero choice is y
    };
    for (const Case& c : cases) {
        BlobAnalyseTab tab = SortTable();
        SortBlobAnalyseTab(tab, c.order, c.ba, c.xy);
        EXPECT_EQ(LabelsOf(tab), c.labels) << c.order << " " << c.ba << " " << c.xy;
    }
}

TEST(BlobTableSort, NotUsedFailsOnceTwoRecordsAreCompared) {
    BlobAnalyseTab one{TableRecord(1, 5, 0, 0)};
    // A single record needs no comparison, so the feature is never evaluated and the call
    // succeeds.
    EXPECT_EQ(ErrorOf([&] { SortBlobAnalyseTab(one, SortUp, BA_NotUsed, 0); }), korv_test::kNoError);
    BlobAnalyseTab two = SortTable();
    EXPECT_EQ(ErrorOf([&] { SortBlobAnalyseTab(two, SortDown, BA_NotUsed, 0); }),
              "[BAR_Conv::ToInt] blob analyse result function not initialised");
}

TEST(BlobTableText, LinesByteForByte) {
    BlobAnalyseResult r(3);
    r.area = 10;
    r.sumX = 45;
    r.sumY = 72.5;
    r.left = 2;
    r.top = 4;
    const BlobAnalyseTab tab{r, TableRecord(7, 1, 0, 0)};
    // The centre is the sums divided by the area: 45/10 = 4.5 and 72.5/10 = 7.25. The label leads
    // the line although it is not in the set.
    EXPECT_EQ(BlobAnalyseTabToStr({BA_Area, BA_CentreOfGravity}, {r}, 6), "3 10 (4.5,7.25)\n");
    // Columns follow the feature order, whatever order the set was built in; NotUsed never writes.
    EXPECT_EQ(BlobAnalyseTabToStr({BA_TopLeft, BA_NotUsed, BA_Area}, tab, 6), "3 10 (2,4)\n7 1 (0,0)\n");
    // The last argument counts significant digits, not decimals: with 2, the 7.25 becomes 7.2
    // while 4.5 is unchanged.
    EXPECT_EQ(BlobAnalyseTabToStr({BA_CentreOfGravity}, {r}, 2), "3 (4.5,7.2)\n");
    EXPECT_EQ(BlobAnalyseTabToStr({}, tab, 6), "3\n7\n");
    EXPECT_EQ(BlobAnalyseTabToStr({BA_Area}, {}, 6), "");
}

TEST(BlobTableText, OneStringPerRecord) {
    std::vector<std::string> lines{"old", "older", "oldest"};
    // Earlier contents are replaced, not appended to, and the strings carry no line end.
    BlobAnalyseTabToVectorStr(lines, {BA_Area}, {TableRecord(1, 4, 0, 0), TableRecord(2, 9, 0, 0)}, 6);
    EXPECT_EQ(lines, (std::vector<std::string>{"1 4", "2 9"}));
    BlobAnalyseTabToVectorStr(lines, {BA_Area}, {}, 6);
    // An empty table gives one empty string, so the size of the vector is not the number of
    // records in that case.
    EXPECT_EQ(lines, std::vector<std::string>{""});
}

TEST(BlobTableText, Header) {
    const BlobAnalyseSet set = StrToBlobAnalyseSet("Width TopLeft Height");
    EXPECT_EQ(BlobAnalyseHeaderText(set, false), "Label Height TopLeft Width ");
    // With the flag set, a point feature takes two column names, while in the record lines its
    // pair is one bracketed word. A space follows the last name as well.
    EXPECT_EQ(BlobAnalyseHeaderText(set, true), "Label Height TopLeft.x TopLeft.y Width ");
    EXPECT_EQ(BlobAnalyseHeaderText({BA_CentreOfGravity, BA_NotUsed}, true),
              "Label CentreOfGravity.x CentreOfGravity.y ");
    EXPECT_EQ(BlobAnalyseHeaderText({}, true), "Label ");
}

TEST(BlobTableParse, FeatureSets) {
    // Repeated names collapse, since the result is a set.
    EXPECT_EQ(StrToBlobAnalyseSet("Width Area Area"), (BlobAnalyseSet{BA_Area, BA_Width}));
    EXPECT_EQ(StrToBlobAnalyseSet("  \t "), BlobAnalyseSet{});
    EXPECT_EQ(StrToBlobAnalyseSet("NotUsed"), BlobAnalyseSet{BA_NotUsed});
    // Names are matched with case, so the second word is refused even though the first is valid.
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([] { StrToBlobAnalyseSet("Area area"); }),
              "[StrToEnum] illegal value for parameter, value = area");
}

TEST(BlobTableParse, WordReaders) {
    std::istringstream args("SortUp Perimeter");
    SortOrder order{};
    BlobAnalyse ba{};
    args >> order >> ba;
    EXPECT_EQ(order, SortUp);
    EXPECT_EQ(ba, BA_Perimeter);
    // No word is left, so the read throws instead of just failing quietly, and the stream is left
    // marked bad as well.
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { args >> order; }),
              "[StrToEnum] empty string not allowed as value for parameter");
    EXPECT_TRUE(args.bad());
    std::istringstream wrong("sortup");
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { wrong >> order; }),
              "[StrToEnum] illegal value for parameter, value = sortup");
}

TEST(BlobTableCompare, WithinTolerance) {
    const BlobAnalyseTab a = SortTable();
    BlobAnalyseTab b = a;
    EXPECT_TRUE(BlobAnalyseTabEqual(a, b, 0.001));
    EXPECT_TRUE(BlobAnalyseTabEqual({}, {}, 0.001));
    // Tables of different length are unequal, whatever their common records hold.
    EXPECT_FALSE(BlobAnalyseTabEqual(a, BlobAnalyseTab(a.begin(), a.end() - 1), 0.001));
    BlobAnalyseTab c = a;
    c[2].sumXY = 1000.0;
    b = c;
    // The tolerance is relative: 0.5 in 1000 is 0.0005 and passes a limit of 0.001, while a
    // difference of 2 is 0.002 and does not.
    b[2].sumXY = 1000.5;  // 0.05 %
    EXPECT_TRUE(BlobAnalyseTabEqual(c, b, 0.001));
    b[2].sumXY = 1002.0;  // 0.2 %
    EXPECT_FALSE(BlobAnalyseTabEqual(c, b, 0.001));
    b = c;
    b[1].isoData = 99;  // not compared
    EXPECT_TRUE(BlobAnalyseTabEqual(c, b, 0.001));
    // The changed isoData is still in place, but it was just shown to be ignored, so hu7 alone
    // makes the tables differ.
    b[1].hu7 = 1.0;
    EXPECT_FALSE(BlobAnalyseTabEqual(c, b, 0.001));
}
