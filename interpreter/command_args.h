#pragma once
// Argument reading shared by every command handler.

#include <istream>
#include <string>

#include "base/error.h"
#include "base/word_reader.h"

namespace QZ_Korvcore_V3 {

// A name word as ReadWord reads it. Every command line ends in a line end, so a missing word
// would read as an empty word without failing the stream; here a line that holds no further
// word leaves the stream failed, so a missing name meets the input-error test (a quoted empty
// word still reads).
inline std::istream& ReadNameWord(std::istream& args, std::string& word) {
    QZ_Util::ReadWord(args, word);
    if (word.empty() && args.eof()) args.setstate(std::ios::failbit);
    return args;
}

inline std::string ReadNameWord(std::istream& args) {
    std::string word;
    ReadNameWord(args, word);
    return word;
}

// "[<operation>] input error".
[[noreturn]] inline void RaiseInputError(const std::string& operation) { throw Error(operation, "input error"); }

// The one stream test after a handler has read its arguments.
inline void CheckInput(const std::istream& args, const std::string& operation) {
    if (args.fail()) RaiseInputError(operation);
}

}  // namespace QZ_Korvcore_V3
