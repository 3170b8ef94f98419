// Included once per target (no include guard of its own): the row operations of the packed
// mark rows (bit_rows.h), a row of pixels read and written once, in vector lanes.
// Every shift moves towards lower columns (out bit x is in bit x + s), so the bits a row holds
// past its width only ever reach bits past the width of what is made from it.
#if defined(KORV_OPS_MORPHOLOGY_BIT_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_MORPHOLOGY_BIT_ROWS_INL_H_
#undef KORV_OPS_MORPHOLOGY_BIT_ROWS_INL_H_
#else
#define KORV_OPS_MORPHOLOGY_BIT_ROWS_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "ops/morphology/bit_rows.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::bit_rows::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Word i of p shifted down by r < 64 bits; reads p[i + 1] also when r is 0 (no branch).
inline Word Funnel(const Word* p, std::int64_t i, unsigned r) {
    return (p[i] >> r) | ((p[i + 1] << 1) << (63 - r));
}

// out[i] = (a shifted down by sa bits)[i] op (b shifted down by sb bits)[i] for i < n; reads a's
// words up to n + sa / 64 and b's up to n + sb / 64.
template <class Op>
void CombineShifted(Word* __restrict out, const Word* __restrict a, std::int64_t sa, const Word* __restrict b,
                    std::int64_t sb, std::int64_t n) {
    const Word* pa = a + sa / kBits;
    const Word* pb = b + sb / kBits;
    const unsigned ra = static_cast<unsigned>(sa % kBits), rb = static_cast<unsigned>(sb % kBits);
    for (std::int64_t i = 0; i < n; ++i) out[i] = Op::Apply(Funnel(pa, i, ra), Funnel(pb, i, rb));
}

// acc[i] op= (b shifted down by s bits)[i] for i < n.
template <class Op>
void CombineShiftedInPlace(Word* __restrict acc, const Word* __restrict b, std::int64_t s, std::int64_t n) {
    const Word* p = b + s / kBits;
    const unsigned r = static_cast<unsigned>(s % kBits);
    for (std::int64_t i = 0; i < n; ++i) acc[i] = Op::Apply(acc[i], Funnel(p, i, r));
}

// out[i] = (b shifted down by s bits)[i] for i < n.
inline void CopyShifted(Word* __restrict out, const Word* __restrict b, std::int64_t s, std::int64_t n) {
    const Word* p = b + s / kBits;
    const unsigned r = static_cast<unsigned>(s % kBits);
    for (std::int64_t i = 0; i < n; ++i) out[i] = Funnel(p, i, r);
}

// out bit u = in bit (u - s) for s >= 0 and u < 64 n; bits below s become 0. in holds the words
// out reads, up to (64 n - s) / 64.
inline void CopyShiftedUp(Word* __restrict out, const Word* __restrict in, std::int64_t s, std::int64_t n) {
    const std::int64_t q = s / kBits;
    const unsigned r = static_cast<unsigned>(s % kBits);
    const std::int64_t zeros = std::min(q, n);
    std::fill_n(out, zeros, Word{0});
    if (zeros == n) return;
    if (r == 0) {
        std::copy_n(in, n - q, out + q);
        return;
    }
    const unsigned l = static_cast<unsigned>(kBits) - r;
    out[q] = in[0] << r;
    for (std::int64_t i = q + 1; i < n; ++i) out[i] = (in[i - q] << r) | (in[i - q - 1] >> l);
}

// Clears the bits outside [from, to) of a row of n words (from <= to).
inline void KeepBits(Word* row, std::int64_t from, std::int64_t to, std::int64_t n) {
    const std::int64_t first = std::min(from / kBits, n), last = std::min(to / kBits, n);  // words holding from, to
    std::fill_n(row, first, Word{0});
    if (first < n) row[first] &= ~Word{0} << (from % kBits);
    if (last < n) {
        row[last] &= (Word{1} << (to % kBits)) - 1;
        std::fill(row + last + 1, row + n, Word{0});
    }
}

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// The lanes of a mask as the low bits of a word, lane i in bit i.
template <class D>
HWY_INLINE Word MaskWord(D d, hn::Mask<D> m) {
    Word w = 0;
    hn::StoreMaskBits(d, m, reinterpret_cast<std::uint8_t*>(&w));
    return w;
}

