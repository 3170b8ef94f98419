#pragma once
// The palettes of the server's display look-up tables. The server maps pixel values onto
// 0..255 before it sends display data, so the front end needs only the colour of each entry.

#include <array>
#include <cstdint>
#include <string>

namespace Korvane {

struct PaletteEntry {
    std::uint8_t red, green, blue;
    bool operator==(const PaletteEntry&) const = default;
};
using LUTPalette = std::array<PaletteEntry, 256>;

// "Default" 0, "Stretch" 1, "Clip" 2, "Binary" 3, "Labelled" 4, "FloatLinear" 5, "FloatLog" 6;
// -1 for any other name.
int LUTIndexOf(const std::string& lutName);
// Binary: 0 white, the rest black. Labelled: 0 white, then red, green, blue in turn. Every
// other index, unknown ones included: a grey ramp.
LUTPalette MakeLUTPalette(int index);

}  // namespace Korvane
