// The clx_ commands over CLXMap, the process-wide table of lexicons by name. The plain forms
// speak in class names, the raw forms in class ids.

#include "commands/lexicon/lexicon_cmds.h"

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/number_text.h"
#include "base/word_text.h"
#include "classifiers/lexicon/class_lexicon.h"
#include "interpreter/command_args.h"
#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

using QZ_ClassLexicon::ClassLexicon;
using QZ_ClassLexicon::Optimize;

namespace {

// Names compare byte by byte; touched by the request thread only.
std::map<std::string, std::unique_ptr<ClassLexicon>>& CLXMap() {
    // The map is built on first use and owns its lexicons, so erasing or overwriting an entry
    // destroys the lexicon and ends every reference to it.
    static std::map<std::string, std::unique_ptr<ClassLexicon>> map;
    return map;
}

// An unknown name is no error here, which lets the create command call this whether or not the
// name is taken.
void DeleteCLX(const std::string& name) { CLXMap().erase(name); }

ClassLexicon& LexiconOf(const std::string& name, const char* operation) {
    // A lookup with find leaves the map unchanged. The index operator would insert an empty
    // pointer under an unknown name, and the dereference below would then hit it.
    const auto it = CLXMap().find(name);
    if (it == CLXMap().end()) throw Error(operation, "unknown class lexicon name: " + name);
    return *it->second;
}

// A failed read gives an empty string and no exception, so callers test the stream afterwards.
std::string ReadPlain(std::istream& args) {
    std::string word;
    args >> word;
    return word;
}

// The rest of the line after the lexicon name; nothing left fails the stream.
std::string ReadRestOfLine(std::istream& args) {
    std::string rest;
    std::getline(args, rest);
    return rest;
}

// The role goes into the message because a command may take two references, and the user has to
// see which one was refused.
std::string VariableOf(const std::string& word, const char* operation, const char* role) {
    if (word.size() < 3 || word.compare(0, 2, "&$") != 0)
        throw Error(operation, std::string(role) + ": expected a reference to a var (starts with &$)");
    return word.substr(2);
}

// The text is taken by value because each PopFirstWord shortens it. "1 4 2" becomes the ids 1, 4,
// 2. The loop tests at its end, so even an empty text goes through one conversion.
QZ_ClassLexicon::Word IdsOfText(std::string text) {
    QZ_ClassLexicon::Word ids;
    do {
        ids.push_back(QZ_Util::StrToInt(QZ_Util::PopFirstWord(text)));
    } while (!text.empty());
    return ids;
}

// Reads the name and the rest of the line, finds the lexicon and hands both on.
template <class Fn>
void WordCmd(std::istream& args, const char* operation, Fn&& fn) {
    const std::string name = ReadNameWord(args);
    const std::string text = ReadRestOfLine(args);
    // One test covers both reads, and it runs before the lookup, so incomplete input is reported
    // ahead of an unknown lexicon.
    CheckInput(args, operation);
    fn(LexiconOf(name, operation), text);
}

void CLX_AddWordCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    // Passing a string selects the AddWord overload for text; the raw command passes a Word of ids
    // to the other one.
    WordCmd(args, "CLX_AddWordCmd", [](ClassLexicon& lexicon, const std::string& text) { lexicon.AddWord(text); });
}

void CLX_RemoveWordCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    WordCmd(args, "CLX_RemoveWordCmd",
            [](ClassLexicon& lexicon, const std::string& text) { lexicon.RemoveWord(text); });
}

void CLX_AddRawWord(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    WordCmd(args, "CLX_AddRawWord",
            [](ClassLexicon& lexicon, const std::string& text) { lexicon.AddWord(IdsOfText(text)); });
}

void CLX_RemoveRawWordCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    WordCmd(args, "CLX_RemoveRawWordCmd",
            [](ClassLexicon& lexicon, const std::string& text) { lexicon.RemoveWord(IdsOfText(text)); });
}

// The commands that only name a lexicon.
template <class Fn>
void NamedCmd(std::istream& args, const char* operation, Fn&& fn) {
    const std::string name = ReadNameWord(args);
    CheckInput(args, operation);
    fn(LexiconOf(name, operation));
}

void CLX_Clear(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    NamedCmd(args, "CLX_Clear", [](ClassLexicon& lexicon) { lexicon.Clear(); });
}

void CLX_NrClasses(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    NamedCmd(args, "CLX_NrClasses", [&](ClassLexicon& lexicon) { reply << lexicon.NrClasses(); });
}

void CLX_NrWords(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    NamedCmd(args, "CLX_NrWords", [&](ClassLexicon& lexicon) { reply << lexicon.NrWords(); });
}

