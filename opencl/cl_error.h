#pragma once
// The two failures of the OpenCL layer: its own checks (Error, "[OpenCL_QZ::<operation>] message")
// and a failed OpenCL call (CLError, the call's error code and the name the commands print).

#include <string>

#include "base/error.h"

namespace QZ_OpenCL {

class Error : public korv_detail::TextError {
public:
    Error(const std::string& operation, const std::string& message)
        : TextError(korv_detail::Bracketed(operation, message)) {}
};

class CLError : public korv_detail::TextError {
public:
    CLError(int code, const char* callName) : TextError(callName != nullptr ? callName : ""), code_(code) {}
    int Code() const noexcept { return code_; }
    // The call's name; empty when the error carries none.
    const std::string& CallName() const noexcept { return Text(); }

private:
    int code_;
};

}  // namespace QZ_OpenCL
