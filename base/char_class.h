#pragma once
// Character classes of the C locale, fixed here so that a changed global locale cannot move
// word boundaries. Bytes from 128 up are never white space.

namespace QZ_Util {

// Blank, horizontal tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace QZ_Util
