#pragma once
// Bytes as hexadecimal words and the repeating-key XOR of the encrypted script form.

#include <string>

namespace QZ_Util {

// Each byte in lower-case hex without leading zeros, followed by one blank: "abc" -> "61 62 63 ".
std::string BytesToHex(const std::string& bytes);
// Hex words back to bytes (low 8 bits each); decoding stops at the first word that is not hex.
std::string HexToBytes(const std::string& hexText);
// Byte i of text XOR byte i mod key length of key; an empty key leaves the text as it is.
std::string XorWithKey(const std::string& text, const std::string& key);

}  // namespace QZ_Util
