#include "base/scratch_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/kept_buffers.h"

using namespace QZ_Korvcore_V3;

namespace {
// Every test starts and ends with nothing kept and the default bound.
class ScratchMemory : public testing::Test {
protected:
    ScratchMemory() { ReleaseScratch(); }
    ~ScratchMemory() override {
        ReleaseScratch();
        SetScratchBound(savedBound_);
    }

    std::size_t savedBound_ = ScratchBound();
};

// Kinds of kept objects of the tests' own.
struct Counted {
    static inline std::atomic<int> alive{0};
    std::vector<char> bytes;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    std::size_t Bytes() const { return bytes.capacity(); }
};
struct OtherKind {};

// Hands back a kept object of `bytes` bytes on this thread.
void KeepBytes(std::size_t bytes) {
    const ScratchLease<Counted> lease;
    lease->bytes.resize(bytes);
}
}  // namespace

TEST_F(ScratchMemory, ALeaseTakesWhatTheThreadsLastLeaseHandedBack) {
    const Counted* first = nullptr;
    {
        const ScratchLease<Counted> lease;
        EXPECT_TRUE(lease->bytes.empty()) << "nothing kept yet: a fresh object";
        lease->bytes.assign(1000, 'x');
        first = &*lease;
    }
    EXPECT_EQ(ScratchBytes(), 1000u);
    {
        const ScratchLease<Counted> lease;
        EXPECT_EQ(&*lease, first);
        EXPECT_EQ(lease->bytes, std::vector<char>(1000, 'x')) << "its contents as the last lease left them";
        EXPECT_EQ(ScratchBytes(), 0u) << "in use, not kept";
        // A second lease of the same kind at once gets an object of its own.
        const ScratchLease<Counted> second;
        EXPECT_NE(&*second, first);
    }
    // Kinds are kept apart: a vector of its own kind is not the one above.
    {
        const ScratchLease<std::vector<char>, OtherKind> other;
        EXPECT_TRUE(other->empty());
        other->resize(300);
    }
    EXPECT_EQ(ScratchBytes(), 1000u + sizeof(std::vector<char>) + 300u);
}

TEST_F(ScratchMemory, ReleaseFreesEveryKeptObjectAndNothingInUse) {
    KeepBytes(4096);
    EXPECT_EQ(Counted::alive.load(), 1);
    ReleaseScratch();
    EXPECT_EQ(Counted::alive.load(), 0);
    EXPECT_EQ(ScratchBytes(), 0u);
    {
        const ScratchLease<Counted> inUse;
        inUse->bytes.assign(10, 'y');
        KeepBytes(2048);  // a second object, kept while the first is in use
        ReleaseScratch();
        EXPECT_EQ(ScratchBytes(), 0u);
        EXPECT_EQ(inUse->bytes, std::vector<char>(10, 'y')) << "the object in use stays";
    }
    EXPECT_EQ(ScratchBytes(), 10u) << "handed back after the release";
    ReleaseScratch();
    EXPECT_EQ(Counted::alive.load(), 0);
    const ScratchLease<Counted> fresh;
    EXPECT_TRUE(fresh->bytes.empty());
}

TEST_F(ScratchMemory, AnObjectLargerThanTheBoundIsNotKept) {
    SetScratchBound(1000);
    KeepBytes(1001);
    EXPECT_EQ(ScratchBytes(), 0u);
    EXPECT_EQ(Counted::alive.load(), 0);
    KeepBytes(1000);
    EXPECT_EQ(ScratchBytes(), 1000u);
}

TEST_F(ScratchMemory, TheEndOfARequestReleasesOnlyAboveTheBound) {
    SetScratchBound(1000);
    KeepBytes(600);
    {
        const ScratchLease<std::vector<char>, OtherKind> other;
        other->resize(300);
    }
    const std::size_t below = ScratchBytes();
    ASSERT_LE(below, 1000u);
    ReleaseScratchAboveBound();
    EXPECT_EQ(ScratchBytes(), below);
    {
        const ScratchLease<std::vector<char>, OtherKind> other;
        other->resize(900);
    }
    ASSERT_GT(ScratchBytes(), 1000u);
    ReleaseScratchAboveBound();
    EXPECT_EQ(ScratchBytes(), 0u);
}

// Another thread's kept objects are released from here; a thread that ends frees its own.
TEST_F(ScratchMemory, OtherThreadsObjectsAreReleasedAndFreedWhenTheThreadEnds) {
    std::atomic<int> stage{0};
    std::thread other([&] {
        KeepBytes(5000);
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
        const ScratchLease<Counted> after;
        EXPECT_TRUE(after->bytes.empty()) << "released while this thread waited";
        after->bytes.resize(700);
    });
    while (stage.load() != 1) std::this_thread::yield();
    EXPECT_EQ(ScratchBytes(), 5000u);
    ReleaseScratch();
    EXPECT_EQ(ScratchBytes(), 0u);
    stage = 2;
    other.join();
    EXPECT_EQ(ScratchBytes(), 0u) << "the ended thread's object is freed with it";
    EXPECT_EQ(Counted::alive.load(), 0);
}

TEST_F(ScratchMemory, KeptImageBuffersAreCountedAndReleased) {
    constexpr std::size_t kBytes = std::size_t{11} << 20;  // a size no other test keeps
    FreeOrKeepBuffer(std::malloc(kBytes), kBytes);
    EXPECT_EQ(ScratchBytes(), kBytes);
    void* back = TakeKeptBuffer(kBytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ScratchBytes(), 0u);
    FreeOrKeepBuffer(back, kBytes);
    ReleaseScratch();
    EXPECT_EQ(ScratchBytes(), 0u);
    EXPECT_EQ(TakeKeptBuffer(kBytes), nullptr);
    // The bound holds for them too.
    SetScratchBound(kBytes - 1);
    FreeOrKeepBuffer(std::malloc(kBytes), kBytes);
    EXPECT_EQ(TakeKeptBuffer(kBytes), nullptr);
}
