#pragma once
// The product of two complex numbers on their parts, each product rounded on its own:
// (a + bi)(c + di) = (a*c - b*d) + (a*d + b*c)i.
//
// The imaginary part is computed as a*d - (-b)*c, the same number (negation is exact). GCC 12's
// vectoriser turns a lane pair "x*y - z" beside "x*w + v" (a real part beside its imaginary
// part) into one multiply-add-subtract instruction even with contraction off, which rounds the
// first product away; with a subtraction in both lanes it finds no such pair. Every complex
// product in a loop that may run in vector lanes goes through here.

namespace QZ_Korvcore_V3 {

template <class R>
struct ComplexParts {
    R re, im;
};

template <class R>
[[gnu::always_inline]] inline ComplexParts<R> ProductParts(R a, R b, R c, R d) {
    const R minusB = -b;
    return {a * c - b * d, a * d - minusB * c};
}

}  // namespace QZ_Korvcore_V3
