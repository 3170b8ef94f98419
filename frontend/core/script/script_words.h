#pragma once
// Small word helpers shared by the executor's statements.

#include <algorithm>
#include <cctype>
#include <string>

namespace Korvane::script_words {

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A file word without the double quotes of the word reader.
inline std::string Unquoted(const std::string& word) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
    return word;
}

}  // namespace Korvane::script_words
