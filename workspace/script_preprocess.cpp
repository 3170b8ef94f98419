#include <sstream>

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

        for (std::size_t pos = line.find("$$"); pos != std::string::npos; pos = line.find("$$", pos + 2)) {
            if (pos + 2 < line.size() && line[pos + 2] == ' ') {
                throw Error("[PreProcessScript] local var $$ with no name " + std::to_string(lineIndex + 1));
            }
            std::string written = FirstWord(line.substr(pos + 2));
            written = written.substr(0, written.find(','));
            written = written.substr(0, written.find(')'));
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
            line.replace(pos + 1, 1 + written.size(), entry->second + indexPart);
        }
        prepared.push_back(std::move(line));
    }
    lines = std::move(prepared);
}

}  // namespace QZ_Korvcore_V3
