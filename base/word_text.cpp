/*
 * Cuts texts into words at white space and makes small rewrites of whole texts. Two scanners
 * return the position where a run of white space or a word ends, and the word functions rest on
 * them. PopFirstWord shortens the caller's text from the front; splitting and the take-until
 * functions repeat it until a stop word turns up or the text is empty. Functions that must leave
 * their argument alone work on a copy.
 */
#include "base/word_text.h"

#include "base/char_class.h"

namespace QZ_Util {

namespace {
std::size_t SkipSpace(const std::string& text, std::size_t pos) {
    while (pos < text.size() && IsCSpace(text[pos])) ++pos;
    return pos;
}
std::size_t SkipWord(const std::string& text, std::size_t pos) {
    while (pos < text.size() && !IsCSpace(text[pos])) ++pos;
    return pos;
}
// Narrower than IsCSpace: a carriage return after a word stays in the text. Popping "a\r\nb"
// leaves "\r\nb", and the next pop skips both characters as leading white space.
bool IsPopSeparator(char ch) { return ch == ' ' || ch == '\n' || ch == '\t'; }

void AppendWord(std::string& joined, const std::string& word) {
    if (!joined.empty()) joined += ' ';
    joined += word;
}

// With the stop word "to", "a  b to c" returns "a b" and leaves "to c". Without a stop word in the
// text, all words are returned and the text ends empty.
template <class Equal>
std::string TakeWordsUntilWith(std::string& text, const std::string& stop, Equal equal) {
    std::string taken;
    while (!text.empty()) {
        std::string word = PopFirstWord(text);
        // Only white space was left, such as a final carriage return; it must not add a blank to
        // the result.
        if (word.empty()) break;
        if (equal(word, stop)) {
            // The stop word is already popped, so it is put back with one blank, even when nothing
            // follows it: the text is then "to ".
            text = word + " " + text;
            return taken;
        }
        AppendWord(taken, word);
    }
    text.clear();
    return taken;
}
}  // namespace

std::string FirstWord(const std::string& text) {
    const std::size_t begin = SkipSpace(text, 0);
    // For an empty or blank text begin equals the size, where substr gives an empty string instead
    // of throwing.
    return text.substr(begin, SkipWord(text, begin) - begin);
}

std::string NthWord(const std::string& text, int n) {
    if (n < 1) return {};
    std::size_t pos = 0;
    for (int i = 1;; ++i) {
        const std::size_t begin = SkipSpace(text, pos);
        // Also ends the search when n exceeds the number of words, trailing white space included:
        // "a " has no second word.
        if (begin == text.size()) return {};
        pos = SkipWord(text, begin);
        if (i == n) return text.substr(begin, pos - begin);
    }
}

std::string PopFirstWord(std::string& text) {
    const std::size_t begin = SkipSpace(text, 0);
    const std::size_t end = SkipWord(text, begin);
    std::string word = text.substr(begin, end - begin);
    std::size_t rest = end;
    while (rest < text.size() && IsPopSeparator(text[rest])) ++rest;
    text.erase(0, rest);  // with no word, everything was white space: the text empties
    if (word.empty()) text.clear();
    return word;
}

std::string PopFirstWords(std::string& text, int n) {
    if (n <= 0) return {};
    std::string words = PopFirstWord(text);
    // Popping 3 words from "a b" gives "a b " with a blank at the end.
    for (int i = 1; i < n; ++i) words += " " + PopFirstWord(text);
    return words;
}

std::string WordsBefore(const std::string& text, const std::string& stop) {
    std::string rest = text;
    return TakeWordsUntil(rest, stop);
}

std::string TakeWordsUntil(std::string& text, const std::string& stop) {
    return TakeWordsUntilWith(text, stop, [](const std::string& word, const std::string& s) { return word == s; });
}

std::string TakeWordsUntilNoCase(std::string& text, const std::string& stop) {
    // Lowered once here; each word is lowered only for the comparison, so the words returned keep
    // their case.
    const std::string lowerStop = ToLower(stop);
    return TakeWordsUntilWith(text, lowerStop,
                              [](const std::string& word, const std::string& s) { return ToLower(word) == s; });
}

void SplitWords(const std::string& text, std::vector<std::string>& words) {
    words.clear();
    // Each pop removes at least one character or clears the text, so the loop ends. A text of
    // blanks alone gives one empty word.
    std::string rest = text;
    while (!rest.empty()) words.push_back(PopFirstWord(rest));
}

std::string Trim(const std::string& text) {
    const std::size_t begin = SkipSpace(text, 0);
    // The end never moves below begin, so a text of white space alone gives an empty result.
    std::size_t end = text.size();
    while (end > begin && IsCSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string RemoveNewLine(const std::string& text) {
    std::string result = text;
    // The order matters: "\r\n" is removed whole, while "\n\r" loses only its carriage return.
    if (!result.empty() && result.back() == '\n') result.pop_back();
    if (!result.empty() && result.back() == '\r') result.pop_back();
    return result;
}

std::string RemoveQuotes(const std::string& text) {
    if (text.size() > 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

std::string StripErrorPrefix(const std::string& text) {
    const std::size_t bracket = text.find(']');
    return bracket == std::string::npos ? text : text.substr(bracket + 1);
}

std::string StripExecTime(const std::string& text) {
    const std::size_t brace = text.rfind('{');
    return brace == std::string::npos ? text : text.substr(0, brace);
}

std::string ToLower(const std::string& text) {
    std::string lower = text;
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;  // nothing to find; an empty pattern would match forever
    // Built by appending, so a text with many occurrences costs time linear in its length.
    std::string result;
    std::size_t pos = 0;
    // The search resumes behind each match in the source: replacing "aa" by "b" in "aaa" gives
    // "ba".
    for (std::size_t found = text.find(from); found != std::string::npos; found = text.find(from, pos)) {
        result.append(text, pos, found - pos).append(to);
        pos = found + from.size();
    }
    return result.append(text, pos);
}

std::string ToCSV(const std::string& text) {
    std::string csv = text;
    for (char& ch : csv) {
        // One pass with an else, so a blank made from a bracket does not become a comma: "(1 2)"
        // gives " 1,2 ".
        if (ch == ' ') ch = ',';
        else if (ch == '(' || ch == ')') ch = ' ';
    }
    return csv;
}

std::istream& operator>>(std::istream& is, std::vector<std::string>& lines) {
    lines.clear();
    for (std::string line; std::getline(is, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return is;
}

std::ostream& operator<<(std::ostream& os, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        os << lines[i];
        // Written as i + 1 because size() - 1 would wrap round for an empty list.
        if (i + 1 < lines.size()) os << std::endl;
    }
    return os;
}

}  // namespace QZ_Util
