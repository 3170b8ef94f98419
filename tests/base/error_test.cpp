#include "base/error.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "parallel/parallel_loop.h"

using namespace QZ_Korvcore_V3;

TEST(ErrorText, BracketForms) {
    struct Case { std::string op, msg, text; };
    const Case cases[] = {
        {"Zoom", "input error", "[Zoom] input error"},
        {"Zoom", "", "[Zoom] "},
        {"", "input error", "[] input error"},
    };
    for (const auto& c : cases) EXPECT_EQ(QZ_Korvcore_V3::Error(c.op, c.msg).what(), c.text);
    EXPECT_STREQ(QZ_Korvcore_V3::Error("no bracket here").what(), "no bracket here");
    EXPECT_STREQ(QZ_Util::Error("[StrToInt] illegal int: x").what(), "[StrToInt] illegal int: x");
    const QZ_Korvcore_V3::Error original("Op", "m");
    const QZ_Korvcore_V3::Error copy(original);
    EXPECT_STREQ(copy.what(), original.what());
}

namespace {
// A loop whose iteration 7 fails the way a library step does.
void FailingLoop(bool parallel, std::int64_t n, std::atomic<int>* ran) {
    ParallelFor(parallel, n, [&](std::int64_t i) {
        ran->fetch_add(1);
        if (i == 7) RaiseOrDefer(QZ_Util::Error("[StrToInt] illegal int: x"));
    });
}

class DeferredErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedThreads = omp_get_max_threads();
        omp_set_num_threads(4);
    }
    void TearDown() override { omp_set_num_threads(savedThreads); }
    int savedThreads = 1;
};
}  // namespace

TEST_F(DeferredErrorTest, ErrorInParallelLoopIsRethrownAfterTheLoopWithItsClass) {
    std::atomic<int> ran{0};
    try {
        FailingLoop(true, 100, &ran);
        FAIL() << "no error reached the caller";
    } catch (const QZ_Korvcore_V3::Error&) {
        FAIL() << "a utility error must keep its class";
    } catch (const QZ_Util::Error& e) {
        EXPECT_STREQ(e.what(), "[StrToInt] illegal int: x");
    }
    EXPECT_EQ(ran.load(), 100) << "every other iteration still runs";
    EXPECT_FALSE(DeferredErrorPending());
    EXPECT_EQ(DeferredErrorText(), "[StrToInt] illegal int: x");
}

