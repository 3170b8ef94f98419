#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/scratch_memory.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;

struct FirstKind {};
struct SecondKind {};

// Keeps as many bytes of scratch memory of one kind on the request thread as the request asks,
// as an operation would; with `fails`, then fails.
template <class Kind, bool fails = false>
void KeepScratchCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    std::size_t bytes = 0;
    args >> bytes;
    {
        const ScratchLease<std::vector<char>, Kind> lease;
        lease->resize(bytes);
    }
    if (fails) throw Error("[KeepScratch] failed");
}

}  // namespace

// A request that leaves the scratch memory above the bound releases all of it at its end, also
// when it fails, and so does each line of a script; one below the bound leaves it for the next.
TEST(RequestEnd, ReleasesScratchMemoryLeftAboveTheBound) {
    auto ws = korv_test::MakeWorkspace();
    korv_test::AddCommand(*ws, "keepfirst", KeepScratchCmd<FirstKind>);
    korv_test::AddCommand(*ws, "keepsecond", KeepScratchCmd<SecondKind>);
    korv_test::AddCommand(*ws, "keepsecondandfail", KeepScratchCmd<SecondKind, true>);
    const std::size_t savedBound = ScratchBound();
    ReleaseScratch();
    SetScratchBound(1 << 20);

    ws->ExecRequest("keepfirst 100000");
    EXPECT_GE(ScratchBytes(), 100000u) << "below the bound: kept for the next request";
    ws->ExecRequest("keepfirst 900000");
    EXPECT_GE(ScratchBytes(), 900000u);
    ws->ExecRequest("keepsecond 500000");
    EXPECT_EQ(ScratchBytes(), 0u) << "above the bound at the end of the request";

    ws->ExecRequest("keepfirst 900000");
    EXPECT_THROW(ws->ExecRequest("keepsecondandfail 500000"), std::exception);
    EXPECT_EQ(ScratchBytes(), 0u) << "a failed request too";

    ws->AddScript("lines", {"keepfirst 900000", "keepsecond 500000", "keepfirst 10"});
    ws->ExecRequest("icall lines");
    EXPECT_LT(ScratchBytes(), 100000u) << "released after the script's second line";

    SetScratchBound(savedBound);
    ReleaseScratch();
}
