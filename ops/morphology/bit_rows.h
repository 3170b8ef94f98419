#pragma once
// Rows of marks packed 64 to a word (bit x % 64 of word x / 64 is column x), for the binary
// morphology: a window pass then combines 64 pixels per word operation, and a row of pixels is
// read and written once, in vector lanes (included by the morphology translation units only).
// Every shift moves towards lower columns (out bit x is in bit x + s), so the bits a row holds
// past its width only ever reach bits past the width of what is made from it.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__AVX512BW__) || defined(__AVX2__)
#include <immintrin.h>
#endif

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

// Bits of `value == match` for in[0 .. n) into WordsOf(n) words; the last word's spare bits are 0.
template <class T>
void Pack(const T* __restrict in, std::int64_t n, T match, Word* __restrict out) {
#if defined(__AVX512BW__)
    constexpr int lanes = 64 / static_cast<int>(sizeof(T));  // elements per vector
    constexpr int vectors = static_cast<int>(kBits) / lanes;   // vectors per word
    auto compare = [match](__m512i v) -> Word {
        if constexpr (sizeof(T) == 1) return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(match)));
        else if constexpr (sizeof(T) == 2)
            return _mm512_cmpeq_epi16_mask(v, _mm512_set1_epi16(static_cast<short>(match)));
        else return _mm512_cmpeq_epi32_mask(v, _mm512_set1_epi32(static_cast<int>(match)));
    };
    const std::int64_t whole = n / kBits;
    for (std::int64_t i = 0; i < whole; ++i) {
        Word w = 0;
        for (int k = 0; k < vectors; ++k)
            w |= compare(_mm512_loadu_si512(in + i * kBits + k * lanes)) << (k * lanes);
        out[i] = w;
    }
    if (const std::int64_t rest = n - whole * kBits; rest > 0) {
        Word w = 0;
        for (int k = 0; k < vectors && k * lanes < rest; ++k) {
            const std::int64_t left = std::min<std::int64_t>(rest - k * lanes, lanes);
            const T* p = in + whole * kBits + k * lanes;
            __m512i v;
            if constexpr (sizeof(T) == 1) v = _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, static_cast<unsigned>(left)), p);
            else if constexpr (sizeof(T) == 2)
                v = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(_bzhi_u64(~0ull, static_cast<unsigned>(left))), p);
            else v = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(_bzhi_u64(~0ull, static_cast<unsigned>(left))), p);
            w |= (compare(v) & _bzhi_u64(~0ull, static_cast<unsigned>(left))) << (k * lanes);
        }
        out[whole] = w;
    }
#else
    std::int64_t first = 0;  // the first word left to the plain loop
#if defined(__AVX2__) && !defined(__AVX512F__)
    // Whole words from 32-byte comparisons: a byte's bit of each mark, narrowed to one a pixel.
    auto bits = [match](const T* p) -> Word {  // 32 bytes of pixels
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        if constexpr (sizeof(T) == 1) {
            return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(match)))));
        } else if constexpr (sizeof(T) == 2) {
            const __m256i eq = _mm256_cmpeq_epi16(v, _mm256_set1_epi16(static_cast<short>(match)));
            const __m128i narrow = _mm_packs_epi16(_mm256_castsi256_si128(eq), _mm256_extracti128_si256(eq, 1));
            return static_cast<std::uint32_t>(_mm_movemask_epi8(narrow));
        } else {
            const __m256i eq = _mm256_cmpeq_epi32(v, _mm256_set1_epi32(static_cast<int>(match)));
            return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(eq)));
        }
    };
    constexpr int lanes = 32 / static_cast<int>(sizeof(T));
    const std::int64_t whole = n / kBits;
    for (; first < whole; ++first) {
        Word w = 0;
        for (int k = 0; k < static_cast<int>(kBits) / lanes; ++k) w |= bits(in + first * kBits + k * lanes) << (k * lanes);
        out[first] = w;
    }
    // The last word's whole vectors; the plain loop adds the pixels after them.
    Word last = 0;
    std::int64_t done = 0;
    for (const std::int64_t rest = n - whole * kBits; done + lanes <= rest; done += lanes)
        last |= bits(in + whole * kBits + done) << done;
#else
    const Word last = 0;
    const std::int64_t done = 0;
