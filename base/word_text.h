#pragma once
// Taking command lines and answers apart word by word. Words are delimited by the six
// white-space characters of the C locale. Functions taking a text by reference change it.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace QZ_Util {

std::string FirstWord(const std::string& text);
std::string NthWord(const std::string& text, int n);  // n counts from 1; empty when absent

// Removes the first word and the blanks, line feeds and tabs after it (only those three).
std::string PopFirstWord(std::string& text);
// n words popped and joined by blanks; a missing word still adds its blank.
std::string PopFirstWords(std::string& text, int n);

// The words before the first word equal to `stop`, joined by single blanks.
std::string WordsBefore(const std::string& text, const std::string& stop);
// Pops the words before `stop`; the text then starts with the stop word again.
std::string TakeWordsUntil(std::string& text, const std::string& stop);
std::string TakeWordsUntilNoCase(std::string& text, const std::string& stop);

// PopFirstWord results until the text is used up (a trailing carriage return gives a final
// empty word).
void SplitWords(const std::string& text, std::vector<std::string>& words);

std::string Trim(const std::string& text);
std::string RemoveNewLine(const std::string& text);  // one "\n", then one "\r"
std::string RemoveQuotes(const std::string& text);  // "x" -> x when longer than two characters
std::string StripErrorPrefix(const std::string& text);  // what follows the first ]
std::string StripExecTime(const std::string& text);  // what precedes the last {
std::string ToLower(const std::string& text);  // A to Z only
// Each occurrence of `from` (not empty) replaced; replacements are not searched again.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);
std::string ToCSV(const std::string& text);  // blank -> comma, round bracket -> blank

// All lines of the stream, without line feed and one trailing carriage return; leaves the
// stream failed.
std::istream& operator>>(std::istream& is, std::vector<std::string>& lines);
// The lines with a line end (and flush) between them, none after the last.
std::ostream& operator<<(std::ostream& os, const std::vector<std::string>& lines);

}  // namespace QZ_Util
