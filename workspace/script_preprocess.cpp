#include <sstream>

#include "base/char_class.h"
#include "base/word_reader.h"
#include "base/word_text.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::FirstWord;

namespace {

std::vector<std::string> SplitParameters(const std::string& callParameters) {
    std::vector<std::string> parameters;
    std::istringstream in(callParameters);
    for (std::string word; QZ_Util::ReadWord(in, word);) {
        if (!word.empty()) parameters.push_back(word);
    }
    return parameters;
}

// "testlastanswer" and the lines up to "endanswer" become one line; `i` moves past the block.
std::string FoldExpectedAnswer(const std::vector<std::string>& lines, std::size_t& i) {
    std::string text = lines[i++];
    while (i < lines.size() && FirstWord(lines[i]) != "endanswer") {
        text = QZ_Util::RemoveNewLine(text) + " " + lines[i++];
    }
    if (i < lines.size()) ++i;  // the "endanswer" line itself is dropped
    return text;
}

// Larger numbers first, so "%p12" is not taken for "%p1" followed by "2".
void SubstituteParameters(std::string& line, const std::vector<std::string>& parameters) {
    if (line.find("%p") == std::string::npos) return;
    for (std::size_t k = parameters.size(); k >= 1; --k) {
        const std::string placeholder = "%p" + std::to_string(k);
        for (std::size_t pos = line.find(placeholder); pos != std::string::npos;
             pos = line.find(placeholder, pos + parameters[k - 1].size())) {
            line.replace(pos, placeholder.size(), parameters[k - 1]);
        }
    }
}

}  // namespace

void KorvsysCmdInt::PreProcessScript(const std::string& callParameters, std::vector<std::string>& lines,
                                     std::map<std::string, std::string>& localNames) {
    const std::vector<std::string> parameters = SplitParameters(callParameters);
    std::vector<std::string> prepared;
    for (std::size_t i = 0; i < lines.size();) {
        const std::size_t lineIndex = i;
        std::string line = FirstWord(lines[i]) == "testlastanswer" ? FoldExpectedAnswer(lines, i) : lines[i++];
        SubstituteParameters(line, parameters);
        if (line.find("$$") != std::string::npos) line = WithLocalNames(line, lineIndex + 1, localNames);
        prepared.push_back(std::move(line));
    }
    lines = std::move(prepared);
}

// Each "$$" occurrence, left to right, has its written name replaced by the run's unique name;
// the search goes on two characters after the occurrence, inside the replacement, so index parts
// such as "[$$i]" are prepared too. The text not yet searched is kept reversed, its front at the
// back: taking a character and putting a replacement in front cost no more than the characters
// they move, so a line is prepared in time linear in its length and its names' lengths.
std::string KorvsysCmdInt::WithLocalNames(const std::string& line, std::size_t lineNumber,
                                          std::map<std::string, std::string>& localNames) {
    std::string out;
    out.reserve(line.size());
    std::string rest(line.rbegin(), line.rend());
    const auto at = [&rest](std::size_t k) { return rest[rest.size() - 1 - k]; };
    for (;;) {
        while (rest.size() >= 2 && !(at(0) == '$' && at(1) == '$')) {
            out.push_back(rest.back());
            rest.pop_back();
        }
        if (rest.size() < 2) break;
        if (rest.size() > 2 && at(2) == ' ') {
            throw Error("[PreProcessScript] local var $$ with no name " + std::to_string(lineNumber));
        }
        // The written name: the first word after "$$" (white space before it skipped), cut before
        // its first "," and then its first ")". Only kMaxLocalNameLength + 1 of its characters
        // are ever looked at.
        std::size_t begin = 2;
        while (begin < rest.size() && QZ_Util::IsCSpace(at(begin))) ++begin;
        std::string written;
        for (std::size_t k = begin; k < rest.size(); ++k) {
            const char c = at(k);
            if (QZ_Util::IsCSpace(c) || c == ',' || c == ')') break;
            if (written.size() == kMaxLocalNameLength) {
                throw Error("[PreProcessScript] local var $$ name longer than " + std::to_string(kMaxLocalNameLength) +
                            " characters " + std::to_string(lineNumber));
            }
            written.push_back(c);
        }
        std::string localName = written;
        std::string indexPart;
        if (const std::size_t bracket = written.find('['); bracket != std::string::npos) {
            if (written.find(']', bracket) == std::string::npos) {
                throw Error("[KorvsysCmdInt::PreProcessScript] no matching ] for array name found");
            }
            localName = written.substr(0, bracket);
            indexPart = written.substr(bracket);
        } else {
            while (written.size() > 1 && written.back() == ']') written.pop_back();
            localName = written;
        }
        auto entry = localNames.find(localName);
        if (entry == localNames.end()) {
            std::string candidate;
            do {
                localVarNr = NextLocalVarNr(localVarNr);
                candidate = localName + "_" + std::to_string(localVarNr);
            } while (cmdInt.IsVar(candidate));
            entry = localNames.emplace(localName, candidate).first;
        }
        // The second "$" and as many characters as the (cut) written name has give way to the
        // unique name and the index part; the first "$" and the replacement's first character
        // are behind the next search's start.
        const std::string replacement = entry->second + indexPart;
        rest.resize(rest.size() - 2 - written.size());
        out.push_back('$');
        out.push_back(replacement.front());
        rest.append(replacement.rbegin(), replacement.rend() - 1);
    }
    out.append(rest.rbegin(), rest.rend());
    return out;
}

}  // namespace QZ_Korvcore_V3
