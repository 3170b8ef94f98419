// The commands that move arrays and variables to and from plain text files. On disk every line
// break is CR LF; the writing commands append and create missing files.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/string_utils.h"
#include "base/word_reader.h"
#include "commands/general/general_rows.h"
#include "commands/general/word_args.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr const char* kLineBreak = "\r\n";

std::ofstream OpenForAppend(const std::string& fileName, const char* operation) {
    std::ofstream file(fileName, std::ios::out | std::ios::app | std::ios::binary);
    if (!file) throw Error(operation, "can not open file:" + fileName);
    return file;
}

std::ifstream OpenForRead(const std::string& fileName, const char* operation) {
    std::error_code ignored;
    std::ifstream file;
    // A directory opens on this platform but reads as nothing: it is no file to read.
    if (!std::filesystem::is_directory(fileName, ignored)) file.open(fileName, std::ios::in | std::ios::binary);
    if (!file.is_open()) throw Error(operation, "can not open file:" + fileName);
    return file;
}

// Appending must reach the disk; a full disk is a failure, not a silent loss.
void CheckWritten(const std::ofstream& file, const std::string& fileName, const char* operation) {
    if (!file) throw Error(operation, "can not write file:" + fileName);
}

// A file name by the word reader; no word left is a failed read (the reader reports only the
// end of the input when nothing but white space was left).
void ReadFileName(std::istream& args, std::string& fileName) {
    QZ_Util::ReadWord(args, fileName);
    if (fileName.empty()) args.setstate(std::ios::failbit);
}

// A file name, keeping the white space that separates it from what follows (the word reader
// takes one delimiter after a plain word).
void ReadFileNameBeforeRest(std::istream& args, std::string& fileName) {
    ReadFileName(args, fileName);
    if (!args.good()) return;
    args.unget();
    const int delimiter = args.peek();
    if (delimiter == std::char_traits<char>::eof() || !std::isspace(delimiter)) args.get();
}


void ArrayToFile(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "ArrayToFile";
    std::string fileName;
    std::string ref;
    ReadFileName(args, fileName);
    args >> ref;
    // The reference is checked before the input test: a line without it names no array.
    const std::string name = ReferenceName(ref, kOperation);
    CheckInput(args, kOperation);
    std::vector<std::string> elements;
    ws->GetArray(name, elements);
    std::ofstream file = OpenForAppend(fileName, kOperation);
    for (const std::string& element : elements) file << element << kLineBreak;
    file.flush();
    CheckWritten(file, fileName, kOperation);
}

void ArrayFromFile(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "ArrayFromFile";
    std::string fileName;
    std::string ref;
    ReadFileName(args, fileName);
    args >> ref;
    CheckInput(args, kOperation);
    const std::string name = ReferenceName(ref, kOperation);
    std::ifstream file = OpenForRead(fileName, kOperation);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    if (file.bad()) throw Error(kOperation, "can not read file:" + fileName);
    ws->SetArray(name, lines);
    reply << static_cast<long long>(lines.size());
}

void VarFromFile(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "VarFromFile";
    std::string fileName;
    ReadFileName(args, fileName);
    CheckInput(args, kOperation);
    std::ifstream file = OpenForRead(fileName, kOperation);
    std::string text;
    std::getline(file, text, '\0');
    if (file.bad()) throw Error(kOperation, "can not read file:" + fileName);
    // Read as text: a CR LF pair is one line feed.
    text = QZ_Util::RemoveNewLine(QZ_Util::ReplaceAll(text, kLineBreak, "\n"));
    reply << text;
}

void VarToFile(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "VarToFile";
    std::string fileName;
    ReadFileNameBeforeRest(args, fileName);
    const std::string rest = ReadRest(args);
    CheckInput(args, kOperation);
    std::ofstream file = OpenForAppend(fileName, kOperation);
    file << rest;
    file.flush();
    CheckWritten(file, fileName, kOperation);
}

void NewLineToFile(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "NewLineToFile";
    std::string fileName;
    ReadFileName(args, fileName);
    CheckInput(args, kOperation);
    std::ofstream file = OpenForAppend(fileName, kOperation);
    file << kLineBreak;
    file.flush();
    CheckWritten(file, fileName, kOperation);
}

}  // namespace

CmdIntRows VarFileCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"arraytofile", ArrayToFile, "<fileName> <&arrayName>"},
        {"arrayfromfile", ArrayFromFile, "<fileName> <&arrayName>"},
        {"varfromfile", VarFromFile, "<fileName>"},
        {"vartofile", VarToFile, "<fileName> <varName>"},
        {"newlinetofile", NewLineToFile, "<fileName>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
