/*
 * Translates errno values of the socket calls into WinSock codes and those codes into texts, which
 * the exception appends to its message. An Error built without a code goes through all of it:
 * LastSocketError reads errno, WinSockCodeOfErrno maps it, and WithSuffix fetches the text through
 * WinSockErrorText. The code itself is not kept; only the finished text goes to the base class.
 */
#include "net/socket_error.h"

#include <cerrno>

namespace QZ_Sockets {
namespace {

// Array index 0 stands for this code, so the table must stay gapless and in code order: a line put
// in or left out shifts the texts after it.
constexpr int kFirstCode = 10035;

// Indexed by code - 10035.
constexpr const char* kTexts[] = {
    "Operation would block",                            // 10035 WSAEWOULDBLOCK
    "Blocking operation in progress",                   // 10036 WSAEINPROGRESS
    "Operation already in progress",                    // 10037 WSAEALREADY
    "Socket operation on non-socket",                   // 10038 WSAENOTSOCK
    "Destination address required",                     // 10039 WSAEDESTADDRREQ
    "Message too long",                                 // 10040 WSAEMSGSIZE
    "Protocol wrong type for socket",                   // 10041 WSAEPROTOTYPE
    "Protocol not available",                           // 10042 WSAENOPROTOOPT
    "Protocol not supported",                           // 10043 WSAEPROTONOSUPPORT
    "Socket type not supported",                        // 10044 WSAESOCKTNOSUPPORT
    "Operation not supported on socket",                // 10045 WSAEOPNOTSUPP
    "Protocol family not supported",                    // 10046 WSAEPFNOSUPPORT
    "Address family not supported by protocol family",  // 10047 WSAEAFNOSUPPORT
    "Address already in use",                           // 10048 WSAEADDRINUSE
    "Address not available",                            // 10049 WSAEADDRNOTAVAIL
    "Network is down",                                  // 10050 WSAENETDOWN
    "Network is unreachable",                           // 10051 WSAENETUNREACH
    "Network dropped connection on reset",              // 10052 WSAENETRESET
    "Connection aborted",                               // 10053 WSAECONNABORTED
    "Connection reset by peer",                         // 10054 WSAECONNRESET
    "No buffer space available",                        // 10055 WSAENOBUFS
    "Socket is already connected",                      // 10056 WSAEISCONN
    "Socket is not connected",                          // 10057 WSAENOTCONN
    "Can't do operation after socket shutdown",         // 10058 WSAESHUTDOWN
    "Too many references",                              // 10059 WSAETOOMANYREFS
    "Connection timed out",                             // 10060 WSAETIMEDOUT
    "Connection refused",                               // 10061 WSAECONNREFUSED
    "Too many levels of symbolic links",                // 10062 WSAELOOP
    "Name too long",                                    // 10063 WSAENAMETOOLONG
    "Host is down",                                     // 10064 WSAEHOSTDOWN
    "Host unreachable",                                 // 10065 WSAEHOSTUNREACH
    "Directory not empty",                              // 10066 WSAENOTEMPTY
    "Too many processes",                               // 10067 WSAEPROCLIM
    "Too many users",                                   // 10068 WSAEUSERS
    "Disk quota exceeded",                              // 10069 WSAEDQUOT
    "Stale NFS file handle",                            // 10070 WSAESTALE
    "Too many levels of remote in path",                // 10071 WSAEREMOTE
};
// Taken from the table itself, 37 entries now, so the range check in WinSockErrorText follows when
// a text is appended.
constexpr int kCodeCount = static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0]));

// A code without a text gives null, which must not be added to a std::string, so a blank takes its
// place.
std::string WithSuffix(const std::string& message, int code) {
    const char* text = WinSockErrorText(code);
    return message + " " + (text ? text : " ");
}

}  // namespace

// Several errno values may share a code, so the mapping cannot be reversed. Code 10067 has a text
// in the table, but no errno leads to it here.
int WinSockCodeOfErrno(int errnoValue) {
    switch (errnoValue) {
        // On Linux EAGAIN is the same number, so it lands here too and a label of its own would
        // not compile.
        case EWOULDBLOCK: return 10035;
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        // A closed or invalid descriptor, EBADF, is reported as not being a socket.
        case ENOTSOCK: case EBADF: return 10038;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case EPROTOTYPE: return 10041;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case ESOCKTNOSUPPORT: return 10044;
        case EOPNOTSUPP: return 10045;
        case EPFNOSUPPORT: return 10046;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ENETRESET: return 10052;
        case ECONNABORTED: return 10053;
        // A send to a peer that has gone reports EPIPE where WinSock reports the reset.
        case ECONNRESET: case EPIPE: return 10054;
        case ENOBUFS: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ESHUTDOWN: return 10058;
        case ETOOMANYREFS: return 10059;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        case ELOOP: return 10062;
        case ENAMETOOLONG: return 10063;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        case ENOTEMPTY: return 10066;
        case EUSERS: return 10068;
        case EDQUOT: return 10069;
        case ESTALE: return 10070;
        case EREMOTE: return 10071;
        // 0 lies outside the table, so such an error gets no text in the exception.
        default: return 0;
    }
}

int LastSocketError() { return WinSockCodeOfErrno(errno); }

const char* WinSockErrorText(int code) {
    // The table covers 10035 to 10035 + 37 - 1 = 10071; the check keeps 0 and other codes from
    // indexing outside it.
    if (code < kFirstCode || code >= kFirstCode + kCodeCount) return nullptr;
    return kTexts[code - kFirstCode];
}

// errno is read here, so raise this right after the failed call; a close() in between may change
// it. Where cleanup comes first, save errno, translate it and use the constructor with a code.
Error::Error(const std::string& message) : Error(message, LastSocketError()) {}

Error::Error(const std::string& message, int code) : TextError(WithSuffix(message, code)) {}

}  // namespace QZ_Sockets
