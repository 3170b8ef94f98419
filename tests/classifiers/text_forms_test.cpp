/*
 * Pins the text forms that class tables, number and flag vectors, min/max tables and network enums
 * have on streams, and the text of the network error. Values go through operator<< in Written and
 * operator>> in ReadError, which returns the error text, or kNoError if nothing was thrown.
 * ReadError fills the caller's own variable, so a test can check both the message and what a
 * failed read left behind. Many expectations reuse one variable and therefore depend on the reads
 * before them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "classifiers/network_enums.h"
#include "classifiers/nn_error.h"
#include "classifiers/text_forms.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using korv_test::ErrorOf;

namespace {
// Uses a new stream with default formatting, so no precision or flag carries over from another
// value.
template <class T>
std::string Written(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}
// The error of reading `text` into `value`, which keeps what the reader left.
template <class T>
std::string ReadError(const std::string& text, T& value) {
    std::istringstream in(text);
    return ErrorOf<Error>([&] { in >> value; });
}
}  // namespace

// The order is that of the ids: "ant" comes last with id 2, though it is first by name. An empty
// table is still written as its count, 0.
TEST(ClassTabText, WritesByIdAndReadsBack) {
    const ClassTab tab = {{"cat", 0}, {"dog", 1}, {"ant", 2}};
    EXPECT_EQ(Written(tab), "3 cat 0 dog 1 ant 2");
    ClassTab back;
    std::istringstream in(Written(tab));
    in >> back;
    EXPECT_EQ(back, tab);
    EXPECT_EQ(Written(ClassTab{}), "0");
}

TEST(ClassTabText, WriterCases) {
    // The leading number is the size of the table, even where fewer entries follow. Such a text
    // does not read back as the same table.
    const std::vector<std::pair<ClassTab, std::string>> cases = {
        {{{"big cat", 0}, {"dog", 1}}, "2 big cat 0 dog 1"},  // written as it stands
        {{{"", 0}, {"a", 1}}, "2 a 1"},                        // counted, not written
        {{{"a", -1}, {"b", 0}}, "2 b 0"},                      // a negative id: counted, not written
        {{{"a", 0}, {"b", 0}}, "2 b 0"},                       // one id: the later name in name order
        {{{"x", 5}, {"y", 2}}, "2 y 2 x 5"},                   // gaps in the ids
        {{{"z", 2147483647}}, "1 z 2147483647"},               // a huge id makes no list of that size
    };
    for (const auto& [tab, text] : cases) EXPECT_EQ(Written(tab), text);
}

TEST(ClassTabText, ReaderCases) {
    ClassTab tab;
    EXPECT_EQ(ReadError("2 cat 5 dog 7", tab), korv_test::kNoError);
    EXPECT_EQ(tab, (ClassTab{{"cat", 5}, {"dog", 7}}));
    // A successful read replaces the table, so "cat" and "dog" are gone. A repeated name keeps its
    // last id, here 3 for "a".
    EXPECT_EQ(ReadError("3 a 1 b 2 a 3", tab), korv_test::kNoError);
    EXPECT_EQ(tab, (ClassTab{{"a", 3}, {"b", 2}}));
    // A negative count is no error: it gives an empty table, and the entry after it is not taken.
    EXPECT_EQ(ReadError("-4 a 1", tab), korv_test::kNoError);
    EXPECT_TRUE(tab.empty());

    tab = {{"keep", 0}};
    // If the count cannot be read, the table keeps its content.
    EXPECT_EQ(ReadError("x", tab), "[operator>> ClassTab] read size from inputstream failed");
    EXPECT_EQ(tab, (ClassTab{{"keep", 0}}));
    // A blank inside a name: "big" reads as a name and "cat" fails as its id.
    EXPECT_EQ(ReadError(Written(ClassTab{{"big cat", 0}, {"dog", 1}}), tab),
              "[operator>> ClassTab] read classId from inputstream failed");
    // The count promises two entries and one follows. The complete entry stays in the table and
    // the error comes from the missing second name.
    EXPECT_EQ(ReadError("2 a 0", tab), "[operator>> ClassTab] read className from inputstream failed");
    EXPECT_EQ(tab, (ClassTab{{"a", 0}}));
}

TEST(VectorText, DoublesWithATrailingBlank) {
    // Every value is followed by a blank, the last one too, unlike the class table.
    EXPECT_EQ(Written(std::vector<double>{0.5, 2}), "2 0.5 2 ");
    EXPECT_EQ(Written(std::vector<double>{}), "0 ");
    std::ostringstream os;
    // The writer follows the precision set on the stream, so 1/3 comes out as 0.333.
    os << std::setprecision(3) << std::vector<double>{1.0 / 3};
    EXPECT_EQ(os.str(), "1 0.333 ");

    std::vector<double> v;
    EXPECT_EQ(ReadError("3 1.5 -2 1e3", v), korv_test::kNoError);
    EXPECT_EQ(v, (std::vector<double>{1.5, -2, 1000}));

    // The vector is resized before the values are read: four elements become three, 1 overwrites
    // the first, and "x" stops the read with the other two still 9.
    v = {9, 9, 9, 9};
    EXPECT_EQ(ReadError("3 1 x", v), "[operator>> vector<double>] input error, reading vector value");
    EXPECT_EQ(v, (std::vector<double>{1, 9, 9}));  // new size, the values read, earlier content
    // Growing from one element to two adds a zero. The 4 is stored before the second value is
    // found missing.
    v = {7};
    EXPECT_EQ(ReadError("2 4", v), "[operator>> vector<double>] input error, reading vector value");
    EXPECT_EQ(v, (std::vector<double>{4, 0}));

    // A size that fails leaves the vector as it was. "100 1 2" is already refused at the size,
    // while "2 4" above passes that check and fails at a value, so the two cases give different
    // messages.
    for (const char* text : {"x", "", "-1 5", "100 1 2", "18446744073709551615"}) {
        v = {3};
        EXPECT_EQ(ReadError(text, v), "[operator>> vector<double>] input error, reading size") << text;
        EXPECT_EQ(v, (std::vector<double>{3})) << text;
    }
}

TEST(VectorText, FlagsAsOneWord) {
    EXPECT_EQ(Written(std::vector<bool>{true, false, true}), "101");
    EXPECT_EQ(Written(std::vector<bool>{}), "");
    std::vector<bool> flags;
    // There is no count: each character of the word is one flag, and the "x" is read as false
    // without an error.
    EXPECT_EQ(ReadError("1x01", flags), korv_test::kNoError);
    EXPECT_EQ(flags, (std::vector<bool>{true, false, false, true}));
    // An empty table writes nothing: its reader takes the next word.
    std::istringstream in(Written(std::vector<bool>{}) + " 0110 rest");
    in >> flags;
    EXPECT_EQ(flags, (std::vector<bool>{false, true, true, false}));
    // Blanks alone hold no word, so the read fails and the earlier flags stay.
    flags = {true};
    EXPECT_EQ(ReadError("  ", flags), "[operator>> vector<bool>] input error, reading size");
    EXPECT_EQ(flags, std::vector<bool>{true});
}

TEST(MinMaxInputTabText, OneEntryALine) {
    const MinMaxInputTab tab = {{0, 255}, {-1, 1}};
    EXPECT_EQ(Written(tab), "2\n(0,255)\n(-1,1)\n");
    MinMaxInputTab back;
    EXPECT_EQ(ReadError(Written(tab), back), korv_test::kNoError);
    EXPECT_EQ(back, tab);
    EXPECT_EQ(ReadError("2 [1;2] <3|4>", back), korv_test::kNoError);  // any separators
    EXPECT_EQ(back, (MinMaxInputTab{{1, 2}, {3, 4}}));

    // A malformed entry leaves the stream failed and the entries after it unread.
    back = {{7, 8}, {9, 10}, {11, 12}};
    std::istringstream in("3 (1,x) (3,4) (5,6)");
    in >> back;
    // Unlike the vector reader, this one throws nothing for a bad entry, so a caller has to look
    // at the stream state.
    EXPECT_TRUE(in.fail());
    // From (1,x) the 1 is stored, and the failed number read sets the second value to 0 in place
    // of the earlier 8.
    EXPECT_EQ(back, (MinMaxInputTab{{1, 0}, {9, 10}, {11, 12}}));

    // These fail at the count, before the table is touched. A count of 1000 with a single entry
    // behind it is among them.
    for (const char* text : {"x", "-1", "1000 (1,2)"}) {
        back = {{5, 6}};
        EXPECT_EQ(ReadError(text, back), "[operator>> MinMaxInputTab] read from inputstream failed") << text;
        EXPECT_EQ(back, (MinMaxInputTab{{5, 6}})) << text;
    }
}

TEST(NetworkEnums, WordsAndValues) {
    ActivationFunction f = Hyperbolic;
    std::istringstream in("Sigmoid Linear sigmoid");
    in >> f;
    EXPECT_EQ(f, Sigmoid);
    in >> f;
    EXPECT_EQ(f, Linear);
    // Words are case-sensitive. The unknown word throws a QZ_Util::Error, not the network Error,
    // sets the bad bit of the stream and leaves f at Linear.
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { in >> f; }), "[StrToEnum] illegal value for parameter, value = sigmoid");
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(f, Linear);

    BiasNodes b = Bias;
    std::istringstream words("NoBias");
    words >> b;
    EXPECT_EQ(b, NoBias);
    // With the stream used up, the word is empty, which has a message of its own.
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { words >> b; }),
              "[StrToEnum] empty string not allowed as value for parameter");
    // Fixes the numbers behind the names, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(Hyperbolic), 0);
    EXPECT_EQ(static_cast<int>(Sigmoid), 2);
    EXPECT_EQ(static_cast<int>(NoBias), 1);
    EXPECT_EQ(QZ_Util::EnumToStr(Hyperbolic), "Hyperbolic");
    EXPECT_EQ(QZ_Util::EnumToStr(NoBias), "NoBias");
    EXPECT_EQ(Written(Linear), "Linear");
}

TEST(NetError, TextAndCopies) {
    auto original = std::make_unique<Error>("BPN", "network has at least 2 layers");
    const Error copy = *original;
    // The original is destroyed before the copy is read, so the copy must not depend on the
    // original's text.
    original.reset();
    EXPECT_STREQ(copy.what(), "[BPN] network has at least 2 layers");
    EXPECT_EQ(ErrorOf<Error>([] { Fail("BPN::Produce", "network is not initialised"); }),
              "[BPN::Produce] network is not initialised");
}
