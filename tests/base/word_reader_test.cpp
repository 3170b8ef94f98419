/*
 * Pins down how words, plain or quoted, are cut from a stream and how text is put into and taken
 * out of the quoted form. ReadOne makes one read and captures the word with the stream's state,
 * while ReadAll repeats reads until one fails. Most tests run literal text through these helpers;
 * the round-trip tests write with WriteQuoted and read the result back. Reader and writer have to
 * agree on which characters need quotes, so a change to one side has to be checked against the
 * other.
 */
#include "base/word_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace QZ_Util;

namespace {
struct ReadResult {
    std::string word;
    bool eof, fail;
};

ReadResult ReadOne(std::istream& in) {
    // Starts with other text, so that a read which finds nothing shows whether it clears the
    // string.
    std::string word = "previous";
    ReadWord(in, word);
    return {word, in.eof(), in.fail()};
}

// All words up to the first failed read.
std::vector<std::string> ReadAll(const std::string& input) {
    std::istringstream in(input);
    std::vector<std::string> words;
    for (std::string word; ReadWord(in, word);) words.push_back(word);
    return words;
}
}  // namespace

TEST(ReadWord, PlainWordsAndStreamStates) {
    std::istringstream in("abc def");
    ReadResult first = ReadOne(in);
    EXPECT_EQ(first.word, "abc");
    EXPECT_FALSE(first.eof);
    // The blank after the word is already consumed.
    EXPECT_EQ(in.peek(), 'd');

    ReadResult second = ReadOne(in);
    EXPECT_EQ(second.word, "def");
    EXPECT_TRUE(second.eof);
    EXPECT_FALSE(second.fail);

    ReadResult third = ReadOne(in);
    EXPECT_EQ(third.word, "");
    EXPECT_TRUE(third.fail);
}

TEST(ReadWord, EmptyInputAndTrailingBlanks) {
    std::istringstream empty("");
    ReadResult none = ReadOne(empty);
    EXPECT_EQ(none.word, "");
    EXPECT_TRUE(none.fail);

    std::istringstream blanks("   \t\r\n ");
    ReadResult onlyBlanks = ReadOne(blanks);
    EXPECT_EQ(onlyBlanks.word, "");
    EXPECT_TRUE(onlyBlanks.eof);
    // Unlike empty input, blanks alone give a successful read of an empty word; a loop that stops
    // on failure sees one such word.
    EXPECT_FALSE(onlyBlanks.fail);
}

TEST(ReadWord, QuotedWordsAndEscapes) {
    struct Case {
        std::string input;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"\"a b\" c", {"a b", "c"}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"\"a\\b\"", {"a\\b"}},
        {"\"\" x", {"", "x"}},
        {"\"ab\"cd", {"ab", "cd"}},
        // The second backslash escapes the quote: the word runs to the end of the input.
        {"\"a\\\\\" b", {"a\\\" b"}},
        // The collected text starts with a quote, so Unquote reduces it.
        {"\"\\\"x\\\"\"", {"x"}},
        {"\"unterminated word", {"unterminated word"}},
        {"\"ends in backslash\\", {"ends in backslash"}},
        {"a\"b c", {"a\"b", "c"}},  // a quote inside a plain word is ordinary
        {"  lead\ttab\nline\r\vvt\fff", {"lead", "tab", "line", "vt", "ff"}},
    };
    // A closing quote ends the word even without a blank behind it, so "ab"cd gives two words. A
    // backslash is dropped only before a quote: "a\b" keeps it.
    for (const auto& c : cases) EXPECT_EQ(ReadAll(c.input), c.words) << c.input;
}

TEST(ReadWord, EmptyQuotedWordLeavesStreamGood) {
    std::istringstream in("\"\" x");
    ReadResult empty = ReadOne(in);
    EXPECT_EQ(empty.word, "");
    // An empty word is therefore no sign of the end; callers must look at the stream state.
    EXPECT_TRUE(in.good());
    EXPECT_EQ(ReadOne(in).word, "x");
}

TEST(ReadWord, ConsumesExactlyOneDelimiter) {
    std::istringstream in("ab  cd");
    std::string word;
    ReadWord(in, word);
    // Of the two blanks one is consumed with the word, so the other is still there.
    EXPECT_EQ(in.get(), ' ');
    EXPECT_EQ(in.get(), 'c');
}

TEST(ReadWord, IgnoresSkipWhiteSpaceSetting) {
    std::istringstream in("  ab");
    in >> std::noskipws;
    std::string word;
    ReadWord(in, word);
    EXPECT_EQ(word, "ab");
}

TEST(Quote, WrittenForms) {
    struct Case { std::string text, quoted; };
    const Case cases[] = {
        {"a b", "\"a b\""},
        {"a\"b", "\"a\\\"b\""},
        {"abc", "abc"},
        {"", ""},
        {"a\tb", "\"a\tb\""},
        {"a\\b c", "\"a\\b c\""},  // backslashes are not doubled
        {"a\vb", "a\vb"},          // vertical tab and form feed do not trigger quoting
    };
    for (const auto& c : cases) EXPECT_EQ(Quote(c.text), c.quoted) << c.text;

    std::ostringstream out;
    // Empty text is written as nothing at all, so it cannot be read back as a word.
    WriteQuoted(out, "");
    WriteQuoted(out, "x y");
    EXPECT_EQ(out.str(), "\"x y\"");
}

TEST(Quote, ReadWordReadsBackWhatWriteQuotedWrote) {
    const std::string texts[] = {"plain", "two words", "tab\there", "line\nfeed", "cr\rhere",
                                 "in\"side", "back\\slash inside", "mid\"quote and blank", "a\"", "\xe4\xf6 x"};
    for (const auto& text : texts) {
        std::stringstream stream;
        WriteQuoted(stream, text);
        // The following word shows that the read stopped exactly at the end of the quoted text.
        stream << " next";
        std::string word;
        ReadWord(stream, word);
        EXPECT_EQ(word, text);
        ReadWord(stream, word);
        EXPECT_EQ(word, "next");
    }
}

// Quote sees no reason for quotes here, yet ReadWord ends a word at a vertical tab.
TEST(Quote, VerticalTabTextIsReadBackAsTwoWords) {
    std::stringstream stream;
    WriteQuoted(stream, "a\vb");
    EXPECT_EQ(ReadAll(stream.str()), (std::vector<std::string>{"a", "b"}));
}

TEST(Unquote, Forms) {
    struct Case { std::string text, result; };
    // A leading quote is what triggers the change: abc" stays as it is. Inner quotes gain a
    // backslash, so "a"b" becomes a\"b.
    const Case cases[] = {
        {"\"abc", "abc"},
        {"\"a\"b\"", "a\\\"b"},
        {"\"", ""},
        {"", ""},
        {"abc\"", "abc\""},
        {"\"\"", ""},
        {"\"ab\"", "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Unquote(c.text), c.result) << c.text;
        EXPECT_EQ(Unquote(c.text.c_str()), c.result) << c.text;
    }
}

TEST(QuotedCStr, SharesOneBuffer) {
    const char* first = QuotedCStr("a b");
    EXPECT_STREQ(first, "\"a b\"");
    const char* second = QuotedCStr("cd");
    // The second call overwrites what the first pointer shows; a caller that needs the text longer
    // must copy it.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "cd");
}
