#pragma once
// The integer square root of the integer edge magnitudes: rounded from the start-up table below
// 32000, truncated above it.

#include <string>

#include "base/error.h"
#include "base/sqrt_table.h"

namespace QZ_LUTs {

// The look-up tables' own error class; its text reads "[operation] message".
class Error : public korv_detail::TextError {
public:
    explicit Error(const std::string& text) : TextError(text) {}
    Error(const std::string& operation, const std::string& message)
        : TextError(korv_detail::Bracketed(operation, message)) {}
};

// A negative value raises "[SquareRoot] value < 0" (deferred inside a parallel region, where
// 0 is returned and no table entry is read).
int SquareRoot(int value);

}  // namespace QZ_LUTs
