/*
 * Checks how process priorities map to names, table rows and nice values, and how they are read
 * and set. The fake process hands its nice value to the functions through a pair of read and write
 * callbacks, so refusals and failed reads can be staged without touching the system. Errors are
 * compared by their text, both when thrown directly and when held back inside an OpenMP region.
 * The last test calls the functions without callbacks and changes the nice value of the test
 * process itself.
 */
#include "platform/process_priority.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <sys/resource.h>

#include <sstream>
#include <vector>

#include "base/error.h"
#include "tests/support/error_text.h"

using namespace QZ_OS_Specific;

namespace {
// A process whose nice value lives in this fixture; writes succeed unless `refuse` is set.
struct FakeNice {
    int nice = 0;
    bool readFails = false;
    bool refuse = false;
    std::vector<int> writes;

    // Both callbacks capture this object by pointer, so it must outlive the NiceAccess it returns.
    NiceAccess Access() {
        return NiceAccess{[this](int& value) {
                              if (readFails) return false;
                              value = nice;
                              return true;
                          },
                          [this](int value) {
                              // The attempt is recorded before a refusal is decided, so `writes`
                              // also lists values that never took effect.
                              writes.push_back(value);
                              if (refuse) return false;
                              nice = value;
                              return true;
                          }};
    }
};

}  // namespace

TEST(ProcessPriority, NamesAndClassTable) {
    EXPECT_EQ(QZ_Util::StrToEnum<ProcessPriority>("AboveNormal"), AboveNormal);
    EXPECT_EQ(QZ_Util::EnumToStr<ProcessPriority>(Low), "Low");
    std::istringstream in("High");
    ProcessPriority p = Low;
    in >> p;
    EXPECT_EQ(p, High);
    std::ostringstream out;
    out << RealTime << ' ' << BelowNormal;
    EXPECT_EQ(out.str(), "RealTime BelowNormal");

    // Rows run from the highest priority to the lowest, so the nice values rise from -20 to 19.
    const int windowsClasses[] = {256, 128, 32768, 32, 16384, 64};
    const int niceValues[] = {-20, -10, -5, 0, 5, 19};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(PriorityClasses()[i].windowsClass, windowsClasses[i]) << i;
        EXPECT_EQ(PriorityClasses()[i].nice, niceValues[i]) << i;
    }
}

TEST(ProcessPriority, NiceValuesMapToTheNearestClass) {
    struct Case { int nice; ProcessPriority priority; };
    // The nearest class value wins, and a tie goes to the higher priority: -15 is 5 away from both
    // -20 and -10 and becomes RealTime, while 12 is 7 away from both 5 and 19 and becomes
    // BelowNormal.
    const Case cases[] = {
        {-20, RealTime}, {-16, RealTime}, {-15, RealTime}, {-14, High},       {-10, High},
        {-8, High},      {-7, AboveNormal}, {-5, AboveNormal}, {-3, AboveNormal}, {-2, Normal},
        {0, Normal},     {2, Normal},     {3, BelowNormal}, {5, BelowNormal}, {12, BelowNormal},
        {13, Low},       {19, Low},
    };
    for (const auto& c : cases) {
        ProcessPriority p = Normal;
        ASSERT_TRUE(PriorityOfNice(c.nice, p)) << c.nice;
        EXPECT_EQ(p, c.priority) << c.nice;
    }
    ProcessPriority p = Normal;
    // Nice values run from -20 to 19. One step outside either end is reported as false instead of
    // being moved to the nearest class.
    EXPECT_FALSE(PriorityOfNice(-21, p));
    EXPECT_FALSE(PriorityOfNice(20, p));
}

TEST(ProcessPriority, SetReturnsThePreviousPriority) {
    FakeNice process;
    process.nice = -10;  // High
    EXPECT_EQ(SetProcessPriority(Normal, process.Access()), High);
    EXPECT_EQ(process.nice, 0);
    EXPECT_EQ(GetProcessPriority(process.Access()), Normal);
    EXPECT_EQ(SetProcessPriority(Low, process.Access()), Normal);
    // Each call writes once: 0 for Normal, then 19 for Low.
    EXPECT_EQ(process.writes, (std::vector<int>{0, 19}));
}

