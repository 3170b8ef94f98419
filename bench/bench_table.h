#pragma once
// Comparison benchmarks: every case runs our operation beside its reference in the same
// program, at each image side and on one thread and on all cores. Each benchmark is named
// "operation|size|type|threads|side"; bench/bench_table.py folds the names into table rows.
//
// A side's setup allocates and fills its images outside the timing and returns the timed body;
// the body runs once more before the timed loop, so no run pays for first-touch page faults.
// Before that run every other thread of the process has gone quiet (SettleThreads): a side's
// worker threads that still spin or watch for work after their own row would otherwise take
// processors from the next row, whichever side runs it.
// The CPU column is the processor time of the whole process per call: over the wall-clock time
// it tells how many threads a row kept busy (about 1 for code that runs on the calling thread).

#include <functional>
#include <string>
#include <vector>

namespace korv_bench {

using Body = std::function<void()>;
// The images of one run whose result is side x side pixels; threads as the run uses them.
using Setup = std::function<Body(int side, int threads)>;
// Makes a side's code run on `threads` threads; null for code that takes the count from Setup.
using ThreadSetter = void (*)(int threads);

struct Side {
    std::string name;
    ThreadSetter setThreads = nullptr;
    Setup setup;
};

// The processors this process may run on.
int AllCores();

// Waits (at most half a second) until the process's other threads have run for at most a few
// microseconds in the last two milliseconds: no worker of either side spins any more.
void SettleThreads();

// Our library's multi-core settings: 1 keeps every loop on the calling thread (no operation
// qualifies for the parallel form), more forces the parallel form on that many threads.
void OurThreads(int threads);
inline Side Ours(Setup setup) {
    return {"ours", OurThreads, std::move(setup)};
}

inline const std::vector<int> kSides = {512, 4096};
std::vector<int> OneAndAllCores();

// Registers our side and every reference of the case for every side and thread count.
void Compare(const std::string& operation, const std::string& type, const Side& ours, const std::vector<Side>& refs,
             const std::vector<int>& sides = kSides, const std::vector<int>& threads = OneAndAllCores());

// A timed body and an untimed step run before each of its runs: the traffic that precedes it.
struct PrecededBody {
    Body before;
    Body body;
};
using PrecededSetup = std::function<PrecededBody(int side, int threads)>;
struct PrecededSide {
    std::string name;
    PrecededSetup setup;
};

// Compare for bodies with a step before each run, on one thread.
void ComparePreceded(const std::string& operation, const std::string& type, const PrecededSide& ours,
                     const std::vector<PrecededSide>& refs, const std::vector<int>& sides);

// Starts the image library before the settings are made, then runs the registered benchmarks.
int Main(int argc, char** argv);

}  // namespace korv_bench