void CLX_Delete(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    const std::string name = ReadNameWord(args);
    CheckInput(args, "CLX_Delete");
    // Called only for its exception: the erase below would accept an unknown name in silence.
    LexiconOf(name, "CLX_Delete");
    DeleteCLX(name);
}

void CLX_CreateClassLexiconCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "CLX_CreateClassLexiconCmd";
    const std::string name = ReadNameWord(args);
    QZ_BPN::ClassTab classTab;
    // The table is read only once the name has succeeded; the test below then catches a failure of
    // either.
    if (!args.fail()) QZ_ClassLexicon::ReadClassTab(args, classTab);
    CheckInput(args, kName);
    // An older lexicon of this name is destroyed before the new one is built, so if the
    // constructor throws, the name is gone.
    DeleteCLX(name);
    CLXMap()[name] = std::make_unique<ClassLexicon>(classTab);
}

void CLX_CreateRawClassLexicon(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "CLX_CreateRawClassLexicon";
    const std::string name = ReadNameWord(args);
    std::int32_t nrClasses = 0;
    args >> nrClasses;
    CheckInput(args, kName);
    // The right side is evaluated first, so a constructor that throws leaves an existing lexicon
    // of this name in place. On success the assignment destroys the old one.
    CLXMap()[name] = std::make_unique<ClassLexicon>(nrClasses);
}

void CLX_ReadFromFile(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "CLX_ReadFromFile";
    const std::string name = ReadNameWord(args);
    const std::string fileName = ReadNameWord(args);
    CheckInput(args, kName);
    auto& slot = CLXMap()[name];
    // The entry is replaced before the file is read. If ReadFromFile throws, the name stays in the
    // map with the new object, and the former lexicon is already destroyed.
    slot = std::make_unique<ClassLexicon>(2);
    slot->ReadFromFile(fileName);
}

void CLX_WriteToFile(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "CLX_WriteToFile";
    const std::string name = ReadNameWord(args);
    const std::string fileName = ReadNameWord(args);
    CheckInput(args, kName);
    LexiconOf(name, kName).WriteToFile(fileName);
}

void CLX_Rename(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "CLX_Rename";
    const std::string oldName = ReadNameWord(args);
    const std::string newName = ReadNameWord(args);
    CheckInput(args, kName);
    auto& map = CLXMap();
    const auto it = map.find(oldName);
    if (it == map.end()) throw Error(kName, "unknown clxName: " + oldName);
    // Renaming a lexicon to its own name also ends here, since the old entry is still in the map.
    if (map.contains(newName)) throw Error(kName, "clxName already exists: " + newName);
    // The pointer has to leave the entry before the erase, which would otherwise destroy the
    // lexicon. The object itself does not move, only its ownership.
    std::unique_ptr<ClassLexicon> lexicon = std::move(it->second);
    map.erase(it);
    map[newName] = std::move(lexicon);
}

void CLX_GetWords(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "CLX_GetWords";
    const std::string name = ReadNameWord(args);
    const std::string tabWord = ReadPlain(args);
    CheckInput(args, kName);
    const ClassLexicon& lexicon = LexiconOf(name, kName);
    const std::string tabName = VariableOf(tabWord, kName, "wordTabName");
    std::vector<std::string> texts;
    {
        // Only the collection of the words is timed; storing them in the workspace happens after
        // the block.
        const TimerBracket timed(*ws);
        lexicon.GetWords(texts);
    }
    // The loop writes elements 0 to size - 1 and touches none beyond them, so a script should go
    // by the count in the reply.
    for (std::size_t i = 0; i < texts.size(); ++i) ws->SetArrayVar(tabName, static_cast<int>(i), texts[i]);
    reply << texts.size();
}

// Element i of the array: class id and value pairs of position i.
QZ_ClassLexicon::WordMatchTab ReadWordMatchTab(KorvsysCmdInt& ws, const std::string& arrayName, const char* operation) {
    QZ_ClassLexicon::WordMatchTab table(static_cast<std::size_t>(ws.GetSizeArray(arrayName)));
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::string text = ws.GetArrayVar(arrayName, static_cast<int>(i));
        // "3 0.2 7 0.5" gives the pairs (3, 0.2) and (7, 0.5). An empty element yields an empty
        // list but still keeps its position in the table.
        while (!text.empty()) {
            const std::string idWord = QZ_Util::PopFirstWord(text);
            // Ends the loop when the remaining text held no further word, for instance only
            // blanks.
            if (idWord.empty()) break;
            const int id = QZ_Util::StrToInt(idWord);
            const std::string valueWord = QZ_Util::PopFirstWord(text);
            // An odd number of words is refused: "3 0.2 7" leaves the id 7 without a value. The
            // message names the array index.
            if (valueWord.empty())
                throw Error(operation, "classId without error value in WordMatchTab index: " + QZ_Util::IntToStr(static_cast<int>(i)));
            table[i].emplace_back(id, QZ_Util::StrToFloat(valueWord));
        }
    }
    return table;
}

