#pragma once
// Argument reading shared by the general command handlers.

#include <istream>
#include <string>

#include "core/base/error.h"
#include "core/base/word_reader.h"

namespace QZ_Korvcore_V3 {

// A name word as ReadWord reads it; a line that holds no further word leaves the stream
// failed, so a missing name meets the input-error test (a quoted empty word still reads).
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

// The one stream test after a handler has read its arguments.
inline void InputErrorIfFailed(const std::istream& args, const char* operation) {
    if (args.fail()) throw Error(operation, "input error");
}

}  // namespace QZ_Korvcore_V3
