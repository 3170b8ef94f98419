// Statements only the client can carry out: image windows, local files, the server's script
// table from local files, refreshes, breakpoints and the expected-answer block.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/script/script_executor.h"
#include "frontend/core/script/script_words.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/text_files.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

using script_words::Lower;
using script_words::Unquoted;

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

std::string CurrentFolder() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

// The lines of a local script file, each ending in a line break; false when it cannot be read.
bool ReadScriptText(const std::string& fileName, std::string& text) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return false;
    text.clear();
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line + "\n";
    }
    return true;
}

struct ImageFileStatement {
    const char* keyword;
    LocalImageFile operation;
};

constexpr ImageFileStatement kImageFileStatements[] = {
    {"lread", LocalImageFile::Read},          {"lreadascii", LocalImageFile::ReadAscii},
    {"lwrite", LocalImageFile::Write},        {"lwriteascii", LocalImageFile::WriteAscii},
    {"lread_png", LocalImageFile::ReadPNG},   {"lreadpng", LocalImageFile::ReadPNG},
    {"lwrite_png", LocalImageFile::WritePNG}, {"lread_bmp", LocalImageFile::ReadBMP},
    {"lread_jpg", LocalImageFile::ReadJPG},   {"mclreadenvi", LocalImageFile::ReadENVI},
    {"lreadnumpy", LocalImageFile::ReadNumPy}, {"lwritenumpy", LocalImageFile::WriteNumPy},
};

constexpr const char* kLocalFileKeywords[] = {
    "lcwd",           "lfilenamesindir", "lvarfromfile",         "lvartofile",          "larraytofile",
    "larrayfromfile", "lresetfile",      "ltexttologfile",       "llastanswertologfile", "llasttimetologfile",
    "laddscript",     "laddscriptx",
};

bool IsLocalFileKeyword(const std::string& keyword) {
    for (const char* word : kLocalFileKeywords) {
        if (keyword == word) return true;
    }
    for (const auto& statement : kImageFileStatements) {
        if (keyword == statement.keyword) return true;
    }
    return false;
}

}  // namespace

void ScriptExecutor::CheckLocalFiles(const std::string& keyword) const {
    if (!localFilesAllowed_) Fail("local file statement " + keyword + " not allowed in this script, on line ");
}

void ScriptExecutor::CheckFileWord(const std::string& keyword, const std::string& file, bool fromServer) const {
    if (fromServer && !host_.ConfirmServerFileWord(keyword, file)) {
        Fail("file name from a server value refused: " + file + ", on line ");
    }
}

