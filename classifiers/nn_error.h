#pragma once
// The exception of the neural-net code: one text, "[operation] message".

#include <string>

#include "base/error.h"

namespace QZ_BPN {

class Error : public korv_detail::TextError {
public:
    explicit Error(const std::string& text) : TextError(text) {}
    Error(const std::string& operation, const std::string& message)
        : TextError(korv_detail::Bracketed(operation, message)) {}
};

// Raises the error, or inside a parallel region records it for the region's opener.
inline void Fail(const std::string& operation, const std::string& message) {
    QZ_Korvcore_V3::RaiseOrDefer(Error(operation, message));
}

}  // namespace QZ_BPN
