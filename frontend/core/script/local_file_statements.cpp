// The local file statements: files of the front end's machine read and written for a
// script, allowed by the window's option; a file word that came from a server value needs the
// user's confirmation.

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/script/script_executor.h"
#include "frontend/core/script/script_words.h"
#include "frontend/core/util/text_files.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

using script_words::Unquoted;
using script_words::WordReader;

// The lines of a local script file, each ending in a line break; false when it cannot be read.
bool ReadScriptText(const std::string& fileName, std::string& text) {
    // Binary mode hands the bytes over unchanged, so the CR of a CR LF line is still at its end
    // and has to be dropped by the loop.
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return false;
    text.clear();
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // getline takes the line break away, so it is put back here, also after a last line that
        // had none: a file holding just "a" gives "a" and a line break, an empty file gives an
        // empty text.
        text += line + "\n";
    }
    return true;
}

struct ImageFileStatement {
    const char* keyword;
    LocalImageFile operation;
};

// Two keywords may share one operation, as lread_png and lreadpng do. The lookup takes the first
// entry whose keyword matches, so a keyword should appear once.
constexpr ImageFileStatement kImageFileStatements[] = {
    {"lread", LocalImageFile::Read},           {"lreadascii", LocalImageFile::ReadAscii},
    {"lwrite", LocalImageFile::Write},         {"lwriteascii", LocalImageFile::WriteAscii},
    {"lread_png", LocalImageFile::ReadPNG},    {"lreadpng", LocalImageFile::ReadPNG},
    {"lwrite_png", LocalImageFile::WritePNG},  {"lread_bmp", LocalImageFile::ReadBMP},
    {"lread_jpg", LocalImageFile::ReadJPG},    {"mclreadenvi", LocalImageFile::ReadENVI},
    {"lreadnumpy", LocalImageFile::ReadNumPy}, {"lwritenumpy", LocalImageFile::WriteNumPy},
};

// Each word listed here needs its own branch in ExecLocalFileStatement. Without one it would drop
// into the final image branch, which looks only in kImageFileStatements and would find no entry
// for it.
constexpr const char* kLocalFileKeywords[] = {
    "lcwd",       "lfilenamesindir", "lvarfromfile",         "lvartofile",         "larraytofile", "larrayfromfile",
    "lresetfile", "ltexttologfile",  "llastanswertologfile", "llasttimetologfile", "laddscript",   "laddscriptx",
};

}  // namespace

// Compares exactly, so the keyword must already be in lower case. ExecLocalFileStatement depends
// on this test, because its last branch takes whatever is left over to be an image keyword.
bool ScriptExecutor::IsLocalFileKeyword(const std::string& keyword) {
    for (const char* word : kLocalFileKeywords) {
        if (keyword == word) return true;
    }
    for (const auto& statement : kImageFileStatements) {
        if (keyword == statement.keyword) return true;
    }
    return false;
}

// The message ends in "on line " because Fail appends the line number.
void ScriptExecutor::CheckLocalFiles(const std::string& keyword) const {
    if (!localFilesAllowed_) Fail("local file statement " + keyword + " not allowed in this script, on line ");
}

// A file word written out in the script passes without a question. Statements call this before
// they touch the file or folder, since a refusal throws and must leave nothing read, written or
// changed.
void ScriptExecutor::CheckFileWord(const std::string& keyword, const std::string& file, bool fromServer) const {
    if (fromServer && !host_.Desktop().ConfirmServerFileWord(keyword, file)) {
        Fail("file name from a server value refused: " + file + ", on line ");
    }
}

