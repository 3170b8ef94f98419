#pragma once
// Error classes of the library and the deferred-error rule for parallel regions.
//
// Every failure carries exactly one text. Library errors read "[Operation] message".
// Inside a parallel region nothing may be thrown (an exception leaving an OpenMP region
// terminates the process), so a failing step records its error instead and the operation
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

// Where the deferrals of one outermost operation collect. Every thread that opens an
// operation outside any region has its own; the threads working for a parallel loop defer
// into the slot of the thread that opened the loop, so operations run concurrently on
// different threads never see each other's errors.
struct DeferredSlot;

// The slot the calling thread's deferrals go to now.
DeferredSlot* CurrentDeferredSlot();

// Makes `slot` the calling thread's slot for the life of the object; a parallel loop puts
// one on every thread that works for it.
class DeferredSlotScope {
public:
    explicit DeferredSlotScope(DeferredSlot* slot);
    ~DeferredSlotScope();
    DeferredSlotScope(const DeferredSlotScope&) = delete;
    DeferredSlotScope& operator=(const DeferredSlotScope&) = delete;

private:
    DeferredSlot* saved_;
};

// The flag and the text of the calling thread's slot.
bool DeferredErrorPending();
std::string DeferredErrorText();

// Records an error as the pending deferred error of the calling thread's slot (thread-safe;
// the last store wins). The error keeps its class: RethrowDeferred raises the object itself.
void DeferError(std::exception_ptr error, const std::string& text);
// The same for the exception being handled; call it inside a catch block only.
void DeferCurrentException();
// A library Error with this text.
void DeferError(const std::string& text);

// Raises `error` outside a parallel region; inside one records it and returns, so the
// failing step carries on and returns normally to its caller.
template <class ErrorType>
void RaiseOrDefer(const ErrorType& error) {
    if (!InParallelRegion()) throw error;
    DeferError(std::make_exception_ptr(error), error.what());
}

// Shorthand for the common library error built from an operation name and a message.
inline void RaiseOrDefer(const std::string& operation, const std::string& message) {
    RaiseOrDefer(Error(operation, message));
}

// After a region has ended: raises the pending error, as the object that was recorded, and
// clears the flag. Does nothing when nothing is pending, or when the caller itself still runs
// inside an enclosing region (the outer operation rethrows).
void RethrowDeferred();

}  // namespace QZ_Korvcore_V3
