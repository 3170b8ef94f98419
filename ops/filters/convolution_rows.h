#pragma once
// What the convolution's row computation (compiled per target in convolution.cpp) shares with the
// frame it runs in (compiled once): the compacted cells and a worker that computes rows of
// positions.

#include <cstdint>
#include <vector>

namespace QZ_Korvcore_V3::convolution_rows {

// The mask's non-zero cells in table order and the divisor.
template <class V>
struct Cells {
    std::vector<int> offsets;
    std::vector<V> values;
    V divideFactor;
    bool divides;
    int n = 0;
};

// One thread's computation: Row(origin, out, count) computes `count` consecutive positions, the
// first with its origin on pixel `origin`, into out[0 .. count).
template <class T>
class RowWorker {
public:
    virtual ~RowWorker() = default;
    virtual void Row(const T* origin, T* out, std::int32_t count) = 0;
};

}  // namespace QZ_Korvcore_V3::convolution_rows
