#include <gtest/gtest.h>

#include "base/word_text.h"
#include "interpreter/word_cursor.h"

namespace {

// The cursor takes the same words, in the same number, as PopFirstWord on a shrinking copy.
TEST(WordCursor, TakesTheWordsPopFirstWordTakes) {
    const char* texts[] = {"", "a", "  red green\tblue ", "   ", "a\r", "x\r\ny", "a \v b", "\f", "one  two\n\n"};
    for (const std::string text : texts) {
        std::vector<std::string> popped;
        for (std::string rest = text; !rest.empty();) popped.push_back(QZ_Util::PopFirstWord(rest));
        std::vector<std::string> taken;
        for (WordCursor words(text); !words.AtEnd();) taken.push_back(words.Next());
        EXPECT_EQ(taken, popped) << text;
    }
}

}  // namespace
