/*
 * Checks the hex text form of byte strings and the repeating-key XOR, by fixed examples and by
 * converting there and back.
 */
#include "base/byte_text.h"

#include <gtest/gtest.h>

using namespace QZ_Util;

TEST(ByteText, HexForms) {
    EXPECT_EQ(BytesToHex("abc"), "61 62 63 ");
    EXPECT_EQ(BytesToHex(""), "");
    // The explicit length 3 keeps the leading zero byte, which would otherwise end the string;
    // bytes below 16 print as one digit.
    EXPECT_EQ(BytesToHex(std::string("\x00\x0f\xff", 3)), "0 f ff ");
    EXPECT_EQ(HexToBytes("41 g"), "A");
    EXPECT_EQ(HexToBytes("141 42"), "AB");  // low 8 bits
    EXPECT_EQ(HexToBytes(""), "");

    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(HexToBytes(BytesToHex(all)), all);
}

TEST(ByteText, XorWithKey) {
    const std::string text = "secret text";
    const std::string coded = XorWithKey(text, "key");
    EXPECT_EQ(coded.size(), text.size());
    EXPECT_EQ(coded[0], static_cast<char>('s' ^ 'k'));
    EXPECT_EQ(coded[3], static_cast<char>('r' ^ 'k'));  // the key repeats
    EXPECT_EQ(XorWithKey(coded, "key"), text);
    EXPECT_EQ(XorWithKey(text, ""), text);
}
