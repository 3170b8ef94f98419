#pragma once
// The process-wide pseudo-random sequence: state = state * 214013 + 2531011 (mod 2^32), each
// number r = bits 16 to 30 of the new state (0 to 32767); the state is 1 at process start.
// Every user draws from this one sequence, so a seed repeats a command sequence only while
// nothing else draws in between.

#include <cstdint>

namespace QZ_Util {

void RandomSeed(int seed);

// r / 32767 * (high - low) + low in double; both ends can come out.
double Random(double low, double high);
float Random(float low, float high);
// low + r mod (high - low + 1). When high < low the range is empty and low comes back.
int Random(int low, int high);

// For a caller that needs many numbers in a row: the step of the sequence, the number a state
// gives, and the value Random(low, high) in double makes of number r.
constexpr std::uint32_t NextRandomState(std::uint32_t state) { return state * 214013u + 2531011u; }
constexpr int RandomNumberOf(std::uint32_t state) { return static_cast<int>((state >> 16) & 0x7fffu); }
inline double RandomValueOf(int r, double low, double high) { return r / 32767.0 * (high - low) + low; }

// The state `steps` steps after `state`, in as many squarings as steps has bits.
std::uint32_t AdvanceRandomState(std::uint32_t state, std::uint64_t steps);

// Takes the next `count` numbers at once: no other thread's draw falls among them. Returns the
// state before the first; the caller walks them with NextRandomState.
std::uint32_t TakeRandomNumbers(std::uint64_t count);

}  // namespace QZ_Util