TEST(ProcessPriority, FailuresAndTheirTexts) {
    FakeNice refused;
    refused.refuse = true;
    EXPECT_EQ(korv_test::ErrorOf([&] { SetProcessPriority(High, refused.Access()); }),
              "[SetProcessPriority]  was not successful");
    EXPECT_EQ(refused.nice, 0);

    FakeNice unreadable;
    unreadable.readFails = true;
    EXPECT_EQ(korv_test::ErrorOf([&] { GetProcessPriority(unreadable.Access()); }),
              "[GetProcessPriority]  was not successful");
    // The read comes first: its error passes on and nothing is written.
    EXPECT_EQ(korv_test::ErrorOf([&] { SetProcessPriority(Normal, unreadable.Access()); }),
              "[GetProcessPriority]  was not successful");
    EXPECT_TRUE(unreadable.writes.empty());

    FakeNice outOfRange;
    // This read succeeds but 40 belongs to no class, hence a different text from that of a failed
    // read.
    outOfRange.nice = 40;
    EXPECT_EQ(korv_test::ErrorOf([&] { GetProcessPriority(outOfRange.Access()); }),
              "[GetProcessPriority]  unknown priority");

    FakeNice any;
    // The class table has rows 0 to 5, so 6 is the first value past it. It is turned down before
    // any write is tried.
    EXPECT_EQ(korv_test::ErrorOf([&] { SetProcessPriority(static_cast<ProcessPriority>(6), any.Access()); }),
              "[SetProcessPriority]  was not successful");
    EXPECT_TRUE(any.writes.empty());
}

TEST(ProcessPriority, InsideAParallelRegionTheErrorIsDeferred) {
    FakeNice unreadable;
    unreadable.readFails = true;
    // Starts as something other than Normal, so the check after the region shows that the failing
    // call returned Normal rather than leaving the variable alone.
    ProcessPriority seen = High;
#pragma omp parallel num_threads(1)
    seen = GetProcessPriority(unreadable.Access());
    EXPECT_EQ(seen, Normal);
    EXPECT_TRUE(QZ_Korvcore_V3::DeferredErrorPending());
    // An exception must not leave an OpenMP region, so the error is kept there and thrown here, in
    // serial code.
    EXPECT_EQ(korv_test::ErrorOf([] { QZ_Korvcore_V3::RethrowDeferred(); }), "[GetProcessPriority]  was not successful");
}

// On the real process: lowering the priority is always allowed; raising it needs privileges,
// so it either takes effect on every thread or is refused with nothing changed.
TEST(ProcessPriority, RealProcessEveryThreadFollows) {
    omp_set_num_threads(4);
    auto threadNiceValues = [] {
        // 99 is outside the nice range, so a slot that no thread filled would show up in the
        // comparison.
        std::vector<int> values(4, 99);
#pragma omp parallel num_threads(4)
        // On Linux this call with 0 reads the nice value of the calling thread, so each slot holds
        // its own thread's value.
        values[omp_get_thread_num()] = getpriority(PRIO_PROCESS, 0);
        return values;
    };
    // Threads created after the change would inherit the new nice value, and the test could then
    // pass without existing threads being reached.
    threadNiceValues();  // the worker threads exist from here on

    SetProcessPriority(BelowNormal);
    EXPECT_EQ(GetProcessPriority(), BelowNormal);
    EXPECT_EQ(threadNiceValues(), std::vector<int>(4, 5));

    try {
        EXPECT_EQ(SetProcessPriority(High), BelowNormal);
        EXPECT_EQ(GetProcessPriority(), High);
        EXPECT_EQ(threadNiceValues(), std::vector<int>(4, -10));
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[SetProcessPriority]  was not successful");
        EXPECT_EQ(GetProcessPriority(), BelowNormal);
        // All four values must be back at 5: a refusal may not leave some threads raised and
        // others not.
        EXPECT_EQ(threadNiceValues(), std::vector<int>(4, 5));
    }
}
