/*
 * Checks the text of an Error and the way an error raised in a parallel loop reaches the caller.
 * Outside a parallel region RaiseOrDefer throws at once. Inside one it keeps the error pending,
 * the other iterations go on, and the loop throws a library Error when it is done. The pending
 * state outlives the loop body, so the tests also check that the throw clears it.
 */
#include "core/base/error.h"

#include <gtest/gtest.h>
#include <omp.h>

#include "core/base/parallel_loop.h"

using namespace QZ_Korvcore_V3;

TEST(ErrorText, BracketForms) {
    struct Case { std::string op, msg, text; };
    const Case cases[] = {
        {"Zoom", "input error", "[Zoom] input error"},
        {"Zoom", "", "[Zoom] "},
        {"", "input error", "[] input error"},
    };
    // The form with two arguments writes the brackets even around an empty name; the one with a
    // single argument takes the text as it is.
    for (const auto& c : cases) EXPECT_EQ(Error(c.op, c.msg).what(), c.text);
    EXPECT_STREQ(Error("no bracket here").what(), "no bracket here");
    EXPECT_STREQ(QZ_Util::Error("[StrToInt] illegal int: x").what(), "[StrToInt] illegal int: x");
    const Error original("Op", "m");
    const Error copy(original);
    EXPECT_STREQ(copy.what(), original.what());
}

namespace {
// A loop whose iteration 7 fails the way a library step does.
void FailingLoop(bool parallel, std::int64_t n, std::atomic<int>* ran) {
    ParallelFor(parallel, n, [&](std::int64_t i) {
        // Counted before the failure, so iteration 7 is included: a serial loop stops at 8, a
        // parallel one reaches all 100.
        ran->fetch_add(1);
        if (i == 7) RaiseOrDefer(QZ_Util::Error("[StrToInt] illegal int: x"));
    });
}

class DeferredErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedThreads = omp_get_max_threads();
        // Asks for four threads whatever the machine offers, so the loops are not serial merely
        // for lack of processors.
        omp_set_num_threads(4);
    }
    void TearDown() override { omp_set_num_threads(savedThreads); }
    int savedThreads = 1;
};
}  // namespace

TEST_F(DeferredErrorTest, ErrorInParallelLoopIsRethrownAfterTheLoopAsLibraryError) {
    std::atomic<int> ran{0};
    try {
        FailingLoop(true, 100, &ran);
        FAIL() << "no error reached the caller";
    } catch (const QZ_Util::Error&) {
        FAIL() << "a utility error must reach the caller as a library error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "[StrToInt] illegal int: x");
    }
    EXPECT_EQ(ran.load(), 100) << "every other iteration still runs";
    EXPECT_FALSE(DeferredErrorPending());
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
            // Only iteration 3 gets this far, so the plain bool has a single writer.
            innerRaised = DeferredErrorPending();
        });
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "[Inner] failed");
    }
    EXPECT_TRUE(innerRaised);
    EXPECT_FALSE(DeferredErrorPending());
}

TEST_F(DeferredErrorTest, TwoFailuresGiveOneErrorWithOneOfTheTexts) {
    try {
        // The two iterations may fail on different threads, and timing decides which text is kept.
        ParallelFor(true, 64, [](std::int64_t i) {
            if (i == 1) RaiseOrDefer("A", "one");
            if (i == 60) RaiseOrDefer("B", "two");
        });
        FAIL();
    } catch (const Error& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text == "[A] one" || text == "[B] two") << text;
    }
    // A later clean region raises nothing although the old text is still stored.
    EXPECT_NO_THROW(ParallelFor(true, 64, [](std::int64_t) {}));
    // The text alone must therefore not be taken as a sign that an error is waiting.
    EXPECT_FALSE(DeferredErrorText().empty());
}

TEST_F(DeferredErrorTest, UnexpectedExceptionInsideARegionIsDeferredToo) {
    // This one bypasses RaiseOrDefer, so the loop itself has to catch it; an exception escaping on
    // a team thread would end the program.
    EXPECT_THROW(ParallelFor(true, 16, [](std::int64_t i) {
                     if (i == 5) throw std::runtime_error("boom");
                 }),
                 Error);
    EXPECT_FALSE(DeferredErrorPending());
}
