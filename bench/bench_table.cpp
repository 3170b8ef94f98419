/*
 * Turns operations paired with reference implementations into registered benchmark cases and runs
 * them. Compare and ComparePreceded only build names and store closures; images are allocated and
 * bodies run later, when Main starts the benchmark library, so cases must be registered before
 * Main is called. Within a run the order is thread setting, setup, a wait for other threads to go
 * quiet, one untimed call, then the timed loop. Thread settings live in the process-wide mcpCalib,
 * so they carry over from one run to the next until something sets them again.
 */
#include "bench/bench_table.h"

#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "core/library_init.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace korv_bench {

using QZ_Korvcore_V3::mcpCalib;

int AllCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

// With a single processor the list is just {1}; {1, 1} would register each case twice under the
// same name.
std::vector<int> OneAndAllCores() {
    const int all = AllCores();
    return all > 1 ? std::vector<int>{1, all} : std::vector<int>{1};
}

namespace {

// Processor time (nanoseconds) the process's other threads have run so far: the kernel's count
// of each thread's time on a processor, read from /proc.
std::int64_t OtherThreadsBusyNs() {
    const long self = syscall(SYS_gettid);
    std::int64_t total = 0;
    DIR* tasks = opendir("/proc/self/task");
    // Without the task list each sample is 0, so SettleThreads sees no difference and returns
    // after one window.
    if (tasks == nullptr) return 0;
    while (const dirent* entry = readdir(tasks)) {
        const long tid = std::strtol(entry->d_name, nullptr, 10);
        // The entries "." and ".." parse to 0 and drop out here, as does the calling thread, whose
        // own work must not count as noise.
        if (tid <= 0 || tid == self) continue;
        std::ifstream stat("/proc/self/task/" + std::string(entry->d_name) + "/schedstat");
        std::int64_t ns = 0;
        // The first number in schedstat is the time spent running. A thread that ended after
        // readdir listed it fails to open or read and adds nothing.
        if (stat >> ns) total += ns;
    }
    closedir(tasks);
    return total;
}

// KORV_BENCH_LOOP_RULES_OFF lists the loop policy's learned rules to switch off for a run
// ("probe", the small-loop rule with the paces it learns; "verdicts"; "wake"; "joint"), so that
// two runs of a row tell what a rule buys over the multi-core rule alone.
void ApplyLoopRulesOff() {
    const char* off = std::getenv("KORV_BENCH_LOOP_RULES_OFF");
    if (off == nullptr) return;
    // Commas on both ends let a rule match only as a whole entry: "probe,wake" becomes
    // ",probe,wake,", which contains ",wake,". A space after a comma would prevent the match.
    const std::string list = std::string(",") + off + ",";
    const auto named = [&](const char* rule) { return list.find(std::string(",") + rule + ",") != std::string::npos; };
    // This rule is switched off through its size limit; the other three are bits cleared from the
    // mask below.
    if (named("probe")) QZ_Korvcore_V3::SetSmallLoopLimit(0);
    unsigned rules = QZ_Korvcore_V3::kAllLoopRules;
    if (named("verdicts")) rules &= ~unsigned{QZ_Korvcore_V3::kLoopVerdicts};
    if (named("wake")) rules &= ~unsigned{QZ_Korvcore_V3::kLoopWakeAhead};
    if (named("joint")) rules &= ~unsigned{QZ_Korvcore_V3::kJointVerdicts};
    QZ_Korvcore_V3::SetLoopRules(rules);
}

}  // namespace

void SettleThreads() {
    using namespace std::chrono;
    constexpr auto kWindow = milliseconds(2);
    constexpr std::int64_t kQuietNs = 20000;  // what the other threads may run in a window
    const auto until = steady_clock::now() + milliseconds(500);
    // Each window is compared with the one just before it: totals of 5,000,000 and then 5,015,000
    // ns differ by 15,000, which is quiet. If a thread exits, its time leaves the total and the
    // difference may be negative, which also passes. On reaching the deadline the run goes ahead
    // anyway.
    for (std::int64_t before = OtherThreadsBusyNs(); steady_clock::now() < until;) {
        std::this_thread::sleep_for(kWindow);
        const std::int64_t after = OtherThreadsBusyNs();
        if (after - before <= kQuietNs) return;
        before = after;
    }
}

void OurThreads(int threads) {
    if (threads <= 1) {
        // Automatic decisions against an empty calibration: nothing pays off, every loop is serial.
        mcpCalib.autoMultiCore = true;
        // The entries stay zeroed afterwards; the branch for more threads does not restore them
        // but turns automatic decisions off.
        for (auto& op : mcpCalib.calibTab) op.best = 0.0;
        mcpCalib.SetNrOfThreads(1);
    } else {
        mcpCalib.autoMultiCore = false;
        mcpCalib.SetNrOfThreads(threads);
    }
}

void Compare(const std::string& operation, const std::string& type, const Side& ours, const std::vector<Side>& refs,
             const std::vector<int>& sides, const std::vector<int>& threads) {
    std::vector<Side> all{ours};
    all.insert(all.end(), refs.begin(), refs.end());
    for (const int side : sides) {
        for (const int n : threads) {
            for (const Side& s : all) {
                const std::string name = operation + "|" + std::to_string(side) + "x" + std::to_string(side) + "|" +
                                         type + "|" + std::to_string(n) + "|" + s.name;
                // The closure copies the side and both numbers because it runs after Compare has
                // returned and its vector is gone. The library may call it several times while it
                // searches for an iteration count, and each call repeats the setup and the
                // warm-up.
                benchmark::RegisterBenchmark(name.c_str(),
                                             [s, side, n](benchmark::State& state) {
                                                 // Set before setup, so that any of our loops used in
                                                 // building the images already run with this count.
                                                 if (s.setThreads) s.setThreads(n);
                                                 const Body body = s.setup(side, n);
                                                 SettleThreads();
                                                 body();
                                                 for (auto _ : state) {
                                                     body();
                                                     benchmark::ClobberMemory();
                                                 }
                                             })
                    ->UseRealTime()
                    ->MeasureProcessCPUTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

void ComparePreceded(const std::string& operation, const std::string& type, const PrecededSide& ours,
                     const std::vector<PrecededSide>& refs, const std::vector<int>& sides) {
    std::vector<PrecededSide> all{ours};
    all.insert(all.end(), refs.begin(), refs.end());
    for (const int side : sides) {
        for (const PrecededSide& s : all) {
            const std::string name =
                operation + "|" + std::to_string(side) + "x" + std::to_string(side) + "|" + type + "|1|" + s.name;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [s, side](benchmark::State& state) {
                                             // PrecededSide has no thread setter, so the 1 in the
                                             // row's name reaches the code only as this argument.
                                             const PrecededBody run = s.setup(side, 1);
                                             SettleThreads();
                                             run.before();
                                             run.body();
                                             for (auto _ : state) {
                                                 // Pausing has a cost of its own, which can show in
                                                 // the figures when the body is very short.
                                                 state.PauseTiming();
                                                 run.before();
                                                 state.ResumeTiming();
                                                 run.body();
                                                 benchmark::ClobberMemory();
                                             }
                                         })
                ->UseRealTime()
                ->MeasureProcessCPUTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

int Main(int argc, char** argv) {
    QZ_Korvcore_V3::InitLibrary();
    ApplyLoopRulesOff();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever remains is a mistyped or
    // foreign argument and ends the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace korv_bench
