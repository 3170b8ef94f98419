#pragma once
// Shared steps of the integer command files: the first image over the four integer classes, and
// the list of selected pixel values that runs to the end of the line.

#include <istream>
#include <set>
#include <string>

#include "commands/frame/ord_command_frame.h"

namespace QZ_Korvcore_V3::int_cmds {

template <class Body>
void ForIntImage(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Body&& body) {
    ForNamedImageOf(IntCmdImages{}, args, reply, ws, ImageCmd{operation}, body);
}

// Pixel values up to the end of the line or the first word that is not one; no input test.
template <class Img>
std::set<typename Img::PixelType> ReadSelectedValues(std::istream& args) {
    std::set<typename Img::PixelType> selected;
    while (!args.fail()) {
        const auto v = ReadPixelOf<Img>(args);
        if (args.fail()) break;
        selected.insert(v);
    }
    return selected;
}

}  // namespace QZ_Korvcore_V3::int_cmds