// bestText(lexicon, table, mode, text) -> confidence, text the best word as the command writes it.
template <class Find>
void FindBestCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Find&& find) {
    const std::string name = ReadNameWord(args);
    const std::string matchWord = ReadPlain(args);
    const std::string bestWord = ReadPlain(args);
    Optimize mode{};
    args >> mode;
    CheckInput(args, operation);
    // The lexicon is looked up before the two references are tested, so an unknown name is
    // reported first.
    const ClassLexicon& lexicon = LexiconOf(name, operation);
    const std::string matchName = VariableOf(matchWord, operation, "matchTab");
    const std::string bestName = VariableOf(bestWord, operation, "wordName");
    // The array is converted ahead of the timer, so the time covers the search alone.
    const QZ_ClassLexicon::WordMatchTab table = ReadWordMatchTab(ws, matchName, operation);
    std::string text;
    double confidence = 0;
    {
        const TimerBracket timed(ws);
        confidence = find(lexicon, table, mode, text);
    }
    // The two results take separate ways out: the word goes into the variable, the confidence into
    // the reply. If the search throws, the variable is not written.
    ws.SetVar(bestName, text);
    reply << confidence;
}

void CLX_FindBestWord(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    FindBestCmd(args, reply, *ws, "CLX_FindBestWord",
                [](const ClassLexicon& lexicon, const auto& table, Optimize mode, std::string& text) {
                    // The string argument picks the overload that writes the word as text, so
                    // nothing has to be converted here.
                    return lexicon.FindBestWord(table, text, mode);
                });
}

void CLX_FindBestRawWord(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    FindBestCmd(args, reply, *ws, "CLX_FindBestRawWord",
                [](const ClassLexicon& lexicon, const auto& table, Optimize mode, std::string& text) {
                    QZ_ClassLexicon::Word word;
                    const double confidence = lexicon.FindBestWord(table, word, mode);
                    // The ids are joined by single blanks, so 3, 0, 7 becomes "3 0 7", the form in
                    // which the raw add and remove commands take a word. An empty word gives an
                    // empty text.
                    for (std::size_t i = 0; i < word.size(); ++i)
                        text += (i > 0 ? " " : "") + QZ_Util::IntToStr(static_cast<int>(word[i]));
                    return confidence;
                });
}

CmdIntRows LexiconCmdRows() {
    // The plain and raw commands each have their own row and handler, yet both kinds work on the
    // same map, so one lexicon can be used through either.
    static constexpr CmdIntRow kRows[] = {
        {"clx_addword", CLX_AddWordCmd, "<clxName> <$word>"},
        {"clx_clear", CLX_Clear, "<clxName>"},
        {"clx_createclasslexicon", CLX_CreateClassLexiconCmd, "<clxName> <$classTab>"},
        {"clx_delete", CLX_Delete, "<clxName>"},
        {"clx_findbestword", CLX_FindBestWord,
         "<clxName> <&$wordMatchTab> <&$bestWord> <OptimizeForMinimum|OptimizeForMaximum>"},
        {"clx_getwords", CLX_GetWords, "<clxName> <&$wordTab>"},
        {"clx_nrclasses", CLX_NrClasses, "<clxName>"},
        {"clx_nrwords", CLX_NrWords, "<clxName>"},
        {"clx_rename", CLX_Rename, "<clxNameOld> <clxNameNew>"},
        {"clx_readfromfile", CLX_ReadFromFile, "<clxName> <fileName>"},
        {"clx_removeword", CLX_RemoveWordCmd, "<clxName> <$word>"},
        {"clx_writetofile", CLX_WriteToFile, "<clxName> <fileName>"},
        {"clx_addrawword", CLX_AddRawWord, "<clxName> <$word>"},
        {"clx_createrawclasslexicon", CLX_CreateRawClassLexicon, "<clxName> <nrClasses>"},
        {"clx_findbestrawword", CLX_FindBestRawWord,
         "<clxName> <&$wordMatchTab> <&$bestWord> <OptimizeForMinimum|OptimizeForMaximum>"},
        {"clx_removerawword", CLX_RemoveRawWordCmd, "<clxName> <$word>"},
    };
    return kRows;
}

// The registration takes a list of families; this set has just one, and a further row function
// would be added here.
constexpr CmdIntFamily kFamilies[] = {LexiconCmdRows};

}  // namespace

void InsertClassLexiconCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
