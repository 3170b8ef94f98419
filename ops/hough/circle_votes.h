#pragma once
// The votes of the circle transforms one radius step at a time (included by ops/hough sources
// only). Votes all add 1, so their order changes no count: the transforms fill their tables step
// after step, and the find compositions search each step's accumulator as soon as it is voted,
// holding one accumulator instead of a table of them.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image.h"
#include "core/xy_coord.h"
#include "ops/hough/circle_hough.h"

namespace QZ_Korvcore_V3::hough_detail {

// The cells of the digital circle of radius r around the origin, one entry per vote, as the
// midpoint algorithm visits them; only cells that can land in an image of height x width are
// kept. Sorted by row, so the cells a voter near the border keeps in one accumulator row are one run.
class VoterBits;

struct CircleCells {
    std::vector<std::int32_t> dx;      // column offsets, grouped by row offset
    std::vector<std::int64_t> rowAt;   // cells of row offset d: [rowAt[d + reach], rowAt[d + reach + 1])
    std::int32_t reach = 0;            // largest row offset kept
    std::int64_t radius = 0;
    std::vector<std::int64_t> offsets;  // dy * width + dx of every cell, for voters that need no clipping
};

template <class T>
class CircleVotes {
public:
    // The checks and preparations of HoughCircleT and FastHoughCircleT, in their order and under
    // their names; false when the transform fails (its error raised or deferred).
    bool PreparePlain(const NumImage<T>& src, double minR, double maxR, double deltaR);
    bool PrepareFast(const NumImage<T>& src, CircleBrightness brightness, T edgeMin, double minR, double maxR,
                     double deltaR);

    CircleVotes();
    ~CircleVotes();

    int Steps() const { return steps_; }
    HeightWidth Size() const { return {height_, width_}; }
    // The votes of radius step i into acc, of the source's size: every cell is set.
    void VoteStep(int i, NumImage<T>& acc) const;

private:
    int steps_ = 0;
    std::int32_t height_ = 0, width_ = 0;
    bool fast_ = false;
    static constexpr std::size_t kPassBlock = 64;
    std::vector<XYCoord> voters_;        // plain: the pixels of value 1, in row order
    // plain: the cells of each radius the steps take, ascending; a step whose radius is not here
    // lands no cell in the image (the radii beyond its diagonal). Steps of one radius share them.
    std::vector<CircleCells> cells_;
    double minR_ = 0, deltaR_ = 0;
    // plain: the cells of step i, null when it lands none.
    const CircleCells* CellsOfStep(int i) const;
    std::unique_ptr<VoterBits> mask_;    // plain: the voters as bits, when they are many
    // fast: one line of votes from (x, y) against the direction (c, s) per pass, in whole blocks
    // (the last one padded with NaN, which never votes)
    std::vector<double> passX_, passY_, passC_, passS_;
    std::vector<double> radii_;          // fast: minR, minR + deltaR, ... as a running sum
};

}  // namespace QZ_Korvcore_V3::hough_detail
