// The framed console line: padding counted in bytes up to 77, none from 77 on.

#include <gtest/gtest.h>

#include "plugins/print_box.h"
#include "tests/plugins/plugin_test_support.h"

namespace {

using QZ_PLUGIN_ENV::PrintBoxErrorLine;
using QZ_PLUGIN_ENV::PrintBoxLine;

// The framing bars are multi-byte UTF-8 texts, so the expected line is built from strings, and the
// padding covers the text between them alone.
TEST(PrintBox, PadsToSeventySevenBytes) {
    const std::string bar = "║";
    struct Case {
        std::string text;
        std::size_t blanks;
    } const cases[] = {
        {"", 77},
        {"0123456789", 67},
        {"déjà", 71},  // six bytes
        {std::string(76, 'x'), 1},
        {std::string(77, 'x'), 0},
        {std::string(90, 'x'), 0},
    };
    // A new capture in each pass leaves Text() holding the one line of this case.
    for (const Case& c : cases) {
        plugin_test::Capture out(std::cout);
        PrintBoxLine(c.text);
        EXPECT_EQ(out.Text(), bar + " " + c.text + std::string(c.blanks, ' ') + bar + "\n") << c.text;
    }
}

TEST(PrintBox, ErrorLineGoesToStandardError) {
    // Both streams are captured, so a line sent to the wrong one, or to both, fails the test.
    plugin_test::Capture out(std::cout);
    plugin_test::Capture err(std::cerr);
    PrintBoxErrorLine("0123456789");
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(), "║ 0123456789" + std::string(67, ' ') + "║\n");
}

TEST(PrintBox, RulesAreEightyCharactersWide) {
    plugin_test::Capture out(std::cout);
    QZ_PLUGIN_ENV::PrintBoxTop();
    QZ_PLUGIN_ENV::PrintBoxSeparator();
    QZ_PLUGIN_ENV::PrintBoxThinSeparator();
    QZ_PLUGIN_ENV::PrintBoxBottom();
    // The fill character takes three bytes in UTF-8, so it is appended as a string 78 times; with
    // the two corners that makes 80 characters but 240 bytes.
    auto rule = [](const char* left, const char* fill, const char* right) {
        std::string r = left;
        for (int i = 0; i < 78; ++i) r += fill;
        return r + right + "\n";
    };
    EXPECT_EQ(out.Text(), rule("╔", "═", "╗") + rule("╠", "═", "╣") + rule("╟", "─", "╢") + rule("╚", "═", "╝"));
}

}  // namespace
