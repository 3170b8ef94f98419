/*
 * Stores the interpreter's variables in varTable, which maps a name to an array of strings; a
 * plain variable is element 0 of its array. A reference such as a[$i] goes through SubstituteVars,
 * which hands the index to ExpandVars, which calls GetVar for a reference it meets, so the three
 * recurse until the index is plain text. GetVar and SetVar then pass the bare name and the index
 * to GetArrayVar and SetArrayVar. Methods that take a name instead of a reference use it as the
 * key unparsed.
 */
#include <algorithm>

#include "base/number_text.h"
#include "base/word_text.h"
#include "interpreter/cmd_interpreter.h"
#include "interpreter/nesting_guard.h"
#include "interpreter/word_cursor.h"

using QZ_Util::IntToStr;
using QZ_Util::StrToInt;

namespace {
constexpr const char* kPrefix = "[CmdInterpreter::";

// Gives texts such as "[CmdInterpreter::GetVar] unknown var name: x".
CmdInterpreter::Error VarError(const char* operation, const std::string& message) {
    return CmdInterpreter::Error(kPrefix + std::string(operation) + "] " + message);
}
}  // namespace

// Replaces $references by their values in one pass over the text; an inserted value is not scanned
// again. With i = 3, "f($i, 2)" becomes "f(3, 2)": the comma ends the name and is copied in the
// next round. A $ with no name after it makes GetVar throw.
std::string CmdInterpreter::ExpandVars(const std::string& text) {
    std::string result;
    std::size_t pos = 0;
    while (true) {
        const auto dollar = text.find('$', pos);
        if (dollar == std::string::npos) {
            result.append(text, pos);
            return result;
        }
        if (dollar > 0 && text[dollar - 1] == '&') {
            // A reference argument: the command wants the variable's name, not its value.
            const auto end = std::min(text.find_first_of(" \n\r", dollar + 1), text.size());
            result.append(text, pos, end - pos);
            pos = end;
            continue;
        }
        result.append(text, pos, dollar - pos);
        const auto end = std::min(text.find_first_of(" ),\n\r", dollar + 1), text.size());
        result += GetVar(text.substr(dollar + 1, end - dollar - 1));
        pos = end;
    }
}

// Splits a reference in place: "a[$i]" with i = 3 is cut to "a" and 3 is returned, while "a" stays
// as it is and gives 0. The first [ pairs with the closing ], so "a[$b[1]]" has the index text
// "$b[1]", which ExpandVars resolves one level deeper.
int CmdInterpreter::SubstituteVars(std::string& reference) {
    if (reference.empty() || reference.back() != ']') return 0;
    const auto open = reference.find('[');
    if (open == std::string::npos) throw VarError("SubstituteVars", "no matching [ found");
    // An index may hold references with indices of their own; every level copies the rest of
    // the line, so a bound keeps a hostile line from exhausting stack and memory.
    if (indexNesting >= kMaxIndexNesting) throw VarError("SubstituteVars", "indices nested too deeply");
    const NestingGuard nesting(indexNesting);
    const std::string indexText = ExpandVars(reference.substr(open + 1, reference.size() - open - 2));
    const int index = StrToInt(indexText);
    reference.erase(open);
    return index;
}

std::string CmdInterpreter::GetVar(const std::string& reference) {
    if (reference.empty()) throw VarError("GetVar", "name of variable is empty string ");
    std::string name = reference;
    const int index = SubstituteVars(name);
    if (!varTable.contains(name)) throw VarError("GetVar", "unknown var name: " + reference);
    return GetArrayVar(name, index);
}

// Without an index this sets element 0 and leaves the other elements of an existing array as they
// are.
void CmdInterpreter::SetVar(const std::string& reference, const std::string& value) {
    if (reference.empty()) throw VarError("SetVar", "var name is empty string ");
    std::string name = reference;
    const int index = SubstituteVars(name);
    SetArrayVar(name, index, value);
}

bool CmdInterpreter::IsVar(const std::string& name) const {
    if (name.empty()) throw VarError("IsVar", "name of variable is empty string ");
    return varTable.contains(name);
}

void CmdInterpreter::RemoveVar(const std::string& name) { varTable.erase(name); }

void CmdInterpreter::RemoveAllVars() { varTable.clear(); }

void CmdInterpreter::CopyVar(const std::string& source, const std::string& destination) {
    if (destination.empty()) throw VarError("CopyVar", "dest name is empty string ");
    // The source is looked up first, so an unknown one creates no destination entry.
    const auto it = varTable.find(source);
    if (it == varTable.end()) throw VarError("CopyVar", "unknown var name: " + source);
    varTable[destination] = it->second;
}

void CmdInterpreter::GetArray(const std::string& name, std::vector<std::string>& out) const {
    if (name.empty()) throw VarError("GetArray", "name of variable is empty string ");
    const auto it = varTable.find(name);
    if (it == varTable.end()) throw VarError("GetArray", "unknown var name: " + name);
    out = it->second;
}

// An empty list still creates the variable, but reading it as a plain one then throws, since
// element 0 does not exist.
void CmdInterpreter::SetArray(const std::string& name, const std::vector<std::string>& values) {
    if (name.empty()) throw VarError("SetArray", "var name is empty string ");
    varTable[name] = values;
}

