#pragma once
// Rows of marks packed 64 to a word (bit x % 64 of word x / 64 is column x), for the binary
// morphology: a window pass then combines 64 pixels per word operation. The row operations are
// compiled per target (bit_rows-inl.h).

#include <cstdint>

namespace QZ_Korvcore_V3::bit_rows {

using Word = std::uint64_t;
inline constexpr std::int64_t kBits = 64;

// Words holding `bits` bits.
inline std::int64_t WordsOf(std::int64_t bits) { return (bits + kBits - 1) / kBits; }

struct OrOp {
    static constexpr Word kIdentity = 0;
    static Word Apply(Word a, Word b) { return a | b; }
};
struct AndOp {
    static constexpr Word kIdentity = ~Word{0};
    static Word Apply(Word a, Word b) { return a & b; }
};

}  // namespace QZ_Korvcore_V3::bit_rows