#endif
    for (std::int64_t i = first, words = WordsOf(n); i < words; ++i) {
        const std::int64_t count = std::min(kBits, n - i * kBits);
        const T* p = in + i * kBits;
        Word w = last;
        for (std::int64_t b = done; b < count; ++b) w |= static_cast<Word>(p[b] == match) << b;
        out[i] = w;
    }
#endif
}

// out[x] = bit x of in (1 or 0) for x < n.
template <class T>
void Unpack(const Word* __restrict in, std::int64_t n, T* __restrict out) {
#if defined(__AVX512BW__)
    constexpr int lanes = 64 / static_cast<int>(sizeof(T));
    constexpr int vectors = static_cast<int>(kBits) / lanes;
    auto store = [](T* p, Word bits, std::int64_t count) {
        const Word keep = count >= 64 ? ~0ull : _bzhi_u64(~0ull, static_cast<unsigned>(count));
        if constexpr (sizeof(T) == 1) {
            const __m512i v = _mm512_maskz_mov_epi8(bits, _mm512_set1_epi8(1));
            if (count >= lanes) _mm512_storeu_si512(p, v);
            else _mm512_mask_storeu_epi8(p, keep, v);
        } else if constexpr (sizeof(T) == 2) {
            const __m512i v = _mm512_maskz_mov_epi16(static_cast<__mmask32>(bits), _mm512_set1_epi16(1));
            if (count >= lanes) _mm512_storeu_si512(p, v);
            else _mm512_mask_storeu_epi16(p, static_cast<__mmask32>(keep), v);
        } else {
            const __m512i v = _mm512_maskz_mov_epi32(static_cast<__mmask16>(bits), _mm512_set1_epi32(1));
            if (count >= lanes) _mm512_storeu_si512(p, v);
            else _mm512_mask_storeu_epi32(p, static_cast<__mmask16>(keep), v);
        }
    };
    for (std::int64_t i = 0, words = WordsOf(n); i < words; ++i) {
        const std::int64_t count = std::min(kBits, n - i * kBits);
        for (int k = 0; k < vectors && k * lanes < count; ++k)
            store(out + i * kBits + k * lanes, in[i] >> (k * lanes), std::min<std::int64_t>(count - k * lanes, lanes));
    }
#else
    std::int64_t first = 0;  // the first pixel left to the plain loop
#if defined(__AVX2__) && !defined(__AVX512F__)
    // Whole words into 32 bytes of pixels at a time: each lane tests its own bit of the word's
    // part, broadcast to every lane (8-bit lanes take the byte holding theirs).
    constexpr int lanes = 32 / static_cast<int>(sizeof(T));
    auto store = [](T* p, std::uint32_t part) {
        __m256i bit, lane;
        if constexpr (sizeof(T) == 1) {
            const __m256i bytes = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(part)),
                                                      _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202,
                                                                         0x0303030303030303));
            bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
            lane = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
        } else if constexpr (sizeof(T) == 2) {
            bit = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, -32768);
            lane = _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(static_cast<short>(part)), bit), bit);
        } else {
            bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
            lane = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(part)), bit), bit);
        }
        // All ones where the bit is set: as 1 in the pixel's type.
        const __m256i one = sizeof(T) == 1 ? _mm256_set1_epi8(1) : sizeof(T) == 2 ? _mm256_set1_epi16(1) : _mm256_set1_epi32(1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_and_si256(lane, one));
    };
    for (const std::int64_t whole = n / kBits; first < whole * kBits; first += kBits)
        for (int k = 0; k < static_cast<int>(kBits) / lanes; ++k)
            store(out + first + k * lanes, static_cast<std::uint32_t>(in[first / kBits] >> (k * lanes)));
    // The rest in vectors too, the last one ending at the row's end (over pixels already written,
    // with the same values), when the row holds a vector's worth.
    auto bitsFrom = [in](std::int64_t x) {  // lanes bits from bit x on, within the row's words
        const std::int64_t word = x / kBits, shift = x % kBits;
        Word v = in[word] >> shift;
        if (shift + lanes > kBits) v |= in[word + 1] << (kBits - shift);
        return static_cast<std::uint32_t>(v);
    };
    for (; first + lanes <= n; first += lanes) store(out + first, bitsFrom(first));
    if (first < n && n >= lanes) {
        store(out + (n - lanes), bitsFrom(n - lanes));
        first = n;
    }
#endif
    for (std::int64_t x = first; x < n; ++x) out[x] = static_cast<T>((in[x / kBits] >> (x % kBits)) & 1u);
#endif
}

}  // namespace QZ_Korvcore_V3::bit_rows
