#pragma once
// Error classes of the library and the deferred-error rule for parallel regions.
//
// Every failure carries exactly one text. Library errors read "[Operation] message".
// Inside a parallel region nothing may be thrown (an exception leaving an OpenMP region
// terminates the process), so a failing step records its text instead and the operation
// that opened the region rethrows it after the threads have joined.

#include <exception>
#include <string>
#include <utility>

namespace korv_detail {
// One shape for every error class of the system: a std::exception holding one text.
class TextError : public std::exception {
public:
    explicit TextError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& Text() const noexcept { return text_; }

private:
    std::string text_;
};

inline std::string Bracketed(const std::string& operation, const std::string& message) {
    return "[" + operation + "] " + message;
}
}  // namespace korv_detail

namespace QZ_Korvcore_V3 {
class Error : public korv_detail::TextError {
public:
    explicit Error(const std::string& text) : TextError(text) {}
    Error(const std::string& operation, const std::string& message)
        : TextError(korv_detail::Bracketed(operation, message)) {}
};
}  // namespace QZ_Korvcore_V3

namespace QZ_Util {
class Error : public korv_detail::TextError {
public:
    explicit Error(const std::string& text) : TextError(text) {}
};
}  // namespace QZ_Util

namespace QZ_Korvcore_V3 {

// True when the calling thread runs inside any OpenMP parallel construct, where throwing
// is fatal. A team of one thread counts too: an exception may not leave it either.
bool InParallelRegion();

// The shared flag and text of the deferred-error rule.
bool DeferredErrorPending();
std::string DeferredErrorText();

// Records `text` as the pending deferred error (thread-safe; the last store wins).
void DeferError(const std::string& text);

// Raises `error` outside a parallel region; inside one records its text and returns,
// so the failing step carries on and returns normally to its caller.
template <class ErrorType>
void RaiseOrDefer(const ErrorType& error) {
    if (!InParallelRegion()) throw error;
    DeferError(error.what());
}

// Shorthand for the common library error built from an operation name and a message.
inline void RaiseOrDefer(const std::string& operation, const std::string& message) {
    RaiseOrDefer(Error(operation, message));
}

// After a region has ended: raises the pending error as a library Error with the stored
// text unchanged and clears the flag. Does nothing when nothing is pending, or when the
// caller itself still runs inside an enclosing region (the outer operation rethrows).
void RethrowDeferred();

}  // namespace QZ_Korvcore_V3
