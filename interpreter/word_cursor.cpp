#include "interpreter/word_cursor.h"

#include "base/char_class.h"

std::string WordCursor::Next() {
    std::size_t begin = pos;
    while (begin < text.size() && QZ_Util::IsCSpace(text[begin])) ++begin;
    std::size_t end = begin;
    while (end < text.size() && !QZ_Util::IsCSpace(text[end])) ++end;
    if (begin == end) {
        pos = text.size();
        return {};
    }
    // Only blanks, line feeds and tabs after the word are taken with it.
    pos = end;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\t')) ++pos;
    return text.substr(begin, end - begin);
}
