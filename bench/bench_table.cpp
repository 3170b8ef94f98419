#include "bench/bench_table.h"

#include <sched.h>

#include <benchmark/benchmark.h>

#include "core/library_init.h"
#include "parallel/mcp_calib.h"

namespace korv_bench {

using QZ_Korvcore_V3::mcpCalib;

int AllCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

std::vector<int> OneAndAllCores() {
    const int all = AllCores();
    return all > 1 ? std::vector<int>{1, all} : std::vector<int>{1};
}

void OurThreads(int threads) {
    if (threads <= 1) {
        // Automatic decisions against an empty calibration: nothing pays off, every loop is serial.
        mcpCalib.autoMultiCore = true;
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
                benchmark::RegisterBenchmark(name.c_str(),
                                             [s, side, n](benchmark::State& state) {
                                                 if (s.setThreads) s.setThreads(n);
                                                 const Body body = s.setup(side, n);
                                                 body();
                                                 for (auto _ : state) {
                                                     body();
                                                     benchmark::ClobberMemory();
                                                 }
                                             })
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

int Main(int argc, char** argv) {
    QZ_Korvcore_V3::InitLibrary();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace korv_bench