// The mask of the low Lanes(d) bits of w.
template <class D>
HWY_INLINE hn::Mask<D> WordMask(D d, Word w) {
    return hn::LoadMaskBits(d, reinterpret_cast<const std::uint8_t*>(&w));
}
#endif

// Bits of `value == match` for in[0 .. n) into WordsOf(n) words; the last word's spare bits are 0.
template <class T>
void Pack(const T* __restrict in, std::int64_t n, T match, Word* __restrict out) {
    std::int64_t first = 0;  // the first word left to the plain loop
    Word last = 0;           // that word's bits made in vectors
    std::int64_t done = 0;   // and how many
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    // Whole words from vector comparisons, then the last word's whole vectors; the plain loop
    // adds the pixels after them. A vector holds at most 64 lanes, a divisor of the word's bits.
    using U = std::make_unsigned_t<T>;
    const hn::ScalableTag<U> d;
    const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(d));
    const auto key = hn::Set(d, static_cast<U>(match));
    auto bits = [&](const T* p) { return MaskWord(d, hn::Eq(hn::LoadU(d, reinterpret_cast<const U*>(p)), key)); };
    const std::int64_t whole = n / kBits;
    for (; first < whole; ++first) {
        Word w = 0;
        for (std::int64_t k = 0; k < kBits; k += lanes) w |= bits(in + first * kBits + k) << k;
        out[first] = w;
    }
    for (const std::int64_t rest = n - whole * kBits; done + lanes <= rest; done += lanes)
        last |= bits(in + whole * kBits + done) << done;
#endif
    for (std::int64_t i = first, words = WordsOf(n); i < words; ++i) {
        const std::int64_t count = std::min(kBits, n - i * kBits);
        const T* p = in + i * kBits;
        Word w = last;
        for (std::int64_t b = done; b < count; ++b) w |= static_cast<Word>(p[b] == match) << b;
        out[i] = w;
    }
}

// out[x] = bit x of in (1 or 0) for x < n.
template <class T>
void Unpack(const Word* __restrict in, std::int64_t n, T* __restrict out) {
    std::int64_t first = 0;  // the first pixel left to the plain loop
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    // A vector of pixels at a time: each lane 1 where its bit is set. The rest in vectors too,
    // the last one ending at the row's end (over pixels already written, with the same values),
    // when the row holds a vector's worth.
    using U = std::make_unsigned_t<T>;
    const hn::ScalableTag<U> d;
    const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(d));
    const auto one = hn::Set(d, U{1});
    auto store = [&](std::int64_t x, Word part) {
        hn::StoreU(hn::IfThenElseZero(WordMask(d, part), one), d, reinterpret_cast<U*>(out + x));
    };
    for (const std::int64_t whole = n / kBits; first < whole * kBits; first += kBits)
        for (std::int64_t k = 0; k < kBits; k += lanes) store(first + k, in[first / kBits] >> k);
    auto bitsFrom = [in, lanes](std::int64_t x) {  // lanes bits from bit x on, within the row's words
        const std::int64_t word = x / kBits, shift = x % kBits;
        Word v = in[word] >> shift;
        if (shift + lanes > kBits) v |= in[word + 1] << (kBits - shift);
        return v;
    };
    for (; first + lanes <= n; first += lanes) store(first, bitsFrom(first));
    if (first < n && n >= lanes) {
        store(n - lanes, bitsFrom(n - lanes));
        first = n;
    }
#endif
    for (std::int64_t x = first; x < n; ++x) out[x] = static_cast<T>((in[x / kBits] >> (x % kBits)) & 1u);
}

}  // namespace QZ_Korvcore_V3::bit_rows::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
