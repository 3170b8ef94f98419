/*
 * Turns the address text into its network-order form and adds a warning unless it lies in
 * 127.x.x.x.
 */
#include "net/bind_address.h"

#include <arpa/inet.h>

namespace QZ_Sockets {

bool ParseBindAddress(const char* text, BindAddress& result) {
    result = BindAddress{};
    const std::string value = (text && *text) ? text : "127.0.0.1";
    if (inet_pton(AF_INET, value.c_str(), &result.address) != 1) return false;
    const bool loopback = (ntohl(result.address.s_addr) >> 24) == 127;
    if (!loopback) {
        result.warning = std::string("warning: ") + kBindVariable + " makes the server listen on " + value +
                         ", where other machines can reach it";
    }
    return true;
}

}  // namespace QZ_Sockets
