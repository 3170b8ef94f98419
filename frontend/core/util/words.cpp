/*
 * Cuts text into words and lines, mostly by consuming a string from the front, and quotes words
 * for command lines. RemoveFirstWord is the basis of the word functions: counting, collecting up
 * to an end word, listing and wrapping all call it repeatedly on what it leaves behind. The line
 * functions differ in whether they trim, skip empty lines or accept a last line without a line
 * feed, so they are not interchangeable.
 */
#include "frontend/core/util/words.h"

#include <algorithm>
#include <cctype>

namespace Korvane {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\n'; }

std::string Lower(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Longest lines sent whole to the server, and the length at which a chunk of a longer one ends.
constexpr std::size_t kWrapLength = 250;
constexpr std::size_t kChunkLength = 200;

}  // namespace

// Without the cast, bytes above 127 would be negative where char is signed, and accented or UTF-8
// text would be trimmed as blank.
bool IsBlankLike(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string TrimLeft(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && IsBlankLike(text[begin])) ++begin;
    return text.substr(begin);
}

std::string TrimRight(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && IsBlankLike(text[end - 1])) --end;
    return text.substr(0, end);
}

std::string Trim(const std::string& text) { return TrimRight(TrimLeft(text)); }

std::string GetFirstWord(const std::string& text) {
    std::string copy = text;
    const std::string s = TrimLeft(copy);
    if (s.empty()) return "";
    if (s[0] == '"') {
        const auto close = s.find('"', 1);
        // A quote that is never closed makes the whole remaining text one word.
        return close == std::string::npos ? s : s.substr(0, close + 1);
    }
    const auto separator = std::find_if(s.begin(), s.end(), IsSeparator);
    return Trim(std::string(s.begin(), separator));
}

std::string RemoveFirstWord(std::string& text) {
    text = TrimLeft(text);
    if (text.empty()) return "";
    if (text[0] == '"') {
        const auto close = text.find('"', 1);
        if (close == std::string::npos) {
            const std::string word = Trim(text);
            text.clear();
            return word;
        }
        // The word ends at the closing quote even when no blank follows, so "a b"c yields the
        // quoted a b and leaves c.
        const std::string word = Trim(text.substr(0, close + 1));
        text = TrimLeft(text.substr(close + 1));
        return word;
    }
    const auto separator = std::find_if(text.begin(), text.end(), IsSeparator);
    // A separator as the very last character leaves nothing behind the word either.
    if (separator == text.end() || separator + 1 == text.end()) {
        const std::string word = Trim(text);
        text.clear();
        return word;
    }
    // Trimming drops a carriage return or tab before the separator: "a\r\nb" gives "a" and leaves
    // "b".
    const std::string word = Trim(std::string(text.begin(), separator));
    text = TrimLeft(std::string(separator, text.end()));
    return word;
}

std::string GetNthWord(int n, const std::string& text) {
    std::string copy = text;
    return RemoveNWords(copy, n);
}

std::string RemoveNWords(std::string& text, int n) {
    std::string word;
    // Once the text runs out, further calls return an empty word, so asking for more words than
    // there are gives "" rather than the last one found.
    for (int i = 0; i < n; ++i) word = RemoveFirstWord(text);
    return word;
}

std::string GetUntilWord(std::string& text, const std::string& endWord) {
    const std::string end = Lower(endWord);
    std::string word = RemoveFirstWord(text);
    if (Lower(word) == end) {
        // The end word was already taken off to compare it, so it is put back in its original case
        // for the caller to read next.
        text = word + " " + text;
        return "";
    }
    std::string result = word;
    // If the end word never comes, the loop uses up the text and the result holds all its words.
    while (!text.empty()) {
        word = RemoveFirstWord(text);
        if (Lower(word) == end) {
            text = word + " " + text;
            break;
        }
        result += " " + word;
    }
    return result;
}

std::vector<std::string> WordsToStringList(std::string text) {
    std::vector<std::string> words;
    while (!text.empty()) words.push_back(RemoveFirstWord(text));
    return words;
}

std::string RemoveFirstLine(std::string& text) {
    text = TrimLeft(text);
    const auto feed = text.find('\n');
    if (feed == std::string::npos || feed + 1 == text.size()) {
        const std::string line = Trim(text);
        text.clear();
        return line;
    }
    const std::string line = Trim(text.substr(0, feed));
    // The remainder still starts with the line feed; TrimLeft removes it together with any blank
    // lines and indentation that follow.
    text = TrimLeft(text.substr(feed));
    return line;
}

std::string RemoveFirstLineRaw(std::string& text) {
    const auto feed = text.find('\n');
    if (feed == std::string::npos || feed + 1 >= text.size()) {
        const std::string line = Trim(text);
        text.clear();
        return line;
    }
    const std::string line = text.substr(0, feed);
    // Just one line feed is removed, so an empty line survives: "a\n\nb" gives "a", then "", then
    // "b".
    text.erase(0, feed + 1);
    return line;
}

namespace {
// The non-empty newline-terminated lines of a text, as they stand.
std::vector<std::string> TerminatedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass needs a line feed, so an unterminated tail is dropped: "a\n\nb" gives just "a",
    // the empty line being skipped by the length test.
    for (std::size_t feed; (feed = text.find('\n', start)) != std::string::npos; start = feed + 1) {
        if (feed > start) lines.push_back(text.substr(start, feed - start));
    }
    return lines;
}
}  // namespace

std::vector<std::string> LinesToStringList(const std::string& text) {
    std::vector<std::string> lines = TerminatedLines(text);
    for (auto& line : lines) line = Trim(line);
    return lines;
}

std::vector<std::string> WrapLinesToStringList(const std::string& text) {
    std::vector<std::string> result;
    for (std::string line : TerminatedLines(text)) {
        line = TrimRight(line);
        if (line.size() < kWrapLength) {
            result.push_back(line);
            continue;
        }
        // The length is tested before a word is added, so a chunk may pass 200 characters but no
        // word is split. Six words of 49 characters make a line of 299: four words with their
        // blanks fill 200 and get the backslash, and two go into the last chunk. Runs of blanks
        // between words shrink to one.
        while (!line.empty()) {
            std::string chunk;
            while (!line.empty() && chunk.size() < kChunkLength) chunk += RemoveFirstWord(line) + " ";
            if (!line.empty()) chunk += "\\";
            result.push_back(chunk);
        }
    }
    return result;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t feed; (feed = text.find('\n', start)) != std::string::npos; start = feed + 1) {
        lines.push_back(text.substr(start, feed - start));
    }
    // A last line without a line feed is kept here, unlike in TerminatedLines.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

void ReplaceBlanks(std::string& text, char replacement) { std::replace(text.begin(), text.end(), ' ', replacement); }

std::string QuotedWord(const std::string& text) {
    // An empty text must be quoted, since without the quotes it would vanish from the command line
    // and shift the words after it.
    if (!text.empty() && text.find_first_of(" \t\r\n\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string StripAmpersand(std::string text) {
    const auto amp = text.find('&');
    if (amp != std::string::npos) text.erase(amp, 1);
    return text;
}

std::string QuoteWord(const std::string& word) {
    // An empty word holds none of these characters and comes back unquoted, which is the
    // difference from QuotedWord.
    if (word.find_first_of(" \t\r\n\"") == std::string::npos) return word;
    std::string quoted = "\"";
    for (const char c : word) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace Korvane
