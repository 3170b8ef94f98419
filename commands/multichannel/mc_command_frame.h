#pragma once
// The frame of the multi-channel command table. A multi-channel image is an ordinal image whose
// NrChans gives its interleaved bands; every command dispatches on its first image over the six
// ordinal classes in the table's order and raises "[<name>] does not support image type <type>"
// for any other. The typed body reads the further arguments, tests the stream once
// (CheckInput), checks band counts and indices before anything is allocated, and ends in one of
// the shared result steps (StoreProduced, ChangeInPlace, Measure).

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/number_text.h"
#include "commands/frame/ord_command_frame.h"
#include "interpreter/command_args.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

// ByteImage, Int16Image, Int32Image, FloatImage, DoubleImage, Int8Image: the table's order.
using McCmdImages = OrdCmdImages;

// Reads and checks the first image name, then body(image as its class, name); any other class
// raises the command's unsupported-type text before a further argument is read.
template <class Body>
void ForNamedMcImage(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation,
                     Body&& body) {
    ForNamedImageOf(McCmdImages{}, args, reply, ws, ImageCmd{operation}, body);
}

// A vector text such as (2,0,1): one word up to the next blank, without quote handling. It is
// converted (McIntVector) only after the stream test, so a missing word is an input error.
inline std::string ReadVectorWord(std::istream& args) {
    std::string word;
    args >> word;
    return word;
}

inline std::vector<int> McIntVector(const std::string& word) { return QZ_Util::StrToIntVector(word); }

// The array variable named by a reference "&$<name>"; any shorter word or one with another
// start raises "[<operation>] <refusal>".
inline std::string ArrayNameOfReference(const std::string& reference, const std::string& operation,
                                        const std::string& refusal) {
    if (reference.size() < 3 || reference.compare(0, 2, "&$") != 0) throw Error(operation, refusal);
    return reference.substr(2);
}

// The logical width: stored width over NrChans. A count below 1 is read as one band, so no
// command divides by zero or walks a negative stride.
inline std::int32_t McBandsOf(const Image& image) { return image.GetNrChans() < 1 ? 1 : image.GetNrChans(); }
inline std::int32_t McLogicalWidth(const Image& image) { return image.GetWidth() / McBandsOf(image); }

}  // namespace QZ_Korvcore_V3
