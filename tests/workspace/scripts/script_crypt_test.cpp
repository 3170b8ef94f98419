// The encrypted form end to end: encryptscript's answer saved as a file runs with callx.

#include "base/word_text.h"
#include "interpreter/script_crypt.h"
#include "tests/workspace/scripts/script_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ScriptFixture;

using EncryptedScriptTest = ScriptFixture;

// With %p1 = 20 the script computes 20 * 2 + 1 = 41 and appends %p2, hence "41 z". The backslash,
// the leading blank and the empty line must all survive encryption, the file and decryption.
TEST_F(EncryptedScriptTest, RoundTripThroughFiles) {
    const std::string encrypted = Run("encryptscript my-pw\n$$x = %p1 * 2 \\\n + 1\n\nreturn $$x %p2");
    ASSERT_EQ(encrypted.find("my-pw"), std::string::npos);
    ASSERT_EQ(encrypted.find("return"), std::string::npos);
    const std::string lf = WriteFile("s.qzx", encrypted + "\n");
    // The carriage returns must not count as part of an encrypted line, or this copy would decrypt
    // differently. The blank in the file name is why the request below quotes the path.
    const std::string crlf = WriteFile("s crlf.qzx", QZ_Util::ReplaceAll(encrypted, "\n", "\r\n"));
    EXPECT_EQ(Run("callx " + lf + " my-pw 20 z"), "41 z");
    EXPECT_EQ(Run("LCALLX \"" + crlf + "\" my-pw 1 y"), "3 y");
    Run("$pw = my-pw");
    EXPECT_EQ(Run("$r = callx " + lf + " $pw 2 w"), "5 w");

    EXPECT_EQ(Run("addscriptx s " + lf + " my-pw"), "");
    // The backslash of a continued line turns into a blank when lines are joined: "2 ", that blank
    // and " + 1" put three blanks before the plus.
    EXPECT_EQ(Run("getscript s"), "$$x = %p1 * 2   + 1\n\nreturn $$x %p2");
    EXPECT_EQ(Run("icall s 3 v"), "7 v");

    // A wrong password is not detected: the lines come back scrambled, each as long as before.
    EXPECT_EQ(Run("addscriptx t " + lf + " other"), "");
    const std::vector<std::string> scrambled = ws->GetScript("t");
    const std::vector<std::string> plain = {"$$x = %p1 * 2 \\", " + 1", "", "return $$x %p2"};
    ASSERT_EQ(scrambled.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(scrambled[i].size(), plain[i].size());
    EXPECT_NE(scrambled, plain);
}

TEST(ScriptCryptTest, LinesShareOneKeyStream) {
    const std::vector<std::string> lines = {"abc", "", "abcdef", "a"};
    const std::vector<std::string> encrypted = EncryptScriptLines(lines, "pw");
    EXPECT_EQ(encrypted[1], "");
    // Every line starts at the beginning of the stream, so "abc" encrypts to the beginning of what
    // "abcdef" gives. The comparison includes the blank that ends the shorter text, so the longer
    // one has a blank there too.
    EXPECT_EQ(encrypted[0], encrypted[2].substr(0, encrypted[0].size()));
    EXPECT_EQ(encrypted[3], encrypted[0].substr(0, encrypted[3].size()));
    for (const std::string& line : encrypted) {
        if (!line.empty()) {
            EXPECT_EQ(line.back(), ' ');
        }
    }
    EXPECT_EQ(DecryptScriptLines(encrypted, "pw"), lines);
    EXPECT_NE(DecryptScriptLines(encrypted, "pW"), lines);
    // A longer stream starts with the shorter one, so both directions agree on every line.
    EXPECT_EQ(ScriptKeyStream("pw", 100).substr(0, 40), ScriptKeyStream("pw", 40));
    EXPECT_NE(ScriptKeyStream("pw", 32), ScriptKeyStream("px", 32));
    EXPECT_EQ(ScriptKeyStream("", 0), "");
}

// Masking depends on the command, whatever its case: a quoted file name counts as one word, an
// assignment in front is skipped, and double blanks stay. Text after the password is kept even if
// it repeats it, as in the setscriptx row.
TEST(ScriptCryptTest, PasswordsAreMaskedForTheConsole) {
    const struct {
        const char* request;
        const char* shown;
    } cases[] = {
        {"encryptscript pw\nline", "encryptscript ***\nline"},
        {"decryptscript  pw 1 2", "decryptscript  *** 1 2"},
        {"DecryptScript pw", "DecryptScript ***"},
        {"setscriptx s pw\npw", "setscriptx s ***\npw"},
        {"callx f pw 1", "callx f *** 1"},
        {"CallX \"a b\" pw 1", "CallX \"a b\" *** 1"},
        {"$r = lcallx f pw", "$r = lcallx f ***"},
        {"addscriptx s f pw", "addscriptx s f ***"},
        {"laddscriptx s \"f g\" pw x", "laddscriptx s \"f g\" *** x"},
        {"callx f", "callx f"},
        {"call f pw", "call f pw"},
        {"encryptscript", "encryptscript"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskPasswords(c.request), c.shown) << c.request;
}

}  // namespace