bool ScriptExecutor::ExecLocalFileStatement(const std::string& keyword, const std::string& variable,
                                            const std::string& text, std::string& result) {
    // Only the assigning form of lvarfromfile is the client's.
    if (keyword == "lvarfromfile" && variable.empty()) return false;
    CheckLocalFiles(keyword);
    // Substitutes only when a branch calls it, so branches that split the raw text first are not
    // affected by values that contain blanks.
    const auto values = [&] { return WordReader(SubstituteVarValues(text)); };
    // A "$" file word replaced by its value.
    const auto fileValue = [&](const std::string& word, bool& fromServer) {
        // A lone "$" is kept as an ordinary word. For "$f" the server is sent "= $f" and its
        // answer becomes the file word, marked as coming from the server.
        fromServer = word.size() >= 2 && word.front() == '$';
        return fromServer ? Evaluate(word) : word;
    };
    if (keyword == "lcwd") {
        bool fromServer = false;
        const std::string folder = values().Rest(&fromServer);
        CheckFileWord(keyword, folder, fromServer);
        // chdir changes the folder of the whole process, so relative file names in later
        // statements, those of other script windows included, start from the new folder.
        if (chdir(Unquoted(folder).c_str()) != 0) throw EServerInterface("directory does not exists: " + folder);
    } else if (keyword == "lfilenamesindir") {
        // The raw text is split into mask and array before the mask is substituted. A mask value
        // with blanks therefore stays whole and cannot push the array name out of place.
        WordReader words(text);
        const std::string maskWord = words.Next();
        const std::string array = words.Next();
        bool fromServer = false;
        const std::string mask = WordReader(SubstituteVarValues(maskWord)).Rest(&fromServer);
        CheckFileWord(keyword, mask, fromServer);
        std::string names;
        const int count = FileNamesInDir(Unquoted(mask), names);
        // With no match there would be no value after the variable name in setvar, so a marker
        // text stands for the empty list.
        if (count == 0) names = "<empty_array>";
        // The names reach the array through a temporary server variable, so the order is fixed:
        // set it, convert it to the array, then remove it.
        server_.ExecCmd("setvar &$__lfilenamesindir " + names, false);
        server_.ExecCmd("vartoarray &$__lfilenamesindir " + array, false);
        server_.ExecCmd("removevar &$__lfilenamesindir ", false);
        result = std::to_string(count);
        // The count is always the statement's result; it is also assigned on the server when the
        // statement has the form "variable = lfilenamesindir ...".
        if (!variable.empty()) server_.ExecCmd(variable + " = " + result, true);
    } else if (keyword == "lvarfromfile") {
        bool fromServer = false;
        const std::string file = fileValue(WordReader(text).Next(), fromServer);
        CheckFileWord(keyword, file, fromServer);
        const std::string content = ReadFileToString(shell_, Unquoted(file));
        server_.ExecCmd(variable + " = \"" + content + "\"", true);
        result = content;
    } else if (keyword == "lvartofile") {
        WordReader words(text);
        // The file word is used as written, without evaluation; only the second word is sent to
        // the server for its value.
        const std::string file = words.Next();
        const std::string value = Evaluate(words.Next());
        AppendToFile(Unquoted(file), value);
    } else if (keyword == "larraytofile") {
        WordReader words(text);
        const std::string file = words.Next();
        // The server's answer is fetched before the file is opened for appending, so a server
        // error leaves the file as it was.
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
        // The third word names the terminator put after the entry. The words are read in separate
        // statements because each Next moves the reader on.
        AppendToFile(Unquoted(file), entry + TerminatorFromName(shell_, words.Next()));
    } else if (keyword == "llastanswertologfile" || keyword == "llasttimetologfile") {
        WordReader words(text);
        const std::string file = words.Next();
        const std::string entry = keyword == "llastanswertologfile" ? server_.LastAnswer() : server_.LastExecTime();
        AppendToFile(Unquoted(file), entry + TerminatorFromName(shell_, words.Next()));
    } else if (keyword == "laddscript" || keyword == "laddscriptx") {
        // Substitution comes before splitting here, so the name and the password may be "$" words
        // as well. The order is name, file and, for laddscriptx, password.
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
    } else {
        // The result is used without a test for the end of the table, which holds as long as the
        // caller lets through only keywords accepted by IsLocalFileKeyword.
        const auto image = std::find_if(std::begin(kImageFileStatements), std::end(kImageFileStatements),
                                        [&](const ImageFileStatement& s) { return keyword == s.keyword; });
        WordReader words = values();
        const std::string imageName = words.Next();
        bool fromServer = false;
        std::string file;
        std::string type;
        // lreadnumpy has a type after the file, so its file is a single word. The other image
        // statements take all remaining text as the file, which lets a name contain blanks.
        if (image->operation == LocalImageFile::ReadNumPy) {
            file = words.Next(&fromServer);
            type = words.Next();
        } else {
            file = words.Rest(&fromServer);
        }
        CheckFileWord(keyword, file, fromServer);
        // Only plain lwrite is diverted for a BMP name: the desktop then writes the image as
        // displayed, while other writes go through the server link. The word is passed with its
        // quotes, which LWriteBMP removes.
        if (image->operation == LocalImageFile::Write &&
            (file.find(".bmp") != std::string::npos || file.find(".BMP") != std::string::npos)) {
            LWriteBMP(file, imageName);
        } else {
            server_.ImageFile(image->operation, imageName, file, type);
        }
    }
    // Reached only on success. After an exception the counter stays on the failing line, so a
    // later Continue tries that line again.
    NextLine();
    return true;
}

void ScriptExecutor::LWriteBMP(const std::string& fileWord, const std::string& image) {
    BusyBracket busy(shell_, true);
    std::string file = fileWord;
    if (const auto first = fileWord.find('"'); first != std::string::npos) {
        const auto second = fileWord.find('"', first + 1);
        if (second == std::string::npos) throw EServerInterface("file name with single quote" + fileWord);
        // For "a b.bmp" in quotes, the quotes are at 0 and 8, so seven characters from position 1
        // are taken. A word without quotes is used whole.
        file = fileWord.substr(first + 1, second - first - 1);
    }
    host_.Desktop().WriteDisplayBMP(file, image);
}

}  // namespace Korvane