bool ScriptExecutor::ExecClientStatement(const std::string& line, std::string& result) {
    std::string text = line;
    std::string keyword = Lower(RemoveFirstWord(text));
    // "$var = <keyword> ...": the assigning forms.
    std::string variable;
    if (keyword.starts_with('$') && GetFirstWord(text) == "=") {
        const std::string assigned = Lower(GetNthWord(2, text));
        if (assigned != "lpwd" && assigned != "lfilenamesindir" && assigned != "lvarfromfile" &&
            assigned != "isserverscript") {
            return false;
        }
        variable = GetFirstWord(line);
        RemoveNWords(text, 2);
        keyword = assigned;
    }
    if (IsLocalFileKeyword(keyword)) CheckLocalFiles(keyword);
    const auto values = [&] { return WordReader(SubstituteVarValues(text)); };
    // A "$" file word replaced by its value.
    const auto fileValue = [&](std::string word, bool& fromServer) {
        fromServer = word.size() >= 2 && word.front() == '$';
        return fromServer ? Evaluate(word) : word;
    };

    if (keyword == "display") {
        const std::string image = values().Next();
        if (GetFirstWord(server_.ExecCmd("isimage " + image, false)) != "ok") {
            throw EServerInterface("unknown image: " + image);
        }
        host_.DisplayImage(image);
    } else if (keyword == "move") {
        WordReader words = values();
        const std::string image = words.Next();
        const auto top = StrToIntDef(words.Next(), 100);
        const auto left = StrToIntDef(words.Next(), 100);
        if (!host_.HasImageWindow(image)) Fail("unknown image: " + image + " used on line ");
        const auto clamp = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
        host_.MoveImageWindow(image, clamp(top), clamp(left));
    } else if (keyword == "setlut") {
        WordReader words = values();
        const std::string image = words.Next();
        result = server_.ExecCmd("setlut " + image + " " + words.Next(), true);
    } else if (keyword == "changeimagename") {
        WordReader words = values();
        const std::string oldName = words.Next();
        const std::string newName = words.Next();
        if (!host_.HasImageWindow(oldName)) Fail("unknown image name at line ");
        result = server_.ExecCmd("changeimagename " + oldName + " " + newName, true);
        host_.RenameImageWindow(oldName, newName);
    } else if (keyword == "closeimage") {
        const std::string image = values().Next();
        if (!host_.HasImageWindow(image)) Fail("unknown image name at line ");
        host_.CloseImageWindow(image);
    } else if (keyword == "lcwd") {
        bool fromServer = false;
        const std::string folder = values().Rest(&fromServer);
        CheckFileWord(keyword, folder, fromServer);
        if (chdir(Unquoted(folder).c_str()) != 0) throw EServerInterface("directory does not exists: " + folder);
    } else if (keyword == "lpwd") {
        result = "\"" + CurrentFolder() + "\"";
        if (!variable.empty()) server_.ExecCmd(variable + " = " + result, true);
    } else if (keyword == "lfilenamesindir") {
        WordReader words(text);
        const std::string maskWord = words.Next();
        const std::string array = words.Next();
        bool fromServer = false;
        const std::string mask = WordReader(SubstituteVarValues(maskWord)).Rest(&fromServer);
        CheckFileWord(keyword, mask, fromServer);
        std::string names;
        const int count = FileNamesInDir(Unquoted(mask), names);
        if (count == 0) names = "<empty_array>";
        server_.ExecCmd("setvar &$__lfilenamesindir " + names, false);
        server_.ExecCmd("vartoarray &$__lfilenamesindir " + array, false);
        server_.ExecCmd("removevar &$__lfilenamesindir ", false);
        result = std::to_string(count);
        if (!variable.empty()) server_.ExecCmd(variable + " = " + result, true);
    } else if (keyword == "lvarfromfile") {
        if (variable.empty()) return false;
        bool fromServer = false;
        const std::string file = fileValue(WordReader(text).Next(), fromServer);
        CheckFileWord(keyword, file, fromServer);
        const std::string content = ReadFileToString(shell_, Unquoted(file));
        server_.ExecCmd(variable + " = \"" + content + "\"", true);
        result = content;
    } else if (keyword == "lvartofile") {
        WordReader words(text);
        const std::string file = words.Next();
        const std::string value = Evaluate(words.Next());
        AppendToFile(Unquoted(file), value);
    } else if (keyword == "larraytofile") {
        WordReader words(text);
        const std::string file = words.Next();
        const std::string content = server_.ExecCmd("LArrayToFile " + words.Next(), false);
        AppendToFile(Unquoted(file), content);
    } else if (keyword == "larrayfromfile") {
        WordReader words(text);
        bool fromServer = false;
        const std::string file = fileValue(words.Next(), fromServer);
        CheckFileWord(keyword, file, fromServer);
        const std::string array = words.Next();
        const std::string content = ReadFileToString(shell_, Unquoted(file));
        server_.ExecWithText("LArrayFromFile " + array, content);
    } else if (keyword == "lresetfile") {
        CreateEmptyFile(Unquoted(WordReader(text).Next()));
    } else if (keyword == "ltexttologfile") {
        WordReader words(text);
        const std::string file = words.Next();
        const std::string entry = words.Next();
        AppendToFile(Unquoted(file), entry + TerminatorFromName(shell_, words.Next()));
    } else if (keyword == "llastanswertologfile" || keyword == "llasttimetologfile") {
        WordReader words(text);
        const std::string file = words.Next();
        const std::string entry = keyword == "llastanswertologfile" ? server_.LastAnswer() : server_.LastExecTime();
        AppendToFile(Unquoted(file), entry + TerminatorFromName(shell_, words.Next()));
    } else if (keyword == "laddscript" || keyword == "laddscriptx") {
        WordReader words = values();
        const std::string name = words.Next();
        bool fromServer = false;
        const std::string file = words.Next(&fromServer);
        const std::string password = keyword == "laddscriptx" ? words.Next() : std::string();
        CheckFileWord(keyword, file, fromServer);
        std::string script;
        if (!ReadScriptText(Unquoted(file), script)) throw EServerInterface("script file does not exists: " + file);
        result = server_.ExecCmd(keyword == "laddscript" ? "setscript " + name + " " + script
                                                         : "setscriptx " + name + " " + password + " " + script,
                                 true);
    } else if (keyword == "synchronise" || keyword == "syncimages" || keyword == "syncvars") {
        if (keyword != "syncvars") host_.SynchroniseImages();
        if (keyword != "syncimages") host_.SynchroniseVars();
    } else if (keyword == "testlastanswer") {
        // Only the keyword alone opens a block; a line that carries its expected answer goes
        // to the server as it stands, as the server's own script engine takes it.
        if (!Trim(text).empty()) return false;
        std::string expected;
        NextLine();
        while (programCounter_ < static_cast<int>(lines_.size()) && lines_[programCounter_] != "endanswer") {
            expected += " " + Trim(lines_[programCounter_]);
            NextLine();
        }
        result = server_.ExecCmd("testlastanswer " + expected, true);
        if (programCounter_ >= static_cast<int>(lines_.size())) return true;
    } else if (keyword == "disablebreak") {
        ++state_.breakDisableCount;
    } else if (keyword == "enablebreak") {
        if (state_.breakDisableCount > 0) --state_.breakDisableCount;
    } else if (keyword == "isserverscript") {
        result = "false";
        if (!variable.empty()) server_.ExecCmd(variable + " = false", true);
    } else {
        const auto image = std::find_if(std::begin(kImageFileStatements), std::end(kImageFileStatements),
                                        [&](const ImageFileStatement& s) { return keyword == s.keyword; });
        if (image == std::end(kImageFileStatements)) return false;
        WordReader words = values();
        const std::string imageName = words.Next();
        bool fromServer = false;
        std::string file;
        std::string type;
        if (image->operation == LocalImageFile::ReadNumPy) {
            file = words.Next(&fromServer);
            type = words.Next();
        } else {
            file = words.Rest(&fromServer);
        }
        CheckFileWord(keyword, file, fromServer);
        if (image->operation == LocalImageFile::Write &&
            (file.find(".bmp") != std::string::npos || file.find(".BMP") != std::string::npos)) {
            LWriteBMP(file, imageName);
        } else {
            server_.ImageFile(image->operation, imageName, file, type);
        }
    }
    NextLine();
    return true;
}

void ScriptExecutor::LWriteBMP(const std::string& fileWord, const std::string& image) {
    BusyBracket busy(shell_, true);
    std::string file = fileWord;
    if (const auto first = fileWord.find('"'); first != std::string::npos) {
        const auto second = fileWord.find('"', first + 1);
        if (second == std::string::npos) throw EServerInterface("file name with single quote" + fileWord);
        file = fileWord.substr(first + 1, second - first - 1);
    }
    host_.WriteDisplayBMP(file, image);
}

}  // namespace Korvane
