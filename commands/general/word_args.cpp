/*
 * Reads the tail of a command line as raw text, and checks and unwraps "&$name" words for the
 * command handlers.
 */
#include "commands/general/word_args.h"

#include "base/error.h"
#include "base/word_text.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

std::string ReadRest(std::istream& args) {
    std::string rest;
    // A read at the end would set the fail bit, so an exhausted stream returns here untouched.
    if (args.fail() || args.eof()) return rest;
    std::getline(args, rest, '\0');
    // Nothing left to read is an empty rest, not a failed read.
    if (args.fail() && rest.empty()) args.clear(std::ios::eofbit);
    return QZ_Util::RemoveNewLine(rest);
}

std::string ReferenceName(const std::string& word, const char* operation, std::size_t minLength) {
    if (word.size() < minLength || word.compare(0, 2, "&$") != 0) {
        throw Error(operation, "expected a reference to a var (starts with &$)");
    }
    return word.substr(2);
}

}  // namespace QZ_Korvcore_V3
