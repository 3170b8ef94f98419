#pragma once
// The genetic algorithm's exception: one text, "[operation] message".

#include <string>

#include "base/error.h"

namespace QZ_GA {

class Error : public korv_detail::TextError {
public:
    explicit Error(const std::string& text) : TextError(text) {}
    Error(const std::string& operation, const std::string& message)
        : TextError(korv_detail::Bracketed(operation, message)) {}
};

}  // namespace QZ_GA
