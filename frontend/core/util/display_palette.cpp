/*
 * Maps a look-up table name to its index and an index to 256 colours, two independent steps joined
 * by the index alone.
 */
#include "frontend/core/util/display_palette.h"

namespace Korvane {

int LUTIndexOf(const std::string& lutName) {
    static const char* const kNames[] = {"Default", "Stretch", "Clip", "Binary", "Labelled", "FloatLinear", "FloatLog"};
    for (int i = 0; i < 7; ++i) {
        if (lutName == kNames[i]) return i;
    }
    return -1;
}

LUTPalette MakeLUTPalette(int index) {
    constexpr PaletteEntry kWhite{255, 255, 255}, kBlack{0, 0, 0};
    constexpr PaletteEntry kPrimaries[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    LUTPalette palette{};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        switch (index) {
            case 3: palette[i] = i == 0 ? kWhite : kBlack; break;
            // Subtracting 1 starts the cycle at red just after the white entry: 1 is red, 2 green,
            // 3 blue and 4 red again.
            case 4: palette[i] = i == 0 ? kWhite : kPrimaries[(i - 1) % 3]; break;
            default: palette[i] = {v, v, v}; break;
        }
    }
    return palette;
}

}  // namespace Korvane
