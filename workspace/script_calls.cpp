/*
 * Runs the script a call request names: a plain file, an encrypted file or a script stored in the
 * workspace. Each call reads the name, then the parameters, fetches the lines and hands them to
 * ExecuteScript, whose result becomes the answer. Variables in the name and the password are
 * expanded here, while the parameters go on as written.
 */
#include "base/word_reader.h"
#include "interpreter/script_crypt.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/script_requests.h"

namespace QZ_Korvcore_V3 {

namespace {

// The remaining words, each after one blank; "$" names stay for the script line to expand.
std::string ReadCallParameters(std::istream& args) {
    std::string parameters;
    for (std::string word; args >> word;) parameters += " " + word;
    return parameters;
}

}  // namespace

void Call(std::istream& args, std::ostream& answer, KorvsysCmdInt& workspace) {
    std::string fileName;
    // An empty word counts as missing: ReadWord does not fail on a line end alone.
    if (!QZ_Util::ReadWord(args, fileName) || fileName.empty()) throw Error("[Call] input error");
    // Expansion comes before unquoting, so quotes that a variable's value brings in are handled
    // too.
    fileName = QZ_Util::Unquote(workspace.ExpandVars(fileName));
    const std::string parameters = ReadCallParameters(args);
    std::vector<std::string> lines;
    if (!ReadScriptFile(fileName, lines)) throw Error("[Call] unable to open file " + fileName);
    lines = JoinContinuationLines(lines);
    answer << workspace.ExecuteScript(fileName, parameters, lines);
}

void CallX(std::istream& args, std::ostream& answer, KorvsysCmdInt& workspace) {
    std::string fileName, password;
    QZ_Util::ReadWord(args, fileName);
    if (!(args >> password) || fileName.empty()) throw Error("[CallX] input error");
    fileName = QZ_Util::Unquote(workspace.ExpandVars(fileName));
    password = workspace.ExpandVars(password);
    const std::string parameters = ReadCallParameters(args);
    std::vector<std::string> lines;
    if (!ReadScriptFile(fileName, lines)) throw Error("[CallX] unable to open file " + fileName);
    // Decryption must come first: the backslashes that mark continued lines can be found only in
    // the decrypted text.
    lines = JoinContinuationLines(DecryptScriptLines(lines, password));
    answer << workspace.ExecuteScript(fileName, parameters, lines);
}

void ICall(std::istream& args, std::ostream& answer, KorvsysCmdInt& workspace) {
    std::string name;
    if (!(args >> name)) throw Error("[ICall] input error");
    name = workspace.ExpandVars(name);
    const std::string parameters = ReadCallParameters(args);
    // This is a copy, so ExecuteScript may rewrite the lines while the stored script stays as it
    // was. AddScript has already joined its continuation lines.
    std::vector<std::string> lines = workspace.GetScript(name);
    answer << workspace.ExecuteScript(name, parameters, lines);
}

}  // namespace QZ_Korvcore_V3
