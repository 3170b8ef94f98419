#pragma once
// The socket layer's exception. Its text is the message, a blank and the text of the socket
// error code in force when it was raised; the codes and texts are the WinSock ones, so peers
// and logs read the same messages on every platform.

#include <string>

#include "base/error.h"

namespace QZ_Sockets {

// WinSock code of an errno value of the socket calls; 0 for 0 and for errno values that have
// no counterpart.
int WinSockCodeOfErrno(int errnoValue);

// The WinSock code of the current errno.
int LastSocketError();

// Text of a WinSock code in the range 10035..10071; null for any other code.
const char* WinSockErrorText(int code);

class Error : public korv_detail::TextError {
public:
    // Takes the suffix from the socket error in force now (LastSocketError).
    explicit Error(const std::string& message);
    // Takes the suffix from `code`, a WinSock code; one outside the table adds a blank only.
    Error(const std::string& message, int code);
};

}  // namespace QZ_Sockets
