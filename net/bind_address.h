#pragma once
// The address the server listens on: 127.0.0.1 unless KORVHOST_BIND names another.

#include <netinet/in.h>

#include <string>

namespace QZ_Sockets {

struct BindAddress {
    in_addr address{};    // network order
    std::string warning;  // set when the address can be reached from other machines
};

// Reads an IPv4 address in dotted form; null or empty means 127.0.0.1. False for text that
// is not an IPv4 address.
bool ParseBindAddress(const char* text, BindAddress& result);

// The name of the environment variable that chooses the address.
inline constexpr char kBindVariable[] = "KORVHOST_BIND";

}  // namespace QZ_Sockets
