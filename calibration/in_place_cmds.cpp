// Benchmarks of operations that change an image in place.

#include <memory>
#include <set>
#include <span>
#include <vector>

#include "calibration/benchmark_list.h"
#include "core/image_operators.h"
#include "ops/integer/integer_point_ops.h"
#include "ops/integer/lut.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/ordinal/noise.h"
#include "ops/ordinal/point_operations.h"
#include "ops/ordinal/powers.h"
#include "ops/ordinal/select_replace.h"

namespace QZ_Korvcore_V3::Bench {

// An in-place operation on the ramp 32, 32, 120.
template <auto Operation>
class RampInPlaceCmd final : public InPlaceCmd {
public:
    explicit RampInPlaceCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    // Operation is a captureless lambda passed as a template argument, so each alias below is a
    // class of its own and the call is bound at compile time. It overwrites work, so a run must
    // start from restored pixels: under the -= 10 command a pixel of 38 becomes 28, and a second
    // run without a restore would make it 18.
    void Run() override { Operation(work); }
};

using GammaCmd = RampInPlaceCmd<[](Int16Image& work) { Gamma<short>(work, 0.25); }>;
using InvertCmd = RampInPlaceCmd<[](Int16Image& work) { Invert<short>(work); }>;
using PowPixelCmd = RampInPlaceCmd<[](Int16Image& work) { PowPixel<short>(work, 3); }>;
using SetSelectedToValueCmd = RampInPlaceCmd<[](Int16Image& work) { SetSelectedToValue<short>(work, 64, 128, 0); }>;
using ClipPixelValueCmd = RampInPlaceCmd<[](Int16Image& work) { ClipPixelValue<short>(work, 5, 200); }>;
using OperatorImageAndIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work &= 1; }>;
using OperatorImageDivideIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work /= 10; }>;
using OperatorImageExOrIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work ^= 10; }>;
using OperatorImageMinIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work -= 10; }>;
using OperatorImageModIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work %= 10; }>;
using OperatorImageMultiplyIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work *= 10; }>;
using OperatorImageOrIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work |= 10; }>;
using OperatorImagePlusIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work += 10; }>;

// MakeRampImage produces no negative pixels when v is 0 or more, so on such a ramp taking absolute
// values leaves the image as it was and the benchmark covers the pass over the pixels.
class AbsCmd final : public InPlaceCmd {
public:
    explicit AbsCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x50) {}
    void Run() override { Abs<short>(work); }
};

// The draws differ between the runs, so there is nothing to compare.
class NoiseCmd final : public InPlaceCmd {
public:
    explicit NoiseCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    void Run() override { Noise<short>(work, 10.0, 0, 50); }
    void Verify() override {}
};

// The logical not of integer pixels; like the noise, its runs are not compared.
class NotCmd final : public InPlaceCmd {
public:
    explicit NotCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    void Run() override { Not<short>(work); }
    void Verify() override {}
};

// The 256 entries of the look-up benchmarks: 1 from 128 on, 0 below, so every value of the
// ramp (0 to 240) has its entry.
constexpr int kLookUpEntries = 256;
// Shared by both look-up commands, so they work with equal entries and differ in the container and
// the function called. Index 127 gives 0 and index 128 gives 1.
constexpr short LookUpEntry(int i) { return i >= 128 ? 1 : 0; }

// Looks pixels up in a heap array that lives from Init to Free. Building it in Init keeps that
// cost out of Run, and Run may only be called between the two, since after Free the pointer is
// null while the span would still claim 256 entries.
class LUTCmd final : public InPlaceCmd {
public:
    explicit LUTCmd(std::string name) : InPlaceCmd(std::move(name), kDoubleRamp32x120) {}
    bool Init(int side) override {
        // A repeated Init replaces the earlier array, which the unique_ptr then deletes.
        table = std::make_unique<short[]>(kLookUpEntries);
        for (int i = 0; i < kLookUpEntries; ++i) table[i] = LookUpEntry(i);
        return InPlaceCmd::Init(side);
    }
    // The array pointer does not know its length, so the span has to be given the same constant
    // that sized the allocation.
    void Run() override { LUT<short>(work, 0, std::span<const short>(table.get(), kLookUpEntries)); }
    void Free() override {
        table.reset();
        InPlaceCmd::Free();
    }

private:
    std::unique_ptr<short[]> table;
};

