/*
 * Exercises the coordinate types of the library: the point-in-image test, reading and writing
 * single coordinates and whole tables, and converting real positions to pixel positions. The
 * reader tests mostly run a read through one helper that turns a thrown error into text, so a case
 * can compare the message and also look at what the target holds afterwards. Several tests reuse
 * one target over a series of reads, so an expected value may come partly from an earlier line and
 * the order of the reads matters. Inside a parallel region a reader's error is stored and has to
 * be fetched afterwards by a rethrow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "base/error.h"
#include "core/coordinates.h"
#include "core/image_classes.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {
// Reads one value of type V from `text`; returns the error text (kNoError when none) and the value.
template <class V>
std::string ReadError(const std::string& text, V& value) {
    // The value comes in by reference, so after a failed read the caller still sees which parts
    // were stored. Catching std::exception lets messages from both the core and the utility error
    // classes come back as text.
    std::istringstream is(text);
    return korv_test::ErrorOf<std::exception>([&] { is >> value; });
}
}  // namespace

// The x coordinate is held against the width and y against the height, with the lower limit
// included and the upper one excluded: for width 20, x = 19.9 is inside and 20.0 is outside.
TEST(CoordinatesTest, IsInImageComparesAsDoublesAndIntegers) {
    const ByteImage img(10, 20);  // height 10, width 20
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(img.IsInImage(Coord2D{19.9, 9.9}));
    EXPECT_FALSE(img.IsInImage(Coord2D{20.0, 0}));
    // Negative zero equals zero and is inside, but -0.001 is not. Cutting the value to an integer
    // before the comparison would turn -0.001 into 0 and accept it.
    EXPECT_TRUE(img.IsInImage(Coord2D{-0.0, 0}));
    EXPECT_FALSE(img.IsInImage(Coord2D{-0.001, 0}));
    // A NaN in either component must give false, so a test written as "not below 0 and not beyond
    // the limit" would break these two lines.
    EXPECT_FALSE(img.IsInImage(Coord2D{nan, 0}));
    EXPECT_FALSE(img.IsInImage(Coord2D{0, nan}));
    EXPECT_FALSE(img.IsInImage(Coord2D{0, 10.0}));
    EXPECT_TRUE(img.IsInImage(XYCoord{19, 9}));
    EXPECT_FALSE(img.IsInImage(XYCoord{20, 9}));
    EXPECT_FALSE(img.IsInImage(XYCoord{0, 10}));
    EXPECT_FALSE(img.IsInImage(XYCoord{-1, 0}));
    // A default-constructed image has no pixels, so even the origin lies outside.
    EXPECT_FALSE(ByteImage().IsInImage(XYCoord{0, 0}));
}

TEST(CoordinatesTest, Coord2DWordReader) {
    // x and y are what the target holds after the read, also when the read fails. Since the target
    // starts at (7,7), a 7 in a failing case marks a component that was not stored.
    struct Case { const char* text; double x, y; const char* error; };
    // The reader takes one word delimited by blanks: leading blanks are skipped, but "( 1,2)"
    // yields just "(" and so has no comma. Dropping the first character turns "3.5,-2)" into
    // ".5,-2)", hence x = 0.5. Text after a number is ignored if the number itself can be read, as
    // in ".25x)".
    const Case cases[] = {
        {"(3.5,-2)", 3.5, -2, "no error"},
        {"[3.5,-2]", 3.5, -2, "no error"},
        {"(3.5,-2", 3.5, -2, "no error"},
        {"  (3.5,-2) (9,9)", 3.5, -2, "no error"},
        {"3.5,-2)", 0.5, -2, "no error"},  // the first character is skipped whatever it is
        {"(1,2,3)", 1, 2, "no error"},
        {",5)", 5, 5, "no error"},         // a leading comma: x is everything after it
        {"(1e3,.25x)", 1000, 0.25, "no error"},
        {"(1;2)", 7, 7, "[operator>> (Coord2D)] no comma found, expected: (x,y)"},
        {"( 1,2)", 7, 7, "[operator>> (Coord2D)] no comma found, expected: (x,y)"},
        {"", 7, 7, "[operator>> (Coord2D)] no comma found, expected: (x,y)"},
        {"(a,2)", 7, 7, "[StrToFloat] illegal float: a"},
        {"(1,b)", 1, 7, "[StrToFloat] illegal float: b)"},  // x is stored before y fails
        {"(1,)", 1, 7, "[StrToFloat] illegal float: )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh target per case keeps the 7s meaningful; a shared one would carry values over
        // from the case before.
        Coord2D value{7, 7};
        EXPECT_EQ(ReadError(c.text, value), c.error);
        EXPECT_EQ(value, (Coord2D{c.x, c.y}));
    }
}

// A missing comma is reported by the core error class, a component that is no number by the
// utility class. Callers that catch just one of them depend on this split.
TEST(CoordinatesTest, ErrorsKeepTheirClasses) {
    Coord2D c;
    std::istringstream noComma("(1;2)");
    EXPECT_THROW(noComma >> c, QZ_Korvcore_V3::Error);
    std::istringstream badNumber("(a,2)");
    EXPECT_THROW(badNumber >> c, QZ_Util::Error);
    // Input of blanks alone holds no word, so the extraction sets the failbit, and the reader then
    // throws for the missing comma without clearing it.
    std::istringstream empty("   ");
    EXPECT_THROW(empty >> c, QZ_Korvcore_V3::Error);
    EXPECT_TRUE(empty.fail());  // the stream keeps its failbit
}

TEST(CoordinatesTest, XYCoordPolarAndCoord3DReaders) {
    XYCoord xy{7, 7};
    // Integer coordinates accept real text and drop the fraction: 3.7 becomes 3 and 4.2 becomes 4.
    EXPECT_EQ(ReadError("(3.7,4.2)", xy), korv_test::kNoError);
    EXPECT_EQ(xy, (XYCoord{3, 4}));
    EXPECT_EQ(ReadError("(-12,+5)", xy), korv_test::kNoError);
    EXPECT_EQ(xy, (XYCoord{-12, 5}));
    EXPECT_EQ(ReadError("(a,2)", xy), "[StrToInt] illegal int: a");
    // 2147483648 is one more than the largest 32-bit int; it must be refused, not wrapped to a
    // negative number.
    EXPECT_EQ(ReadError("(2147483648,2)", xy), "[StrToInt] illegal int: 2147483648");
    EXPECT_EQ(ReadError("(12)", xy), "[operator>> (XYCoord)] no comma found, expected: (x,y)");

    PolarCoord polar;
    EXPECT_EQ(ReadError("(1,0.5)", polar), korv_test::kNoError);
    EXPECT_EQ(polar, (PolarCoord{1, 0.5}));
    EXPECT_EQ(ReadError("(1)", polar), "[operator>> (PolarCoord)] no comma found, expected: (r,phi)");

    Coord3D c3{7, 7, 7};
    EXPECT_EQ(ReadError("(1,2,3)", c3), korv_test::kNoError);
    EXPECT_EQ(c3, (Coord3D{1, 2, 3}));
    // A fourth component is ignored, just as the two-component reader ignores a third.
    EXPECT_EQ(ReadError("(4,5,6,7)", c3), korv_test::kNoError);
    EXPECT_EQ(c3, (Coord3D{4, 5, 6}));
    EXPECT_EQ(ReadError("(1,2)", c3), "[operator>> (Coord3D)] comma missing, expected: (x,y,z)");
    EXPECT_EQ(ReadError("(1)", c3), "[operator>> (Coord3D)] comma missing, expected: (x,y,z)");
    EXPECT_EQ(ReadError("", c3), "[operator>> (Coord3D)] comma missing, expected: (x,y,z)");
    EXPECT_EQ(ReadError("(8,9,z)", c3), "[StrToFloat] illegal float: z)");
    // x and y were stored before z failed. The 6 still comes from "(4,5,6,7)" above, which also
    // shows that the reads with missing commas in between left z alone.
    EXPECT_EQ(c3, (Coord3D{8, 9, 6}));
}

TEST(CoordinatesTest, TableReader) {
    Coord2DTab tab;
    EXPECT_EQ(ReadError("2 (1,2) (3,4)", tab), korv_test::kNoError);
    EXPECT_EQ(tab, (Coord2DTab{{1, 2}, {3, 4}}));
    // A count of zero is a valid table and empties the target, which held two entries.
    EXPECT_EQ(ReadError("0", tab), korv_test::kNoError);
    EXPECT_TRUE(tab.empty());

    // Five distinct entries, more than any count read successfully below, so both kept and dropped
    // entries can be told apart.
    const Coord2DTab old{{9, 9}, {8, 8}, {7, 7}, {6, 6}, {5, 5}};
    tab = old;
    EXPECT_EQ(ReadError("x", tab), "[operator>> (Coord2DTab)] read from inputstream failed");
    EXPECT_EQ(tab, old);
    EXPECT_EQ(ReadError("", tab), "[operator>> (Coord2DTab)] read from inputstream failed");
    // The count does not fit a 32-bit int and is reported like text that is no number; -1 can be
    // read and gets a message of its own. In all these cases the table stays as it was, because
    // the count is checked before the table is touched.
    EXPECT_EQ(ReadError("99999999999 (1,2)", tab), "[operator>> (Coord2DTab)] read from inputstream failed");
    EXPECT_EQ(ReadError("-1", tab), "[operator>> (Coord2DTab)] number of coordinates must be >= 0");
    EXPECT_EQ(tab, old);

    // A failing entry: the entries before it are read, the rest keep their values, count entries.
    EXPECT_EQ(ReadError("3 (1,2) (3;4) (5,6)", tab), "[operator>> (Coord2D)] no comma found, expected: (x,y)");
    // Entry 1 fails and keeps the old (8,8), entry 2 is not reached and keeps (7,7), and the old
    // entries (6,6) and (5,5) are gone because the count was 3.
    EXPECT_EQ(tab, (Coord2DTab{{1, 2}, {8, 8}, {7, 7}}));
    // A count the input never delivers makes no room beyond what was there.
    tab.clear();
    // The second entry meets the end of the input, which appears as a missing comma. The table
    // then holds the one entry read, not two billion.
    EXPECT_EQ(ReadError("2000000000 (1,2)", tab), "[operator>> (Coord2D)] no comma found, expected: (x,y)");
    EXPECT_EQ(tab, (Coord2DTab{{1, 2}}));

    Coord3DTab tab3;
    EXPECT_EQ(ReadError("2 (1,2,3) (4,5,6)", tab3), korv_test::kNoError);
    EXPECT_EQ(tab3, (Coord3DTab{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(ReadError("y", tab3), "[operator>> (Coord3DTab)] read from inputstream failed");
    EXPECT_EQ(tab3.size(), 2u);
}

// An exception must not leave an OpenMP region, so the reader stores its error there and returns
// normally. The code after the read therefore runs, and the table has to be unchanged.
TEST(CoordinatesTest, TableReaderInsideAParallelRegionDefersAndKeepsTheTable) {
    const Coord2DTab old{{9, 9}};
    bool kept = true;
#pragma omp parallel num_threads(2)
    {
        // Each thread has its own table and stream, so the one shared variable is the result flag.
        Coord2DTab tab = old;
        std::istringstream is("x");
        is >> tab;
#pragma omp critical
        // The flag is read and written by both threads, so the update needs the critical section.
        kept = kept && tab == old;
    }
    EXPECT_TRUE(kept);
    EXPECT_TRUE(DeferredErrorPending());
    try {
        // The rethrow brings the stored error back on the calling thread with its class and text
        // intact; reaching the next line means nothing was thrown.
        RethrowDeferred();
        ADD_FAILURE() << "nothing was deferred";
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[operator>> (Coord2DTab)] read from inputstream failed");
    }
}

// A table is written as its count and then one entry per line, with a newline after the last.
// Numbers use the default six significant digits, so 1234567 becomes 1.23457e+06.
TEST(CoordinatesTest, Writers) {
    EXPECT_EQ(Coord2DTabToStr({{1, 2}, {0.5, 3}}), "2\n(1,2)\n(0.5,3)\n");
    EXPECT_EQ(Coord2DTabToStr({}), "0\n");
    EXPECT_EQ(Coord2DToStr({1234567, -0.5}), "(1.23457e+06,-0.5)");
    EXPECT_EQ(Coord3DToStr({1.5, 2, 1e-5}), "(1.5,2,1e-05)");
    EXPECT_EQ(XYCoordToStr({-3, 2147483647}), "(-3,2147483647)");
    std::ostringstream os;
    os << XYCoordTab{{1, 2}, {3, 4}};
    EXPECT_EQ(os.str(), "2\n(1,2)\n(3,4)\n");
    // The stream's own number format applies.
    std::ostringstream precise;
    precise.precision(10);
    precise << Coord2D{1.0 / 3, 2};
    EXPECT_EQ(precise.str(), "(0.3333333333,2)");
}

// The values need at most six significant digits, so the text holds them exactly; 1234567 would
// come back as 1234570 and fail the comparison.
TEST(CoordinatesTest, TheTableWriterIsReadBack) {
    const Coord2DTab written{{1, 2}, {0.5, -3.25}, {1e-7, 12345}};
    Coord2DTab read;
    EXPECT_EQ(ReadError(Coord2DTabToStr(written), read), korv_test::kNoError);
    EXPECT_EQ(read, written);
}

TEST(CoordinatesTest, StrToCoordinateIgnoresTheRest) {
    EXPECT_EQ(StrToCoord2D("(1,2) junk"), (Coord2D{1, 2}));
    EXPECT_EQ(StrToCoord3D("(1,2,3)(4,5,6)"), (Coord3D{1, 2, 3}));
    EXPECT_EQ(StrToXYCoord("(5,6)"), (XYCoord{5, 6}));
    EXPECT_THROW(StrToCoord2D("nothing"), QZ_Korvcore_V3::Error);
}

// The conversions that go left or up cut toward zero, so -1.7 gives -1, not -2. Round matches
// adding 0.5 and then cutting toward zero: 2.5 gives 3, -1.7 gives int(-1.2) = -1, and -1.2 gives
// int(-0.7) = 0.
TEST(CoordinatesTest, Coord2DToXYCoordTable) {
    struct Case { Coord2D c; CoordConversion conversion; XYCoord expected; };
    const Case cases[] = {
        {{2.3, 2.7}, CoordConversion::CConv_LeftTop, {2, 2}},     {{2.3, 2.7}, CoordConversion::CConv_RightTop, {3, 2}},
        {{2.3, 2.7}, CoordConversion::CConv_LeftBotom, {2, 3}},   {{2.3, 2.7}, CoordConversion::CConv_RightBotom, {3, 3}},
        {{2.3, 2.7}, CoordConversion::CConv_Round, {2, 3}},       {{-1.7, -1.2}, CoordConversion::CConv_LeftTop, {-1, -1}},
        {{-1.7, -1.2}, CoordConversion::CConv_Round, {-1, 0}},    {{-1.7, -1.2}, CoordConversion::CConv_RightBotom, {-1, -1}},
        {{2.5, 3.5}, CoordConversion::CConv_RightTop, {3, 3}},    {{2.5, 3.5}, CoordConversion::CConv_Round, {3, 4}},
        {{-0.5, -0.5}, CoordConversion::CConv_LeftTop, {0, 0}},   {{4, 4}, CoordConversion::CConv_RightBotom, {4, 4}},
        // Out of range and NaN follow the one float-to-int rule: the smallest int.
        {{1e10, std::nan("")}, CoordConversion::CConv_LeftTop, {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Coord2DToStr(c.c) + " " + QZ_Util::EnumToStr(c.conversion));
        EXPECT_EQ(Coord2DToXYCoord(c.c, c.conversion), c.expected);
    }
}

// Each read consumes one word, so two reads in a row take two names from the same stream.
TEST(CoordinatesTest, CoordEnumsReadTheirWords) {
    CoordConversion conversion = CoordConversion::CConv_LeftTop;
    std::istringstream words("CConv_Round CConv_LeftBotom");
    words >> conversion;
    EXPECT_EQ(conversion, CoordConversion::CConv_Round);
    words >> conversion;
    EXPECT_EQ(conversion, CoordConversion::CConv_LeftBotom);
    UseXOrY use = UseXOrY::UseX;
    std::istringstream useWord("UseY");
    useWord >> use;
    EXPECT_EQ(use, UseXOrY::UseY);
    EXPECT_EQ(QZ_Util::EnumToStr<UseXOrY>(1), "UseY");
    EXPECT_THROW(QZ_Util::EnumToStr<UseXOrY>(2), QZ_Util::Error);  // the trailing blank adds no name
    std::istringstream bad("CConv_Middle");
    EXPECT_THROW(bad >> conversion, QZ_Util::Error);
    // An unknown word both throws and sets the badbit, so code that checks the stream state
    // notices it too.
    EXPECT_TRUE(bad.bad());
}
