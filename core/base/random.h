#pragma once
// The process-wide pseudo-random sequence: state = state * 214013 + 2531011 (mod 2^32), each
// number r = bits 16 to 30 of the new state (0 to 32767); the state is 1 at process start.
// Every user draws from this one sequence, so a seed repeats a command sequence only while
// nothing else draws in between.

namespace QZ_Util {

void RandomSeed(int seed);

// r / 32767 * (high - low) + low in double; both ends can come out.
double Random(double low, double high);
float Random(float low, float high);
// low + r mod (high - low + 1). When high < low the range is empty and low comes back.
int Random(int low, int high);

}  // namespace QZ_Util
