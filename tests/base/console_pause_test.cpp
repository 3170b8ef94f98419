/*
 * Checks that WaitForEnter prints its prompt and takes one character, or returns when the input is
 * exhausted, by swapping the buffers of std::cin and std::cout while a guard object lives.
 */
#include "base/console_pause.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {
// Runs WaitForEnter with standard input and output replaced by strings.
struct RedirectedConsole {
    std::istringstream in;
    std::ostringstream out;
    // Declared after in and out: members initialise in declaration order, and the initialisers of
    // these two need both string buffers.
    std::streambuf* oldIn;
    std::streambuf* oldOut;
    explicit RedirectedConsole(const std::string& input)
        : in(input), oldIn(std::cin.rdbuf(in.rdbuf())), oldOut(std::cout.rdbuf(out.rdbuf())) {}
    ~RedirectedConsole() {
        std::cin.rdbuf(oldIn);
        std::cout.rdbuf(oldOut);
        std::cin.clear();
    }
};
}  // namespace

TEST(WaitForEnter, TakesOneCharacter) {
    RedirectedConsole console("\nrest");
    QZ_Util::WaitForEnter();
    EXPECT_EQ(console.out.str(), "hit the enter key ....\n");
    EXPECT_EQ(console.in.get(), 'r');
}

TEST(WaitForEnter, ExhaustedInputEndsTheWait) {
    RedirectedConsole console("");
    QZ_Util::WaitForEnter();
    EXPECT_EQ(console.out.str(), "hit the enter key ....\n");
    EXPECT_TRUE(std::cin.good());
}
