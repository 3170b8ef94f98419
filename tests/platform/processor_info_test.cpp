/*
 * Checks the counts of processors, cores, caches, packages and NUMA nodes that are read from a
 * sysfs tree. FakeSysfs builds such a tree in a temporary folder and passes its root to
 * GetProcessorInfo, so machines of other shapes can be described file by file. ExpectCounts then
 * compares the seven counts at once. The last test reads the real machine and can therefore only
 * check relations between the counts.
 */
#include "platform/processor_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.h"

using namespace QZ_OS_Specific;
using platform_test::CapturedStream;
using platform_test::TempDir;

namespace {
// A sysfs tree: CPUs with their topology and cache files.
class FakeSysfs {
public:
    // The sibling list names the hardware threads of one core. CPUs that carry the same list are
    // expected to count as a single physical core.
    void Cpu(int cpu, const std::string& package, const std::string& siblings) const {
        const std::string dir = CpuDir(cpu);
        root.Write(dir + "/topology/physical_package_id", package + "\n");
        root.Write(dir + "/topology/thread_siblings_list", siblings + "\n");
    }
    void Cache(int cpu, int index, const std::string& level, const std::string& type,
               const std::string& shared) const {
        const std::string dir = CpuDir(cpu) + "/cache/index" + std::to_string(index);
        root.Write(dir + "/level", level + "\n");
        root.Write(dir + "/type", type + "\n");
        root.Write(dir + "/shared_cpu_list", shared + "\n");
    }
    ProcessorInfo Read() const {
        ProcessorInfo info;
        info.level3Caches = 77;  // every count is set anew
        GetProcessorInfo(info, root.Path().string());
        return info;
    }

    // Public so that tests can add files beyond topology and caches, such as the online flags and
    // node folders.
    TempDir root;

private:
    static std::string CpuDir(int cpu) { return "devices/system/cpu/cpu" + std::to_string(cpu); }
};

void ExpectCounts(const ProcessorInfo& info, std::vector<int> counts) {
    // This order is the one in which every expected list below is written: logical processors,
    // nodes, cores, the three cache levels, packages.
    const std::vector<int> got{info.logicalProcessors, info.numaNodes,    info.physicalCores,
                               info.level1Caches,      info.level2Caches, info.level3Caches,
                               info.processorPackages};
    EXPECT_EQ(got, counts);
}
}  // namespace

// Two packages of two cores with two hardware threads each: L1 data and instruction and L2
// per core, L3 per package, two NUMA nodes.
TEST(ProcessorInfo, CountsOfATwoPackageMachine) {
    FakeSysfs sys;
    // CPU n shares its core with CPU n + 4, which is why the core number below is cpu % 4.
    const char* siblings[] = {"0,4", "1,5", "2,6", "3,7", "0,4", "1,5", "2,6", "3,7"};
    for (int cpu = 0; cpu < 8; ++cpu) {
        const int core = cpu % 4;
        const std::string package = core < 2 ? "0" : "1";
        sys.Cpu(cpu, package, siblings[cpu]);
        sys.Cache(cpu, 0, "1", "Data", siblings[cpu]);
        sys.Cache(cpu, 1, "1", "Instruction", siblings[cpu]);
        sys.Cache(cpu, 2, "2", "Unified", siblings[cpu]);
        // Each level 3 cache is described in the folders of all four CPUs that share it, yet has
        // to be counted once.
        sys.Cache(cpu, 3, "3", "Unified", core < 2 ? "0-1,4-5" : "2-3,6-7");
        sys.Cache(cpu, 4, "4", "Unified", "0-7");  // not counted
    }
    // This file and the cpufreq folder sit beside the cpu0 to cpu7 folders and must not be taken
    // for processors.
    sys.root.Write("devices/system/cpu/online", "0-7\n");
    sys.root.MakeDir("devices/system/cpu/cpufreq");
    sys.root.MakeDir("devices/system/node/node0");
    sys.root.MakeDir("devices/system/node/node1");
    sys.root.Write("devices/system/node/online", "0-1\n");
    // Level 1 gives 8 because data and instruction caches count separately: 4 cores times 2. Level
    // 2 gives one per core, level 3 one per package.
    ExpectCounts(sys.Read(), {8, 2, 4, 8, 4, 2, 2});
}

TEST(ProcessorInfo, OfflineCpusAndMissingFiles) {
    FakeSysfs sys;
    sys.Cpu(0, "0", "0");
    sys.Cpu(1, "0", "1");
    sys.root.Write("devices/system/cpu/cpu1/online", "1\n");
    sys.Cpu(2, "0", "2");
    sys.root.Write("devices/system/cpu/cpu2/online", "0\n");  // offline: not counted
    sys.root.MakeDir("devices/system/cpu/cpu3");               // no topology: a core of its own
    // No node folder (kernel without NUMA): one node.
    ExpectCounts(sys.Read(), {3, 1, 3, 0, 0, 0, 1});
}

TEST(ProcessorInfo, WithoutSysfsFallsBackToTheOnlineCount) {
    FakeSysfs empty;
    CapturedStream out(std::cout);
    const ProcessorInfo info = empty.Read();
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, in which case one processor is expected.
    const int expected = online > 0 ? static_cast<int>(online) : 1;
    // Without topology files each online processor is taken as a core, and caches and packages
    // stay at 0.
    ExpectCounts(info, {expected, 1, expected, 0, 0, 0, 0});
    EXPECT_EQ(out.Text(), "\nNo GetLogicalProcessorInformation for this WIN OS\n");
}

TEST(ProcessorInfo, ThisMachineHasCores) {
    ProcessorInfo info;
    GetProcessorInfo(info);
    EXPECT_GE(info.logicalProcessors, 1);
    EXPECT_GE(info.physicalCores, 1);
    EXPECT_LE(info.physicalCores, info.logicalProcessors);
    EXPECT_EQ(GetNrOfPhysicalCores(), info.physicalCores);
}
