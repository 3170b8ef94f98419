/*
 * Keeps the workspace's named scripts and reads script lines from requests and files. Definition
 * requests end in AddScript, which joins continuation lines before storing, so GetScript hands out
 * lines ready to run. Lines read from a file are returned unjoined, and the caller joins them.
 */
#include <fstream>

#include "base/word_text.h"
#include "interpreter/script_crypt.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/script_requests.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::operator>>;

std::vector<std::string> JoinContinuationLines(const std::vector<std::string>& lines) {
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The loop takes in several continued lines: "a\", "b\", "c" become the single line "a b
        // c".
        std::string text = lines[i];
        // A backslash on the last line has nothing to join and stays.
        while (!text.empty() && text.back() == '\\' && i + 1 < lines.size()) {
            text.back() = ' ';
            text += lines[++i];
        }
        joined.push_back(std::move(text));
    }
    return joined;
}

void KorvsysCmdInt::AddScript(const std::string& name, const std::vector<std::string>& lines) {
    // A script already stored under the name is replaced.
    scriptTable[name] = JoinContinuationLines(lines);
}

std::vector<std::string> KorvsysCmdInt::GetScript(const std::string& name) const {
    const auto it = scriptTable.find(name);
    if (it == scriptTable.end()) throw Error("[KorvsysCmdInt::GetScript] unknown script name: " + name);
    return it->second;
}

// An unknown name is ignored, unlike in GetScript.
void KorvsysCmdInt::RemoveScript(const std::string& name) { scriptTable.erase(name); }

void SetScript(std::istream& request, KorvsysCmdInt& workspace) {
    std::string word, name;
    // The hook passes the whole request, so the request word is read first and dropped.
    if (!(request >> word >> name)) throw Error("[SetScript] input error");
    std::vector<std::string> lines;
    request >> lines;
    workspace.AddScript(name, lines);
}

void SetScriptX(std::istream& request, KorvsysCmdInt& workspace) {
    std::string word, name, password;
    if (!(request >> word >> name >> password)) throw Error("[SetScriptX] input error");
    std::vector<std::string> lines;
    request >> lines;
    // The script is stored decrypted, so a later icall needs no password.
    workspace.AddScript(name, DecryptScriptLines(lines, password));
}

bool ReadScriptFile(const std::string& fileName, std::vector<std::string>& lines) {
    std::ifstream file(fileName);
    if (!file) return false;
    file >> lines;
    return true;
}

}  // namespace QZ_Korvcore_V3
