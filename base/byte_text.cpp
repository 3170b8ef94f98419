/*
 * Writes bytes as blank-separated hex words, reads such words back, and XORs text with a repeating
 * key, where a second pass with the same key restores the text.
 */
#include "base/byte_text.h"

#include <sstream>

namespace QZ_Util {

std::string BytesToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // The unsigned char step stops sign extension: byte 0xe9 becomes 233, so both table
        // indexes, 14 and 9, stay in range.
        const unsigned value = static_cast<unsigned char>(ch);
        if (value >= 16) hex += digits[value >> 4];
        hex += digits[value & 15];
        hex += ' ';
    }
    return hex;
}

std::string HexToBytes(const std::string& hexText) {
    std::istringstream in(hexText);
    in >> std::hex;
    std::string bytes;
    for (int value; in >> value;) bytes += static_cast<char>(value & 0xff);
    return bytes;
}

std::string XorWithKey(const std::string& text, const std::string& key) {
    if (key.empty()) return text;
    std::string result = text;
    for (std::size_t i = 0; i < result.size(); ++i) result[i] = static_cast<char>(result[i] ^ key[i % key.size()]);
    return result;
}

}  // namespace QZ_Util
