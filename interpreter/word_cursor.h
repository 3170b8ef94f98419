#pragma once
// The words of a text one after the other, exactly as repeated PopFirstWord calls take them
// off its front, but in time linear in the text: a long expression or variable costs no more
// than its length.

#include <cstddef>
#include <string>

class WordCursor {
public:
    explicit WordCursor(const std::string& text) : text(text) {}
    // True when PopFirstWord would see an empty text.
    bool AtEnd() const { return pos >= text.size(); }
    // The next word; empty when only white space is left, which also ends the text.
    std::string Next();

private:
    const std::string& text;
    std::size_t pos = 0;
};
