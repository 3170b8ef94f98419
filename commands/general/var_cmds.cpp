// Variable and array commands: create, inspect, copy and remove variables and arrays, and run
// one request per array element.

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/string_utils.h"
#include "commands/general/general_rows.h"
#include "commands/general/word_args.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {

// One reference argument: read, input test, reference check, all under the one operation.
std::string ReadOneReference(std::istream& args, const char* operation) {
    std::string ref;
    args >> ref;
    // A missing word is refused here as an input error, before the reference check would see an
    // empty text.
    CheckInput(args, operation);
    return ReferenceName(ref, operation);
}

// The request for one element: "#n" stands for word n of the element. The number runs up to
// the next blank, which is copied as usual.
std::string ForEachLine(const std::string& pattern, const std::string& element) {
    std::string line;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '#') {
            line += pattern[i];
            continue;
        }
        // Without a further blank, find returns npos and min turns it into the pattern's length,
        // so a number at the very end works too. In "echo #2 x" the '#' is at 5 and end is 7, so
        // "2" is converted. Everything up to the blank goes into the conversion, so text glued to
        // the number, as in "#1,", is not copied to the line.
        const std::size_t end = std::min(pattern.find(' ', i + 1), pattern.size());
        line += QZ_Util::NthWord(element, QZ_Util::StrToInt(pattern.substr(i + 1, end - i - 1)));
        // Steps back by one because the loop's ++i follows: with end at 7, i becomes 6 and the
        // next pass copies the blank at 7.
        i = end - 1;
    }
    return line;
}

void ForEach(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string ref;
    args >> ref;
    const std::string pattern = ReadRest(args);
    CheckInput(args, "ForEach");
    const std::string name = ReferenceName(ref, "ForEach");
    std::vector<std::string> elements;
    ws->GetArray(name, elements);  // a copy: the requests may change the array
    // Requests run one after the other in array order. If one throws, the loop ends there: later
    // elements are not handled, and the effects of earlier ones remain.
    for (const std::string& element : elements) ws->ExecRequest(ForEachLine(pattern, element));
}

// Takes the plain variable name; unlike the commands below, it makes no reference check.
void IsVar(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string name;
    args >> name;
    CheckInput(args, "IsVar");
    reply << QZ_Util::BoolToStr(ws->IsVar(name));
}

void GetVar(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << ws->GetVar(ReadOneReference(args, "GetVar")) << '\n';
}

void GetArrayStr(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << ws->GetArrayStr(ReadOneReference(args, "GetVar")) << '\n';
}

void RemoveVar(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    ws->RemoveVar(ReadOneReference(args, "RemoveVar"));
}

void RemoveAllVars(std::istream&, std::ostream&, KorvsysCmdInt* ws) { ws->RemoveAllVars(); }

void SetVar(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string ref;
    std::string value;
    // Only blanks before the value are skipped. The value is the rest of the line, so "hello
    // world" after the reference is stored with its inner blank.
    args >> ref >> std::ws;
    std::getline(args, value);
    value = QZ_Util::RemoveNewLine(value);
    // Also refuses a value that is empty only once its line end is gone, a case in which getline
    // itself succeeded. Setting failbit sends it through the same input test as a missing
    // argument.
    if (value.empty()) args.setstate(std::ios::failbit);
    static constexpr const char* kOperation = "SetVar";
    CheckInput(args, kOperation);
    ws->SetVar(ReferenceName(ref, kOperation), value);
}

void InitArray(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string ref;
    std::string init;
    args >> ref >> init;
    static constexpr const char* kOperation = "InitArray";
    CheckInput(args, kOperation);
    const std::string name = ReferenceName(ref, kOperation);
    // The size comes from the existing array, so this command overwrites elements but never
    // resizes: an array of 3 with init 0 becomes "0", "0", "0". The init text is a single word.
    const int size = ws->GetSizeArray(name);
    ws->SetArray(name, std::vector<std::string>(static_cast<std::size_t>(size), init));
}

// Never returns normally. The callers have no return of their own after it and rely on the throw
// to stop before they allocate or store anything.
void SizeError(const char* operation, const std::string& name) {
    throw Error(operation, "size < 0 or insane size for array: " + name);
}

