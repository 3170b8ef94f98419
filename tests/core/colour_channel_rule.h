#pragma once
// One channel of a colour pixel as the colour rules keep it, from the exact int result: 8-bit
// channels clamped to 0..255 (the HSV888 hue modulo 256), 16-bit channels wrapped to 16 bits (the
// HSV161616 hue the remainder by 32767, with the sign of the exact result).

#include <cstdint>

namespace korv_test {

template <class P>
typename P::Channel KeptChannel(int exact, bool hue) {
    if constexpr (sizeof(typename P::Channel) == 1) {
        if (hue) return static_cast<std::uint8_t>(exact & 0xFF);
        return static_cast<std::uint8_t>(exact < 0 ? 0 : exact > 255 ? 255 : exact);
    } else {
        if (hue) return static_cast<std::int16_t>(exact % 32767);
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(exact) & 0xFFFF));
    }
}

}  // namespace korv_test