// The counterpart of LUTCmd with a std::vector, which carries its own length and is passed
// directly.
class LUTVectorCmd final : public InPlaceCmd {
public:
    explicit LUTVectorCmd(std::string name) : InPlaceCmd(std::move(name), kDoubleRamp32x120) {}
    bool Init(int side) override {
        // On a repeated Init the size may already be right; the loop still rewrites each of the
        // 256 entries, so no old content remains.
        table.resize(kLookUpEntries);
        for (int i = 0; i < kLookUpEntries; ++i) table[static_cast<std::size_t>(i)] = LookUpEntry(i);
        return InPlaceCmd::Init(side);
    }
    void Run() override { LUTVector<short>(work, 0, table); }
    void Free() override {
        // Leaves the table without entries, so another Init has to come before the next Run.
        table = {};
        InPlaceCmd::Free();
    }

private:
    std::vector<short> table;
};

// Replaces pixels whose value is in a set. The set is filled in Init, outside Run, so that
// building it is not part of the measured operation.
class SetMultiToValueCmd final : public InPlaceCmd {
public:
    explicit SetMultiToValueCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    bool Init(int side) override {
        selected.clear();
        // The upper bound is excluded, so the set holds the 120 values 60 to 179. Pixels of 59 and
        // 180 are not selected.
        for (short v = 60; v < 180; ++v) selected.insert(v);
        return InPlaceCmd::Init(side);
    }
    // The new value 128 is itself in the set, so a replaced pixel would be selected again if work
    // were not restored.
    void Run() override { SetMultiToValue<short>(work, selected, 128); }
    void Free() override {
        selected.clear();
        InPlaceCmd::Free();
    }

private:
    std::set<short> selected;
};

class ContrastStretchCmd final : public InPlaceCmd {
public:
    explicit ContrastStretchCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x50) {}
    void Run() override { ContrastStretch<short>(work, 0, 255); }
};

class SetAllPixelsCmd final : public InPlaceCmd {
public:
    // Takes only the ramp from kRamp32x120; the leading number of the TestImage is chosen for this
    // command. The ramp does not affect the outcome, because Run overwrites the pixels with 0.
    explicit SetAllPixelsCmd(std::string name)
        : InPlaceCmd(std::move(name), TestImage{5, kRamp32x120.ramp}) {}
    void Run() override { SetAllPixels<short>(work, 0); }
};

// The RampInPlaceCmd aliases need an entry just like the written-out classes.
// OperatorImageMinIsPixel stands for the subtraction -= 10, not for a minimum, so take care when
// matching op codes to aliases by name.
std::vector<BenchmarkMaker> InPlaceBenchmarks() {
    return {
        {OpCode::Abs, Make<AbsCmd>},
        {OpCode::ClipPixelValue, Make<ClipPixelValueCmd>},
        {OpCode::ContrastStretch, Make<ContrastStretchCmd>},
        {OpCode::Gamma, Make<GammaCmd>},
        {OpCode::Invert, Make<InvertCmd>},
        {OpCode::LUT, Make<LUTCmd>},
        {OpCode::LUTVector, Make<LUTVectorCmd>},
        {OpCode::Noise, Make<NoiseCmd>},
        {OpCode::Not, Make<NotCmd>},
        {OpCode::OperatorImageAndIsPixel, Make<OperatorImageAndIsPixelCmd>},
        {OpCode::OperatorImageDivideIsPixel, Make<OperatorImageDivideIsPixelCmd>},
        {OpCode::OperatorImageExOrIsPixel, Make<OperatorImageExOrIsPixelCmd>},
        {OpCode::OperatorImageMinIsPixel, Make<OperatorImageMinIsPixelCmd>},
        {OpCode::OperatorImageModIsPixel, Make<OperatorImageModIsPixelCmd>},
        {OpCode::OperatorImageMultiplyIsPixel, Make<OperatorImageMultiplyIsPixelCmd>},
        {OpCode::OperatorImageOrIsPixel, Make<OperatorImageOrIsPixelCmd>},
        {OpCode::OperatorImagePlusIsPixel, Make<OperatorImagePlusIsPixelCmd>},
        {OpCode::PowPixel, Make<PowPixelCmd>},
        {OpCode::SetAllPixels, Make<SetAllPixelsCmd>},
        {OpCode::SetMultiToValue, Make<SetMultiToValueCmd>},
        {OpCode::SetSelectedToValue, Make<SetSelectedToValueCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
