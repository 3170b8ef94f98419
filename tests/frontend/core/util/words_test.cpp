/*
 * Checks the functions that cut words and lines off command and script text. The Remove and
 * GetUntilWord functions shorten the string they are given, so a caller can take a command apart
 * step by step; the tests therefore check the returned piece and the text left over. Several
 * functions split lines by different rules and cannot replace one another.
 */
#include <gtest/gtest.h>

#include "frontend/core/util/words.h"

namespace {

using namespace Korvane;
using Strings = std::vector<std::string>;

TEST(FeWords, FirstWordTakesQuotesAndSeparators) {
    struct Case {
        std::string text, first, removed, rest;
    };
    // Quotes stay part of the word, a closing quote ends it even without a blank, and an unclosed
    // quote takes the rest. Separators after the removed word go too.
    const Case cases[] = {
        {"  alpha beta", "alpha", "alpha", "beta"},
        {"\"my image\" rest", "\"my image\"", "\"my image\"", "rest"},
        {"\"open", "\"open", "\"open", ""},
        {"\"a b\"c d", "\"a b\"", "\"a b\"", "c d"},
        {"x\ny", "x", "x", "y"},
        {"\"unclosed text", "\"unclosed text", "\"unclosed text", ""},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\tword\t next", "word", "word", "next"},
        {"last ", "last", "last", ""},
        {"a\r b", "a", "a", "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFirstWord(c.text), c.first) << c.text;
        std::string text = c.text;
        EXPECT_EQ(RemoveFirstWord(text), c.removed) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(FeWords, NthWordsAndWordsUntilAnEndWord) {
    // Words count from 1; a number out of range gives an empty string.
    EXPECT_EQ(GetNthWord(2, "a b c"), "b");
    EXPECT_EQ(GetNthWord(3, "a b"), "");
    EXPECT_EQ(GetNthWord(0, "a b"), "");
    std::string text = "a b c";
    EXPECT_EQ(RemoveNWords(text, 0), "");
    EXPECT_EQ(text, "a b c");
    // Two words are removed but just the last of them is returned.
    EXPECT_EQ(RemoveNWords(text, 2), "b");
    EXPECT_EQ(text, "c");

    text = "1 + 2 TO 10";
    // The end word matches in either case and stays in the text.
    EXPECT_EQ(GetUntilWord(text, "to"), "1 + 2");
    EXPECT_EQ(text, "TO 10");
    text = "to 10";
    EXPECT_EQ(GetUntilWord(text, "to"), "");
    EXPECT_EQ(text, "to 10");
    text = "x y";
    EXPECT_EQ(GetUntilWord(text, "to"), "x y");
    EXPECT_EQ(text, "");

    EXPECT_EQ(WordsToStringList("   "), Strings{""});
    EXPECT_EQ(WordsToStringList(""), Strings{});
    EXPECT_EQ(WordsToStringList("a \"b c\" d"), (Strings{"a", "\"b c\"", "d"}));
}

TEST(FeWords, LinesAreSplitByTheirOwnRules) {
    // An unterminated last line is dropped here, and an empty line survives just when it has a
    // carriage return; SplitLines keeps both.
    EXPECT_EQ(LinesToStringList("a\nb"), Strings{"a"});
    EXPECT_EQ(LinesToStringList("a\r\n\r\nb\n"), (Strings{"a", "", "b"}));
    EXPECT_EQ(LinesToStringList("a\n\nb\n"), (Strings{"a", "b"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (Strings{"a", "", "b"}));
    EXPECT_EQ(SplitLines("a\n"), Strings{"a"});
    EXPECT_EQ(SplitLines(""), Strings{});

    std::string text = "\n\n  first  \nsecond\n";
    EXPECT_EQ(RemoveFirstLine(text), "first");
    EXPECT_EQ(text, "second\n");
    EXPECT_EQ(RemoveFirstLine(text), "second");
    EXPECT_EQ(text, "");
    text = "raw\r\nnext";
    EXPECT_EQ(RemoveFirstLineRaw(text), "raw\r");
    EXPECT_EQ(text, "next");
    EXPECT_EQ(RemoveFirstLineRaw(text), "next");
    EXPECT_EQ(text, "");
}

TEST(FeWords, LongScriptLinesAreWrappedIntoContinuedChunks) {
    const std::string short249(249, 'x');
    EXPECT_EQ(WrapLinesToStringList(short249 + "   \n"), Strings{short249});

    // Fifty times five characters, less the last blank and plus the "s", make 250: one more than
    // the line above that stayed whole.
    std::string line;
    while (line.size() < 250) line += "word ";
    line.pop_back();  // 249 characters of words and blanks, then one more word
    line += "s";
    ASSERT_GE(line.size(), 250u);
    const Strings chunks = WrapLinesToStringList(line + "\n");
    ASSERT_GE(chunks.size(), 2u);
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].substr(chunks[i].size() - 2), " \\") << i;
        EXPECT_GE(chunks[i].size(), 200u);
    }
    EXPECT_NE(chunks.back().back(), '\\');
    std::string joined;
    // Just the backslash is cut; the blank before it belongs to the line.
    for (const auto& chunk : chunks) joined += chunk.back() == '\\' ? chunk.substr(0, chunk.size() - 1) : chunk;
    EXPECT_EQ(joined, line + " ");
}

TEST(FeWords, BlanksAndAmpersands) {
    std::string text = "a b c";
    ReplaceBlanks(text, '_');
    EXPECT_EQ(text, "a_b_c");
    EXPECT_EQ(StripAmpersand("&File &Open"), "File &Open");
    EXPECT_EQ(StripAmpersand("Plain"), "Plain");
}

}  // namespace
