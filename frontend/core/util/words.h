#pragma once
// Taking apart answers of korvhost, script lines and lines of the initialisation file.
// Words are separated by blanks and line feeds only; a word that begins with a double quote
// runs to the next double quote and keeps both. A tab or carriage return belongs to the word
// but is trimmed off its ends. Functions taking `std::string& text` consume it.

#include <string>
#include <vector>

namespace Korvane {

// Characters of code 32 or less.
bool IsBlankLike(char c);
std::string Trim(const std::string& text);
std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);

std::string GetFirstWord(const std::string& text);
std::string RemoveFirstWord(std::string& text);
// The n-th word (from 1); empty when there are fewer words or n < 1.
std::string GetNthWord(int n, const std::string& text);
// Removes n words and returns the last one removed (empty for n < 1, text unchanged).
std::string RemoveNWords(std::string& text, int n);
// The words before `endWord` (compared without case), joined by single blanks; the text is
// left starting with the end word.
std::string GetUntilWord(std::string& text, const std::string& endWord);
std::vector<std::string> WordsToStringList(std::string text);

// The first line with content, trimmed.
std::string RemoveFirstLine(std::string& text);
// The first line as it stands (a carriage return stays).
std::string RemoveFirstLineRaw(std::string& text);
// Trimmed newline-terminated lines; what follows the last line feed is ignored.
std::vector<std::string> LinesToStringList(const std::string& text);
// Newline-terminated lines; lines of 250 characters or more are cut into chunks of words
// ending in " \" that the server joins again.
std::vector<std::string> WrapLinesToStringList(const std::string& text);
// Every line, untrimmed; no empty last item for a text ending in a line feed.
std::vector<std::string> SplitLines(const std::string& text);

void ReplaceBlanks(std::string& text, char replacement);
// A word for a command line, as the server's word reader reads it back: unchanged, or in double
// quotes with a backslash before every inner quote when it is empty or holds a blank, tab,
// carriage return, line feed or double quote.
std::string QuotedWord(const std::string& text);
// A menu caption without its first "&".
std::string StripAmpersand(std::string text);

// A word for a command line as the server's word reader takes it back: unchanged, or, when it
// holds a blank, tab, carriage return, line feed or double quote, in double quotes with a
// backslash before every inner double quote.
std::string QuoteWord(const std::string& word);

}  // namespace Korvane
