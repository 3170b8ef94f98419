#pragma once
// The plain circle votes counted cell by cell, a vector register's bits of cells at once
// (included by ops/hough sources only; the counting, compiled per target, is
// circle_vote_planes-inl.h). Cell (x, y) of a step's accumulator receives one vote per circle
// cell (dx, dy) whose voter (x - dx, y - dy) lies in the image. With the voters as a mask of
// bits, the votes of one circle cell for a block of accumulator cells are one load; the loads are
// added in bit planes, one bit of every count per plane, with carry-save adders, and the planes
// turned into one byte per cell at the end. Where voters are many, this is far cheaper than
// casting the votes voter by voter.
//
// Eight planes hold counts modulo 256: exact below 256 cells per circle, and what an 8-bit type's
// own votes give for any number.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/xy_coord.h"

namespace QZ_Korvcore_V3::hough_detail {

// The voters of an image as bits, per row and block of 64 blockWords columns (the width of the
// counting target's blocks, BlockWords() of circle_vote_planes-inl.h): the block's bits framed by
// pad columns on both sides (the neighbouring blocks' bits, or 0 beyond the image), in eight
// copies, copy s moved s bits towards the block's start, so a block's bits from any column of the frame
// are a load from a whole byte of one copy. A block's eight copies lie together: the rows one
// block of an accumulator row reads stay in the first-level cache.
class VoterBits {
public:
    VoterBits(const std::vector<XYCoord>& voters, std::int32_t height, std::int32_t width, std::int32_t pad,
              std::int32_t blockWords)
        : block_(64 * blockWords), pad_(pad), copyBytes_(CopyBytes(pad, block_)), blocks_(Blocks(width, block_)),
          bytes_(static_cast<std::size_t>(Bytes(height, width, pad, blockWords)), 0),
          zeros_(static_cast<std::size_t>(blocks_ * 8 * copyBytes_), 0) {
        // Each voter's bit into copy 0 of the blocks whose frame holds it, the rows with voters
        // noted; the other copies are copy 0 moved, eight bytes at a time.
        const std::int64_t copyBits = copyBytes_ * 8;
        std::vector<std::uint8_t> hasVoters(static_cast<std::size_t>(height), 0);
        for (const XYCoord& v : voters) {
            // Bit b of a block's frame is column Block() block + b - pad.
            const std::int64_t bit = std::int64_t{v.x} + pad_;
            for (std::int64_t block = std::min(bit / block_, blocks_ - 1); block >= 0; --block) {
                const std::int64_t local = bit - block * block_;
                if (local >= copyBits) break;
                bytes_[static_cast<std::size_t>(Copy(v.y, block, 0) + local / 8)] |= static_cast<std::uint8_t>(1u << (local % 8));
            }
            hasVoters[static_cast<std::size_t>(v.y)] = 1;
        }
        const std::int64_t words = copyBytes_ / 8;
        for (std::int32_t y = 0; y < height; ++y) {
            if (!hasVoters[static_cast<std::size_t>(y)]) continue;
            for (std::int64_t block = 0; block < blocks_; ++block) {
                const std::uint8_t* first = bytes_.data() + Copy(y, block, 0);
                for (std::int64_t s = 1; s < 8; ++s) {
                    std::uint8_t* copy = bytes_.data() + Copy(y, block, s);
                    for (std::int64_t w = 0; w < words; ++w) {
                        std::uint64_t low, high = 0;
                        std::memcpy(&low, first + 8 * w, 8);
                        if (w + 1 < words) std::memcpy(&high, first + 8 * w + 8, 8);
                        const std::uint64_t moved = (low >> s) | (high << (64 - s));
                        std::memcpy(copy + 8 * w, &moved, 8);
                    }
                }
            }
        }
    }

    // Where the bits of row y - dy from column x (at least -pad) of a block on start, from row y's
    // start; block b of an accumulator row starts BlockBytes() * b bytes further.
    std::int64_t Offset(std::int32_t dy, std::int64_t x) const {
        const std::int64_t bit = x + pad_;
        return -dy * RowBytes() + (bit % 8) * copyBytes_ + bit / 8;
    }
    const std::uint8_t* RowStart(std::int32_t y) const { return bytes_.data() + std::int64_t{y} * RowBytes(); }
    std::int64_t BlockBytes() const { return 8 * copyBytes_; }
    // The columns of a block.
    std::int32_t Block() const { return static_cast<std::int32_t>(block_); }
    // A row of zeros as long as the mask's rows.
    const std::uint8_t* Zeros() const { return zeros_.data(); }

    static std::int64_t Bytes(std::int32_t height, std::int32_t width, std::int32_t pad, std::int32_t blockWords) {
        const std::int64_t block = 64 * blockWords;
        return Blocks(width, block) * 8 * CopyBytes(pad, block) * height;
    }

private:
    static std::int64_t Blocks(std::int32_t width, std::int64_t block) { return (std::int64_t{width} + block - 1) / block; }
    // A read from frame bit pad - dx, in the copy moved by up to 7 bits, ends before bit 2 pad +
    // block + 7 of copy 0.
    static std::int64_t CopyBytes(std::int32_t pad, std::int64_t block) {
        return (block + 2 * std::int64_t{pad} + 7 + 63) / 64 * 8;
    }
    std::int64_t RowBytes() const { return blocks_ * 8 * copyBytes_; }
    std::int64_t Copy(std::int32_t y, std::int64_t block, std::int64_t s) const {
        return std::int64_t{y} * RowBytes() + (block * 8 + s) * copyBytes_;
    }

    std::int64_t block_;
    std::int64_t pad_;
    std::int64_t copyBytes_;
    std::int64_t blocks_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> zeros_;
};

}  // namespace QZ_Korvcore_V3::hough_detail
