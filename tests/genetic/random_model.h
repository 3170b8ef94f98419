#pragma once
// The library's random numbers, written from their rule alone for the reference models of the
// engine and the networks: state = state x 214013 + 2531011 (mod 2^32); a number is bits 16 to
// 30 of the new state.

#include <cstdint>

namespace korv_test {

struct RandomModel {
    std::uint32_t state = 1;
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff);
    }
    double Random(double low, double high) { return Next() / 32767.0 * (high - low) + low; }
};

}  // namespace korv_test
