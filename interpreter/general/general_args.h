#pragma once
// Argument reading shared by the general command handlers.

#include <istream>
#include <string>

#include "core/base/error.h"
#include "core/base/word_reader.h"
#include "interpreter/general/word_args.h"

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


}  // namespace QZ_Korvcore_V3