std::string CmdInterpreter::GetArrayVar(const std::string& name, int index) const {
    const auto it = varTable.find(name);
    if (it == varTable.end()) throw VarError("GetArrayVar", "unknown var name: " + name);
    const auto& elements = it->second;
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) {
        throw VarError("GetArrayVar", "array index out of bound var name=" + name + ", index=" + IntToStr(index));
    }
    return elements[index];
}

// Creates the variable and grows the array as needed: writing index 4 to an array of 2 makes it 5
// long, with empty strings at 2 and 3. The checks precede varTable[name], which inserts a missing
// name, so a refused index leaves the table unchanged.
void CmdInterpreter::SetArrayVar(const std::string& name, int index, const std::string& value) {
    if (name.empty()) throw VarError("SetArrayVar", "var name is empty string ");
    if (index < 0) throw VarError("SetArrayVar", "index of array should be >= 0");
    if (index > kMaxArrayIndex) throw VarError("SetArrayVar", "index too big, insane size for array");
    auto& elements = varTable[name];
    if (static_cast<std::size_t>(index) >= elements.size()) elements.resize(index + 1);
    elements[index] = value;
}

int CmdInterpreter::GetSizeArray(const std::string& name) const {
    const auto it = varTable.find(name);
    if (it == varTable.end()) throw VarError("GetSizeArray", "unknown var name: " + name);
    return static_cast<int>(it->second.size());
}

// Also creates an unknown variable; shrinking drops the tail, growing appends empty strings.
void CmdInterpreter::SetSizeArray(const std::string& name, int size) {
    if (name.empty()) throw VarError("SetSizeArray", "var name is empty string ");
    if (size < 0 || size > kMaxArrayIndex) {
        throw VarError("SetSizeArray", "size < 0 or insane size for array: " + name);
    }
    varTable[name].resize(size);
}

// The elements a and b give "2\na\nb\n", the form SetArrayStr reads.
std::string CmdInterpreter::GetArrayStr(const std::string& name) const {
    const auto it = varTable.find(name);
    if (it == varTable.end()) throw VarError("GetArrayStr", "unknown var name: " + name);
    std::string text = IntToStr(static_cast<int>(it->second.size())) + "\n";
    for (const auto& element : it->second) text += element + "\n";
    return text;
}

void CmdInterpreter::SetArrayStr(const std::string& name, const std::string& text) {
    if (name.empty()) throw VarError("SetArrayStr", "var name is empty string ");
    auto newline = text.find('\n');
    if (newline == std::string::npos) throw VarError("SetArrayStr", "can not find size field");
    const int count = StrToInt(text.substr(0, newline));
    // Sizes up to the array limit behave as for any array; a larger count must at least have a
    // line for every element, so a damaged count never allocates what the text cannot fill.
    const auto lines = std::count(text.begin() + newline + 1, text.end(), '\n');
    if (count < 0 || (count > kMaxArrayIndex && count > lines)) {
        throw VarError("SetArrayStr", "size < 0 or insane size for array: " + name);
    }
    auto& elements = varTable[name];
    elements.resize(count);
    // Each element is the text between two line feeds; lines beyond the count are ignored. A count
    // of 3 within the array limit but with only two lines throws at the third element.
    for (int i = 0; i < count; ++i) {
        const auto next = text.find('\n', newline + 1);
        if (next == std::string::npos) throw VarError("SetArrayStr", "number of elements does not match size");
        elements[i] = text.substr(newline + 1, next - newline - 1);
        newline = next;
    }
}

void CmdInterpreter::ArrayToVar(const std::string& arrayName, const std::string& reference) {
    const auto it = varTable.find(arrayName);
    if (it == varTable.end()) throw VarError("ArrayToVar", "unknown var name: " + arrayName);
    const auto& elements = it->second;
    std::string joined;
    // The elements a, b and c become "a b c"; an empty array becomes an empty string.
    for (std::size_t i = 0; i < elements.size(); ++i) joined += (i == 0 ? "" : " ") + elements[i];
    SetVar(reference, joined);
}

int CmdInterpreter::VarToArray(const std::string& reference, const std::string& arrayName) {
    if (arrayName.empty()) throw VarError("SetArrayVar", "var name is empty string ");
    // A copy, so the reference may name the very array that is overwritten below.
    const std::string text = GetVar(reference);
    auto& elements = varTable[arrayName];
    // One empty element remains when the text has no words, so the result is at least 1. The
    // reference stays valid in the loop because SetArrayVar finds the same key present and inserts
    // nothing.
    elements.assign(1, std::string());
    WordCursor words(text);
    for (int i = 0; !words.AtEnd(); ++i) SetArrayVar(arrayName, i, words.Next());
    return static_cast<int>(elements.size());
}

std::string CmdInterpreter::ListAllVars() const {
    std::string listing;
    for (const auto& [name, elements] : varTable) {
        listing += name;
        if (elements.empty()) {
            listing += " = <empty array>\n";
        } else if (elements.size() == 1) {
            listing += " = " + elements.front() + "\n";
        } else {
            // An array of a, b and c is listed as "= array(3)  <a..c>".
            listing += " = array(" + IntToStr(static_cast<int>(elements.size())) + ")  <" + elements.front() + ".." +
                       elements.back() + ">\n";
        }
    }
    return listing;
}