TEST_F(DeferredErrorTest, EveryClassSurvivesTheRegion) {
    // Each body fails in iteration 5 with a different class; the caller catches that class.
    struct Case {
        const char* name;
        void (*raise)();
        bool (*isRightClass)(std::exception_ptr);
        const char* text;
    };
    const Case cases[] = {
        {"library error", [] { RaiseOrDefer("Op", "failed"); },
         [](std::exception_ptr e) { try { std::rethrow_exception(e); } catch (const QZ_Korvcore_V3::Error&) { return true; } catch (...) {} return false; },
         "[Op] failed"},
        {"utility error", [] { RaiseOrDefer(QZ_Util::Error("[StrToInt] illegal int: y")); },
         [](std::exception_ptr e) { try { std::rethrow_exception(e); } catch (const QZ_Util::Error&) { return true; } catch (...) {} return false; },
         "[StrToInt] illegal int: y"},
        {"allocation failure", [] { throw std::bad_alloc(); },
         [](std::exception_ptr e) { try { std::rethrow_exception(e); } catch (const std::bad_alloc&) { return true; } catch (...) {} return false; },
         nullptr},
        {"runtime error", [] { throw std::runtime_error("boom"); },
         [](std::exception_ptr e) { try { std::rethrow_exception(e); } catch (const std::runtime_error&) { return true; } catch (...) {} return false; },
         "boom"},
        {"no exception class", [] { throw 42; },
         [](std::exception_ptr e) { try { std::rethrow_exception(e); } catch (int v) { return v == 42; } catch (...) {} return false; },
         "[ParallelRanges] unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::exception_ptr caught;
        try {
            ParallelFor(true, 16, [&](std::int64_t i) {
                if (i == 5) c.raise();
            });
        } catch (...) {
            caught = std::current_exception();
        }
        ASSERT_TRUE(caught);
        EXPECT_TRUE(c.isRightClass(caught));
        if (c.text != nullptr) {
            EXPECT_EQ(DeferredErrorText(), c.text);
        }
        EXPECT_FALSE(DeferredErrorPending());
    }
}

TEST_F(DeferredErrorTest, SerialLoopThrowsAtOnceWithTheOriginalClass) {
    std::atomic<int> ran{0};
    EXPECT_THROW(FailingLoop(false, 100, &ran), QZ_Util::Error);
    EXPECT_EQ(ran.load(), 8);
    EXPECT_FALSE(DeferredErrorPending());
}

TEST_F(DeferredErrorTest, InnerOperationLeavesTheErrorToTheOuterOne) {
    bool innerRaised = false;
    try {
        ParallelFor(true, 8, [&](std::int64_t i) {
            if (i != 3) return;
            RaiseOrDefer("Inner", "failed");
            RethrowDeferred();  // inside the outer region: must not throw
            innerRaised = DeferredErrorPending();
        });
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[Inner] failed");
    }
    EXPECT_TRUE(innerRaised);
    EXPECT_FALSE(DeferredErrorPending());
}

TEST_F(DeferredErrorTest, TwoFailuresGiveOneErrorWithOneOfTheTexts) {
    try {
        ParallelFor(true, 64, [](std::int64_t i) {
            if (i == 1) RaiseOrDefer("A", "one");
            if (i == 60) RaiseOrDefer("B", "two");
        });
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text == "[A] one" || text == "[B] two") << text;
    }
    // A later clean region raises nothing although the old text is still stored.
    EXPECT_NO_THROW(ParallelFor(true, 64, [](std::int64_t) {}));
    EXPECT_FALSE(DeferredErrorText().empty());
}

TEST_F(DeferredErrorTest, NestedLoopDefersIntoTheOuterOperation) {
    // The inner operation opens a loop of its own, and one runs serially inside the region:
    // both are inside the outer region, so their errors reach the outer operation's caller.
    for (bool innerParallel : {true, false}) {
        std::atomic<int> innerRuns{0};
        try {
            ParallelFor(true, 8, [&](std::int64_t i) {
                ParallelFor(innerParallel, 10, [&](std::int64_t j) {
                    innerRuns.fetch_add(1);
                    if (i == 6 && j == 9) RaiseOrDefer(QZ_Util::Error("[Inner] failed"));
                });
                EXPECT_TRUE(i != 6 || DeferredErrorPending());
            });
            FAIL() << "nothing rethrown";
        } catch (const QZ_Util::Error& e) {
            EXPECT_STREQ(e.what(), "[Inner] failed");
        }
        EXPECT_EQ(innerRuns.load(), 80);
        EXPECT_FALSE(DeferredErrorPending());
    }
}

