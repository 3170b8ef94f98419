/*
 * Feeds short transcript texts to the parser and compares the sections, cases, file checks and
 * settings that come back, then tests how an expected answer is matched against a real one.
 * Parsing goes through one helper that wraps the text in a stream and names it t.txt, which is why
 * the expected error messages start with that name and a line number. The tests share no state, so
 * each can be read and changed alone.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tests/transcript/transcript.h"

namespace korv_transcript {
namespace {

Transcript Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseTranscript(in, "t.txt");
}

TEST(TranscriptFormat, CasesAnswersErrorsAndConsole) {
    const Transcript t = Parse(
        "# a comment\n"
        "> help help\n"
        "help help * | <cmdname>\n"
        "{0 us}\n"
        "\n"
        "> setscript s\n"
        "> line two\n"
        "\n"
        "{* us}\n"
        "@console\n"
        ">> setscript s\n"
        "\\# not a comment\n"
        "> nosuch\n"
        "! [CmdInterpreter::Execute] no command with name: nosuch\n"
        "second line of the error\n");
    ASSERT_EQ(t.sections.size(), 1u);
    const auto& cases = t.sections[0].cases;
    ASSERT_EQ(cases.size(), 3u);

    EXPECT_EQ(cases[0].line, 2);
    EXPECT_EQ(cases[0].request, "help help");
    EXPECT_EQ(cases[0].answer, "help help * | <cmdname>\n{0 us}\n");  // blank separator dropped
    EXPECT_FALSE(cases[0].error);
    EXPECT_FALSE(cases[0].console);

    // Neighbouring request lines join with a line end between them but none after the last, unlike
    // answers, where the last line keeps its own.
    EXPECT_EQ(cases[1].request, "setscript s\nline two");
    EXPECT_EQ(cases[1].answer, "\n{* us}\n");  // a leading empty answer line stays
    ASSERT_TRUE(cases[1].console);
    // Inside a console block a line starting with two angle brackets is text, not a request. The
    // backslash before # is dropped; without it the line would read as a comment.
    EXPECT_EQ(*cases[1].console, ">> setscript s\n# not a comment\n");

    // The exclamation mark and its space set the error flag and are stripped; the line after it
    // still belongs to the same answer.
    EXPECT_TRUE(cases[2].error);
    EXPECT_EQ(cases[2].answer, "[CmdInterpreter::Execute] no command with name: nosuch\nsecond line of the error\n");
}

TEST(TranscriptFormat, ALoneBackslashKeepsAnEmptyLastLine) {
    const Transcript t = Parse(
        "> a\n"
        "! Error: text\n"
        "\n"
        "At:\n"
        "\\\n"
        "\n"
        "> b\n"
        "{0 us}\n"
        "\n");
    ASSERT_EQ(t.sections[0].cases.size(), 2u);
    // An empty line in the middle needs no escape. At the end the backslash line supplies the
    // second line end after "At:", and the blank line below it is the separator.
    EXPECT_EQ(t.sections[0].cases[0].answer, "Error: text\n\nAt:\n\n");  // the separator after it still goes
    EXPECT_EQ(t.sections[0].cases[1].answer, "{0 us}\n");
}

TEST(TranscriptFormat, WorkspaceDirectiveStartsASection) {
    const Transcript t = Parse(
        "@workspace maxhistory=100 echo=EchoOn debug=on\n"
        "> a\n{0 us}\n"
        "@workspace\n"
        "> b\n{0 us}\n");
    ASSERT_EQ(t.sections.size(), 2u);
    EXPECT_EQ(t.sections[0].settings.maxHistorySize, 100);
    EXPECT_TRUE(t.sections[0].settings.echoOn);
    EXPECT_TRUE(t.sections[0].settings.debug);
    // A bare directive begins again from the defaults and inherits neither the 100 nor the echo of
    // the section before.
    EXPECT_EQ(t.sections[1].settings.maxHistorySize, 0);
    EXPECT_FALSE(t.sections[1].settings.echoOn);
    EXPECT_EQ(t.sections[1].cases.at(0).request, "b");
}

TEST(TranscriptFormat, FileChecksFollowTheirCase) {
    const Transcript t = Parse(
        "> write\n{0 us}\n"
        "@file trace.txt\n"
        "generation: 0\n"
        "> not a request\\t\\\\\n"
        "\\x00\\\n"
        "@end\n"
        "@nofile gone.txt\n"
        "@samefile a.qz b.qz\n"
        "> next\n{0 us}\n");
    const auto& cases = t.sections.at(0).cases;
    ASSERT_EQ(cases.size(), 2u);
    ASSERT_EQ(cases[0].files.size(), 3u);
    EXPECT_EQ(cases[0].files[0].name, "trace.txt");
    // 14 characters for the first line, 18 for the second and one zero byte make 33. The length
    // must be given, as the string would otherwise end at the zero byte. The closing backslash
    // suppresses the last line end.
    EXPECT_EQ(*cases[0].files[0].content, std::string("generation: 0\n> not a request\t\\\n\0", 33));
    EXPECT_EQ(cases[0].files[1].name, "gone.txt");
    // An unset content is how @nofile differs from @file, so test for it before dereferencing.
    EXPECT_FALSE(cases[0].files[1].content);
    EXPECT_EQ(cases[0].files[2].sameAs, "b.qz");
    EXPECT_TRUE(cases[1].files.empty());
}

TEST(TranscriptFormat, MalformedFilesNameTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"stray answer\n", "t.txt:1: answer line without a request"},
        {"> a\n{0 us}\n> b\n", "t.txt:3: request without an expected answer"},
        {"> a\n# oops\n", "t.txt:2: comment between a request and its answer"},
        {"@workspace echo=on\n", "t.txt:1: bad workspace setting echo=on"},
        {"@something\n", "t.txt:1: unknown directive @something"},
        {"@console\n", "t.txt:1: @console without a request"},
        {"@file a.txt\n", "t.txt:1: @file without a request"},
        {"> a\n{0 us}\n@file a.txt\nx\n", "t.txt:4: @file without @end"},
        {"> a\n{0 us}\n@file a.txt\n\\q\n@end\n", "t.txt:4: bad escape in a file line"},
        {"> a\n{0 us}\n@samefile a.txt\n", "t.txt:3: @samefile without a second file name"},
    };
    for (const auto& c : cases) {
        try {
            Parse(c.text);
            // Without this a malformed text that parses quietly would let the test pass.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(TranscriptFormat, TimePlaceholderMatchesAnyDuration) {
    EXPECT_TRUE(AnswerMatches("42\n{* us}\n", "42\n{0 us}\n"));
    EXPECT_TRUE(AnswerMatches("42\n{* us}\n", "42\n{1,234.567 us}\n"));
    EXPECT_TRUE(AnswerMatches("{* us}\nno heap info available\n", "{12 us}\nno heap info available\n"));
    EXPECT_TRUE(AnswerMatches("{0 us}\n", "{0 us}\n"));
    EXPECT_FALSE(AnswerMatches("{0 us}\n", "{1 us}\n"));
    // The placeholder needs a duration, so a bare unit is refused. Text around it must agree
    // exactly, including further lines and the final line end.
    EXPECT_FALSE(AnswerMatches("42\n{* us}\n", "42\n{ us}\n"));
    EXPECT_FALSE(AnswerMatches("42\n{* us}\n", "42\n{7 us}\nmore\n"));
    EXPECT_FALSE(AnswerMatches("42\n{* us}\n", "43\n{7 us}\n"));
    EXPECT_FALSE(AnswerMatches("42\n", "42"));
    // The angle form stands for a duration without braces inside a line, so a braced time does not
    // match it.
    EXPECT_TRUE(AnswerMatches("a.qz\t<* us>\nb.qz\t<* us>\n{* us}\n", "a.qz\t3 us\nb.qz\t1,234.567 us\n{9 us}\n"));
    EXPECT_FALSE(AnswerMatches("a.qz\t<* us>\n", "a.qz\t us\n"));
    EXPECT_FALSE(AnswerMatches("a.qz\t<* us>\n", "a.qz\t{3 us}\n"));
}

}  // namespace
}  // namespace korv_transcript
