#pragma once
// The rules of the password dialog: an empty password is refused and the dialog stays open;
// a password is forgotten as soon as it was used.

#include <string>

#include "frontend/core/shell/shell.h"

namespace Korvane {

// OK pressed with `typed`: true closes the dialog; an empty text shows "enter password".
bool AcceptPassword(Shell& shell, const std::string& typed);
// Overwrites the characters before emptying the text.
void ForgetPassword(std::string& password);

// Forgets the password when it goes out of scope.
class PasswordUse {
public:
    PasswordUse() = default;
    ~PasswordUse() { ForgetPassword(password_); }
    PasswordUse(const PasswordUse&) = delete;
    PasswordUse& operator=(const PasswordUse&) = delete;
    std::string& Text() { return password_; }

private:
    std::string password_;
};

}  // namespace Korvane