TEST_F(DeferredErrorTest, ConcurrentOperationsKeepTheirOwnErrors) {
    // Two threads, each running operations whose loops fail with that thread's text, and a
    // third whose loops never fail: nobody sees another thread's error.
    constexpr int kRounds = 200;
    std::atomic<int> wrong{0};
    auto failing = [&](std::string text) {
        for (int r = 0; r < kRounds; ++r) {
            try {
                ParallelFor(true, 64, [&](std::int64_t i) {
                    if (i % 16 == 3) RaiseOrDefer(QZ_Korvcore_V3::Error(text));
                });
                wrong.fetch_add(1);
            } catch (const QZ_Korvcore_V3::Error& e) {
                if (e.what() != text) wrong.fetch_add(1);
            }
            if (DeferredErrorPending() || DeferredErrorText() != text) wrong.fetch_add(1);
        }
    };
    auto clean = [&] {
        for (int r = 0; r < kRounds; ++r) {
            try {
                ParallelFor(true, 64, [](std::int64_t) {});
            } catch (...) {
                wrong.fetch_add(1);
            }
            if (DeferredErrorPending()) wrong.fetch_add(1);
        }
    };
    std::thread a(failing, "[A] failed"), b(failing, "[B] failed"), c(clean);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(DeferredErrorTest, BarePragmaRegionStillReachesItsOpener) {
    // A region opened without the parallel loop: the deferral of a thread other than the
    // opener is still rethrown by the opener.
#pragma omp parallel num_threads(2)
    {
        if (omp_get_thread_num() == omp_get_num_threads() - 1) RaiseOrDefer("Bare", "failed");
    }
    EXPECT_TRUE(DeferredErrorPending());
    EXPECT_EQ(DeferredErrorText(), "[Bare] failed");
    EXPECT_THROW(RethrowDeferred(), QZ_Korvcore_V3::Error);
    EXPECT_FALSE(DeferredErrorPending());
}

TEST_F(DeferredErrorTest, ShortLoopsStayOnTheCallingThreadWithTheSameErrorHandling) {
    // A loop below the limit (an hour, so no machine can be too slow for it): every piece on
    // the calling thread, errors still deferred until every piece has run, as on the team.
    const std::int64_t saved = SmallLoopLimit();
    EXPECT_GT(saved, 0) << "short loops stay serial by default";
    struct Restore {
        std::int64_t limit;
        ~Restore() { SetSmallLoopLimit(limit); }
    } restore{saved};
    SetSmallLoopLimit(std::int64_t{3600} * 1000000000);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    std::atomic<int> ran{0};
    try {
        ParallelFor(true, 64, [&](std::int64_t i) {
            if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
            ran.fetch_add(1);
            if (i == 2) RaiseOrDefer("Op", "failed");
        });
        FAIL() << "no error reached the caller";
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[Op] failed");
    }
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_EQ(ran.load(), 64);
    EXPECT_FALSE(DeferredErrorPending());

    // The limit set to 0: the same loop is offered to the team and still runs every piece once.
    SetSmallLoopLimit(0);
    std::atomic<int> runs[64] = {};
    ParallelFor(true, 64, [&](std::int64_t i) { runs[i].fetch_add(1); });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
    SetSmallLoopLimit(-5);
    EXPECT_EQ(SmallLoopLimit(), 0) << "negative limits count as 0";
}

TEST_F(DeferredErrorTest, EveryThreadWorkingForALoopDefersAndNoneDoesAfterwards) {
    // Whether the loop stays on the calling thread (an hour's limit) or goes to the team (0),
    // each piece runs where errors defer; the thread that opened the loop throws again after it,
    // also when a piece failed with an exception of its own.
    const std::int64_t saved = SmallLoopLimit();
    struct Restore {
        std::int64_t limit;
        ~Restore() { SetSmallLoopLimit(limit); }
    } restore{saved};
    for (const std::int64_t limit : {std::int64_t{3600} * 1000000000, std::int64_t{0}}) {
        SCOPED_TRACE(limit);
        SetSmallLoopLimit(limit);
        std::atomic<int> outside{0};
        EXPECT_THROW(ParallelFor(true, 64,
                                 [&](std::int64_t i) {
                                     if (!InParallelRegion()) outside.fetch_add(1);
                                     if (i == 5) throw std::runtime_error("[Piece] failed");
                                 }),
                     std::runtime_error);
        EXPECT_EQ(outside.load(), 0);
        EXPECT_FALSE(InParallelRegion());
        EXPECT_THROW(RaiseOrDefer("Op", "after the loop"), QZ_Korvcore_V3::Error);
    }
}
