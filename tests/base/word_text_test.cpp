/*
 * Checks string helpers that pick words out of a text, split and trim it, strip parts of a line,
 * replace text and stream lines. The helpers that take words off a text change their argument, so
 * their tests compare both the returned words and the rest. Most cases sit at the edges: no words,
 * more words asked for than present, and white space at the end.
 */
#include "base/word_text.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QZ_Util;

TEST(WordText, FirstAndNthWord) {
    EXPECT_EQ(FirstWord("  ab\tcd"), "ab");
    EXPECT_EQ(FirstWord(" \r\n"), "");
    // Words count from 1; number 0 and numbers past the last word give an empty string.
    EXPECT_EQ(NthWord("a b\nc", 3), "c");
    EXPECT_EQ(NthWord("a b c", 4), "");
    EXPECT_EQ(NthWord("a b c", 0), "");
    EXPECT_EQ(NthWord("a\xa0" "b c", 2), "c");  // bytes from 128 up are not white space
}

TEST(WordText, PopFirstWord) {
    struct Case { std::string text, word, rest; };
    const Case cases[] = {
        {" a  b", "a", "b"},
        {"   ", "", ""},
        {"", "", ""},
        {"a", "a", ""},
        {"a \t\n", "a", ""},
        {"a \r b", "a", "\r b"},  // only blank, line feed and tab are skipped after the word
        {"a\vb", "a", "\vb"},
    };
    // White space before the word is dropped, but a vertical tab behind it ends the word and stays
    // in the rest.
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(PopFirstWord(text), c.word) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(WordText, PopFirstWords) {
    std::string text = "a b";
    // Asking for more words than there are still adds a separator, hence the blank at the end.
    EXPECT_EQ(PopFirstWords(text, 3), "a b ");
    EXPECT_EQ(text, "");

    text = "a b c d";
    EXPECT_EQ(PopFirstWords(text, 2), "a b");
    EXPECT_EQ(text, "c d");
    EXPECT_EQ(PopFirstWords(text, 0), "");
    EXPECT_EQ(text, "c d");
}

TEST(WordText, WordsBeforeAndTakeWordsUntil) {
    // The words are joined by single blanks, whatever stood between them.
    EXPECT_EQ(WordsBefore("x  y STOP z", "STOP"), "x y");
    EXPECT_EQ(WordsBefore("x y", "STOP"), "x y");
    EXPECT_EQ(WordsBefore("STOP x", "STOP"), "");

    struct Case { std::string text, stop, taken, rest; bool noCase; };
    const Case cases[] = {
        {"x y STOP z", "STOP", "x y", "STOP z", false},
        {"x y STOP z", "W", "x y STOP z", "", false},
        {"x y STOP z", "stop", "x y STOP z", "", false},
        {"x y STOP z", "stop", "x y", "STOP z", true},
        {"x STOP", "STOP", "x", "STOP ", false},
        {"", "STOP", "", "", false},
    };
    // The stop word itself stays in the text. If it is not found, everything is taken and the text
    // ends up empty. The rest is put together anew: "x STOP" leaves "STOP " with a blank at the
    // end.
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(c.noCase ? TakeWordsUntilNoCase(text, c.stop) : TakeWordsUntil(text, c.stop), c.taken) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(WordText, SplitWords) {
    std::vector<std::string> words{"old"};
    SplitWords("   ", words);
    EXPECT_EQ(words, std::vector<std::string>{""});
    SplitWords("a b\r", words);
    // White space at the end yields one more, empty word; only an empty text gives an empty
    // vector. Old contents are dropped.
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b", ""}));
    SplitWords("", words);
    EXPECT_TRUE(words.empty());
}

TEST(WordText, LineAndTextForms) {
    // The shared signature lets one table drive several functions. RemoveNewLine takes off a
    // single line end, with \r\n counting as one. StripErrorPrefix cuts after the first closing
    // bracket, StripExecTime at the last opening brace. RemoveQuotes needs text between the
    // quotes, so a bare pair stays.
    struct Case { std::string (*f)(const std::string&); std::string text, result; };
    const Case cases[] = {
        {Trim, " \t a b \r\n", "a b"},
        {Trim, "  ", ""},
        {Trim, "\xa0x\xa0", "\xa0x\xa0"},
        {RemoveNewLine, "ab\r\n", "ab"},
        {RemoveNewLine, "ab\n\n", "ab\n"},
        {RemoveNewLine, "ab\r", "ab"},
        {RemoveNewLine, "ab\n\r", "ab\n"},
        {RemoveQuotes, "\"ab\"", "ab"},
        {RemoveQuotes, "\"\"", "\"\""},
        {RemoveQuotes, "\"a\"", "a"},
        {RemoveQuotes, "\"ab", "\"ab"},
        {StripErrorPrefix, "[Zoom] input error", " input error"},
        {StripErrorPrefix, "no prefix", "no prefix"},
        {StripErrorPrefix, "[a] b] c", " b] c"},
        {StripExecTime, "42 {0.5 ms}", "42 "},
        {StripExecTime, "a {b} {c}", "a {b} "},
        {StripExecTime, "plain", "plain"},
        {ToLower, "AbC-Z\xc4", "abc-z\xc4"},
        {ToCSV, "(1,2) 3 (x)", " 1,2 ,3, x "},
    };
    for (const auto& c : cases) EXPECT_EQ(c.f(c.text), c.result) << c.text;
}

TEST(WordText, ReplaceAll) {
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("a.b.c", ".", ""), "abc");
    EXPECT_EQ(ReplaceAll("abcabc", "bc", "X"), "aXaX");
    EXPECT_EQ(ReplaceAll("abc", "", "X"), "abc");
    // The first two letters become one, and the search resumes at the third, which has no partner
    // left: "aa".
    EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");  // the search goes on after the inserted text
}

TEST(WordText, LineVectorStreams) {
    std::istringstream in("one\r\ntwo\n\nlast");
    std::vector<std::string> lines{"old"};
    in >> lines;
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
    // Reading runs until a line cannot be read, so the stream must be cleared before further use.
    EXPECT_TRUE(in.fail());

    std::istringstream endsInNewLine("a\n");
    endsInNewLine >> lines;
    EXPECT_EQ(lines, std::vector<std::string>{"a"});

    std::ostringstream out;
    out << std::vector<std::string>{"a", "b"};
    EXPECT_EQ(out.str(), "a\nb");
    std::ostringstream none;
    none << std::vector<std::string>{};
    EXPECT_EQ(none.str(), "");
}
