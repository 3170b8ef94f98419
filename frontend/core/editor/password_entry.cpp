/*
 * Checks a typed password and overwrites a used one.
 */
#include "frontend/core/editor/password_entry.h"

namespace Korvane {

bool AcceptPassword(Shell& shell, const std::string& typed) {
    if (typed.empty()) {
        shell.ShowError("enter password");
        return false;
    }
    return true;
}

void ForgetPassword(std::string& password) {
    // Writes through volatile are not optimised away, although clear() follows.
    volatile char* characters = password.data();
    for (std::size_t i = 0; i < password.size(); ++i) characters[i] = '\0';
    password.clear();
}

}  // namespace Korvane
