#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "classifiers/file_fields.h"
#include "classifiers/file_streams.h"

using namespace QZ_BPN;

// The files' doubles are what a stream of precision 6 writes, bit for bit of the text.
TEST(FileFields, DoublesAsAStreamOfPrecisionSixWritesThem) {
    using L = std::numeric_limits<double>;
    for (double v : {0.0, -0.0, 0.5, -42.5, 153.0, 123456.0, 1234567.0, 999999.5, 0.0001, 0.00001, 9.999995e-5,
                     0.123456789, 1e300, L::denorm_min(), L::max(), -L::min(), L::quiet_NaN(), -L::quiet_NaN(),
                     L::infinity(), -L::infinity(), 1.0 / 3, 2.5e-320}) {
        std::ostringstream stream, fast;
        stream << v;
        WriteFileDouble(fast, v);
        EXPECT_EQ(fast.str(), stream.str()) << v;
    }
}

TEST(FileFields, FileTextsAndPresentWords) {
    EXPECT_EQ(FileText(""), "\"\"");
    EXPECT_EQ(FileText("a b"), "\"a b\"");
    EXPECT_EQ(FileText("plain"), "plain");
    for (const auto& [text, word, ok] : {std::tuple{"  \"\" x", "", true}, std::tuple{" word ", "word", true},
                                         std::tuple{"   \n ", "", false}, std::tuple{"", "", false}}) {
        std::istringstream is(text);
        std::string read = "old";
        ReadPresentWord(is, read);
        EXPECT_EQ(!is.fail(), ok) << text;
        EXPECT_EQ(read, word) << text;
    }
}

// The input file answers where it is and how much is left without losing its place, also across
// the blocks it reads in, and gives back a character read before the block in hand.
TEST(FileFields, InputFilePositionsAndSeeks) {
    const std::string name = testing::TempDir() + "korv_input_file_" + std::to_string(::getpid());
    std::string text;
    for (int i = 0; i < 200000; ++i) text += std::to_string(i % 97) + (i % 10 == 9 ? "\n" : " ");
    {
        OutputFile out(name);
        out.Stream() << text;
    }
    InputFile in(name);
    ASSERT_TRUE(in.IsOpen());
    std::istream& is = in.Stream();
    std::string all;
    std::int64_t read = 0;
    for (std::string word; is >> word;) {
        all += word;
        if (++read % 50000 == 0) {
            const std::int64_t left = CharsLeft(is);
            std::string next;
            is >> next;
            EXPECT_EQ(CharsLeft(is) + static_cast<std::int64_t>(next.size()), left - 1) << read;
            for (std::size_t k = next.size(); k-- > 0;) is.putback(next[k]);
            EXPECT_EQ(CharsLeft(is), left - 1);
        }
    }
    std::string expected;
    for (int i = 0; i < 200000; ++i) expected += std::to_string(i % 97);
    EXPECT_EQ(all, expected);
    EXPECT_EQ(CharsLeft(is), 0);
    std::remove(name.c_str());
    EXPECT_FALSE(InputFile(name).IsOpen());
}
