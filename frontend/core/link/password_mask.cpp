/*
 * Replaces the password word of a request by its position. The first line is cut into spans of the
 * original text, the lower-cased command name selects which word is the password, and that span
 * alone is overwritten, so the rest keeps its case and spacing.
 */
#include "frontend/core/link/password_mask.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Korvane {
namespace {

struct Span {
    std::size_t begin, end;
};

// Words of the first line, by the word rules: blanks separate, a double-quoted word is one.
std::vector<Span> WordsOfFirstLine(const std::string& text) {
    const std::size_t lineEnd = std::min(text.find('\n'), text.size());
    std::vector<Span> words;
    for (std::size_t pos = 0;;) {
        while (pos < lineEnd && text[pos] == ' ') ++pos;
        if (pos >= lineEnd) break;
        const std::size_t begin = pos;
        if (text[pos] == '"') {
            const std::size_t close = text.find('"', pos + 1);
            // A quote left open runs to the end of the line, so the password's tail cannot fall
            // outside the word.
            pos = close == std::string::npos || close >= lineEnd ? lineEnd : close + 1;
        } else {
            while (pos < lineEnd && text[pos] != ' ') ++pos;
        }
        words.push_back({begin, pos});
    }
    return words;
}

}  // namespace

std::string MaskPassword(const std::string& request) {
    const std::vector<Span> words = WordsOfFirstLine(request);
    const auto word = [&](std::size_t i) {
        if (i >= words.size()) return std::string();
        std::string w = request.substr(words[i].begin, words[i].end - words[i].begin);
        std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
        return w;
    };
    std::size_t command = 0;
    // For "$r = callx s pw" the command is word 2 and the password word 4; without the assignment
    // they are words 0 and 2.
    if (word(0).starts_with('$') && word(1) == "=") command = 2;
    const std::string name = word(command);
    std::size_t index = 0;
    if (name == "encryptscript" || name == "decryptscript") index = command + 1;
    else if (name == "setscriptx" || name == "callx" || name == "lcallx") index = command + 2;
    else if (name == "addscriptx" || name == "laddscriptx") index = command + 3;
    else return request;
    // The password word was not given, so there is nothing to hide.
    if (index >= words.size()) return request;
    std::string masked = request;
    masked.replace(words[index].begin, words[index].end - words[index].begin, "***");
    return masked;
}

}  // namespace Korvane
