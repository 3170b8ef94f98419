#pragma once
// Reading and writing of words: a run of non-blank characters, or a double-quoted text that
// may hold blanks (\" inside stands for a quote). Command arguments and the names stored in
// text files go through ReadWord; WriteQuoted writes a text so that ReadWord reads it back.

#include <istream>
#include <ostream>
#include <string>

namespace QZ_Util {

// Reads one word; `word` is always replaced (empty when nothing could be read). Exactly one
// delimiter after the word is consumed. Callers test the stream state as after `>>`.
std::istream& ReadWord(std::istream& is, std::string& word);

// The written form of `text`: unchanged unless it holds a line feed, tab, carriage return,
// double quote or blank; then in double quotes with a backslash before every inner quote.
std::string Quote(const std::string& text);

std::ostream& WriteQuoted(std::ostream& os, const std::string& text);

// Quote(text) in one shared buffer; valid until the next call. Request thread only.
const char* QuotedCStr(const std::string& text);

// A text starting with a double quote loses it (and a closing quote at its end); every quote
// in between gets a backslash in front. Other texts are returned unchanged.
std::string Unquote(std::string text);
std::string Unquote(const char* text);

}  // namespace QZ_Util