// Copies length elements from pos on into the destination, which always ends up with exactly
// length elements. From a, b, c, pos 2 with length 3 gives c and two empty texts, and pos -1 with
// length 3 gives an empty text, a and b.
void SubArray(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string sourceRef;
    std::string destRef;
    int pos = 0;
    int length = 0;
    args >> sourceRef >> destRef >> pos >> length;
    static constexpr const char* kOperation = "SubArray";
    CheckInput(args, kOperation);
    const std::string source = ReferenceName(sourceRef, kOperation);
    const std::string dest = ReferenceName(destRef, kOperation);
    // Must come before the slice is built, since a negative length cast to size_t would ask for an
    // enormous vector.
    if (length < 0 || length > CmdInterpreter::kMaxArrayIndex) SizeError(kOperation, dest);
    std::vector<std::string> elements;
    // Works on a local copy, so source and destination may be the same array, and moving elements
    // out below does not alter the stored source.
    ws->GetArray(source, elements);
    // Positions outside the source, before its start as past its end, give empty texts.
    std::vector<std::string> slice(static_cast<std::size_t>(length));
    for (std::int64_t i = 0; i < length; ++i) {
        // Added in 64 bits, because pos may be close to the largest int: 2147483647 plus 1 would
        // overflow in 32 bits.
        const std::int64_t from = std::int64_t{pos} + i;
        // The size is cast to a signed type to keep the comparison signed. Each from is used for
        // one i only, so no element is moved out twice.
        if (from >= 0 && from < static_cast<std::int64_t>(elements.size())) slice[i] = std::move(elements[from]);
    }
    ws->SetArray(dest, slice);
}

void SetArrayStr(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string ref;
    args >> ref;
    static constexpr const char* kOperation = "SetArrayStr";
    CheckInput(args, kOperation);
    const std::string name = ReferenceName(ref, "SetVar");  // the reference check is setvar's
    // Every read appends its line, the last failing one too (an empty line).
    std::string text;
    std::string line;
    while (std::getline(args, line)) text += QZ_Util::RemoveNewLine(line) + "\n";
    // The extra line end guarantees that the text has a first line, even when nothing follows the
    // reference.
    text += "\n";
    // The count is refused here above the array limit, before anything is stored.
    const int count = QZ_Util::StrToInt(text.substr(0, text.find('\n')));
    if (count < 0 || count > CmdInterpreter::kMaxArrayIndex) SizeError(kOperation, name);
    ws->SetArrayStr(name, text);
}

void SetSizeArray(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string ref;
    int size = 0;
    args >> ref >> size;
    static constexpr const char* kOperation = "SetSizeArray";
    CheckInput(args, kOperation);
    ws->SetSizeArray(ReferenceName(ref, kOperation), size);
}

void GetSizeArray(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << ws->GetSizeArray(ReadOneReference(args, "GetSizeArray"));
}

// Two reference arguments, checked in order after the input test. The reference check names the
// operation too, unless the command's reference texts name another one.
std::pair<std::string, std::string> ReadTwoReferences(std::istream& args, const char* inputOp,
                                                      const char* referenceOp = nullptr) {
    // Left out, the second name falls back to the first, so both kinds of error then report the
    // same operation.
    if (referenceOp == nullptr) referenceOp = inputOp;
    std::string first;
    std::string second;
    args >> first >> second;
    CheckInput(args, inputOp);
    std::string firstName = ReferenceName(first, referenceOp);
    return {std::move(firstName), ReferenceName(second, referenceOp)};
}

void CopyVar(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    // A missing argument is reported under CopyVar, a malformed reference under GetVar.
    const auto [source, dest] = ReadTwoReferences(args, "CopyVar", "GetVar");
    ws->CopyVar(source, dest);
}

void ArrayToVar(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const auto [source, dest] = ReadTwoReferences(args, "ArrayToVar");
    ws->ArrayToVar(source, dest);
}

void VarToArray(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const auto [source, dest] = ReadTwoReferences(args, "VarToArray");
    // Unlike arraytovar, this command answers with the value that the workspace call returns.
    reply << ws->VarToArray(source, dest);
}

void ListAllVars(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) { reply << ws->ListAllVars() << '\n'; }

}  // namespace

CmdIntRows VarCmdRows() {
    // The handlers never look at the usage texts, so a change to the arguments a handler reads has
    // to be repeated here by hand.
    static constexpr CmdIntRow kRows[] = {
        {"foreach", ForEach, "<&arrayName> <command>"},
        {"isvar", IsVar, "<varName>"},
        {"getvar", GetVar, "<&varName>"},
        {"getarraystr", GetArrayStr, "<&arrayName>"},
        {"removevar", RemoveVar, "<&varName>"},
        {"removeallvars", RemoveAllVars, ""},
        {"setvar", SetVar, "<&varName> <value>"},
        {"initarray", InitArray, "<&arrayName> <init>"},
        {"subarray", SubArray, "<&srcName> <&destName> <pos> <length>"},
        {"setarraystr", SetArrayStr, "<&arrayName> <value>"},
        {"setsizearray", SetSizeArray, "<&varName> <value>"},
        {"getsizearray", GetSizeArray, "<&varName>"},
        {"copyvar", CopyVar, "<&srcName> <&destName>"},
        {"arraytovar", ArrayToVar, "<&srcName> <&destName>"},
        {"vartoarray", VarToArray, "<&srcName> <&destName>"},
        {"listallvars", ListAllVars, ""},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
