#pragma once
// The lane type of Highway's vectors for a pixel type: the Int8 pixels are char (signed in
// every build: -fsigned-char), which Highway has no lanes of; their lanes are signed char, the
// same bits.

#include <type_traits>

namespace QZ_Korvcore_V3::simd {

template <class T>
using Lane = std::conditional_t<std::is_same_v<T, char>, signed char, T>;

// p as a pointer to lanes (char may alias any type, and signed char char).
template <class T>
auto* Lanes(T* p) {
    return reinterpret_cast<std::conditional_t<std::is_const_v<T>, const Lane<std::remove_const_t<T>>,
                                               Lane<std::remove_const_t<T>>>*>(p);
}

}  // namespace QZ_Korvcore_V3::simd
