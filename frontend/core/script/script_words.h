#pragma once
// Small word helpers shared by the executor's statements.

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "frontend/core/script/script_executor.h"
#include "frontend/core/util/words.h"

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

// Words read from a text whose characters may have come from server values.
class WordReader {
public:
    explicit WordReader(ScriptExecutor::Substituted text) : text_(std::move(text)) {}
    explicit WordReader(const std::string& text) : text_{text, std::vector<bool>(text.size(), false)} {}

    std::string Next(bool* fromServer = nullptr) {
        std::string rest = text_.text.substr(offset_);
        const std::size_t before = rest.size();
        const std::string word = RemoveFirstWord(rest);
        const std::size_t used = before - rest.size();
        if (fromServer != nullptr) *fromServer = Tainted(offset_, used);
        offset_ += used;
        return word;
    }
    // What is left, leading blanks removed.
    std::string Rest(bool* fromServer = nullptr) {
        if (fromServer != nullptr) *fromServer = Tainted(offset_, text_.text.size() - offset_);
        return Trim(text_.text.substr(offset_));
    }

private:
    bool Tainted(std::size_t from, std::size_t count) const {
        for (std::size_t i = from; i < from + count && i < text_.text.size(); ++i) {
            if (text_.fromServer[i] && !IsBlankLike(text_.text[i])) return true;
        }
        return false;
    }

    ScriptExecutor::Substituted text_;
    std::size_t offset_ = 0;
};

}  // namespace Korvane::script_words
