/*
 * Computes the weighted sums of a layer and updates its weights, using vectors as wide as the
 * processor allows. The part between the HWY namespace macros is compiled once per target, and the
 * two functions at the end, compiled once, pick a version through KORV_DISPATCH. Both kernels take
 * the nodes in whole vectors first and finish the remainder with scalars.
 */
#include "classifiers/bpn/layer_kernels.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must change along with
// the file's name.
#define HWY_TARGET_INCLUDE "classifiers/bpn/layer_kernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstring>
#include <utility>

#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_BPN::HWY_NAMESPACE {

using Lanes = QZ_Korvcore_V3::simd::HWY_NAMESPACE::NativeVector<double>;
using V = Lanes::type;
constexpr std::size_t kLanes = Lanes::kLanes;

// The copy through memcpy allows any alignment, which is needed because row k starts at k *
// nrNodes, often not a multiple of the vector size.
inline V Load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(double* p, V v) { std::memcpy(p, &v, sizeof v); }
// Every lane x, -0 included (0 + x would turn it into +0).
inline V Splat(double x) {
    V v;
    for (std::size_t i = 0; i < kLanes; ++i) v[i] = x;
    return v;
}

// Nodes j0 .. j0 + Blocks x kLanes - 1, their sums kept in registers over all inputs.
template <std::size_t Blocks>
void SumBlock(const double* w, std::size_t nrNodes, const double* x, std::size_t nrInputs, double* sums) {
    V acc[Blocks] = {};
    for (std::size_t k = 0; k < nrInputs; ++k) {
        const V xk = Splat(x[k]);
        // Row k holds weight k of every node, so one row adds one term to each sum of the block.
        const double* row = w + k * nrNodes;
#pragma GCC unroll 8
        for (std::size_t b = 0; b < Blocks; ++b) acc[b] += Load(row + b * kLanes) * xk;
    }
#pragma GCC unroll 8
    for (std::size_t b = 0; b < Blocks; ++b) Store(sums + b * kLanes, acc[b]);
}

// The last nodes, fewer than a vector holds: Count scalar sums, also kept in registers.
template <std::size_t Count>
void SumTail(const double* w, std::size_t nrNodes, const double* x, std::size_t nrInputs, double* sums) {
    double acc[Count] = {};
    for (std::size_t k = 0; k < nrInputs; ++k) {
        const double* row = w + k * nrNodes;
#pragma GCC unroll 8
        for (std::size_t u = 0; u < Count; ++u) acc[u] += row[u] * x[k];
    }
#pragma GCC unroll 8
    for (std::size_t u = 0; u < Count; ++u) sums[u] = acc[u];
}

// Turns the run-time count into a template argument. The sequence covers 1 to kLanes - 1; a count
// of 0 matches nothing and writes nothing.
template <std::size_t... Counts>
void SumTailOf(std::size_t count, const double* w, std::size_t nrNodes, const double* x, std::size_t nrInputs,
               double* sums, std::index_sequence<Counts...>) {
    ((count == Counts + 1 ? SumTail<Counts + 1>(w, nrNodes, x, nrInputs, sums) : void()), ...);
}

// With 47 nodes and 4 lanes, the first loop takes nodes 0 to 31, the second none, the switch three
// vectors up to node 43, and the tail nodes 44 to 46. Sums must not overlap x, since later blocks
// read x again after earlier sums are stored.
void WeightedSumsIn(const double* weights, std::size_t nrNodes, const double* x, std::size_t nrInputs, double* sums) {
    std::size_t j = 0;
    // Eight vectors of sums at a time keep eight chains of additions in flight.
    for (; j + 8 * kLanes <= nrNodes; j += 8 * kLanes) SumBlock<8>(weights + j, nrNodes, x, nrInputs, sums + j);
    for (; j + 4 * kLanes <= nrNodes; j += 4 * kLanes) SumBlock<4>(weights + j, nrNodes, x, nrInputs, sums + j);
    switch ((nrNodes - j) / kLanes) {
        case 3: SumBlock<3>(weights + j, nrNodes, x, nrInputs, sums + j); break;
        case 2: SumBlock<2>(weights + j, nrNodes, x, nrInputs, sums + j); break;
        case 1: SumBlock<1>(weights + j, nrNodes, x, nrInputs, sums + j); break;
        default: break;
    }
    // Steps past the vectors the switch handled, which leaves j itself unchanged.
    j = nrNodes - (nrNodes - j) % kLanes;
    SumTailOf(nrNodes - j, weights + j, nrNodes, x, nrInputs, sums + j, std::make_index_sequence<kLanes - 1>{});
}

void UpdateWeightsIn(double* weights, double* deltas, std::size_t nrNodes, const double* a, const double* x,
                   std::size_t nrWeights, double momentum) {
    const V m = Splat(momentum);
    for (std::size_t k = 0; k < nrWeights; ++k) {
        double* w = weights + k * nrNodes;
        double* d = deltas + k * nrNodes;
        const double xk = x[k];
        const V xv = Splat(xk);
        std::size_t j = 0;
        for (; j + kLanes <= nrNodes; j += kLanes) {
            // The old delta is read before the new one replaces it. With a = 0.5, x = 2, momentum
            // 0.9 and delta 1 the change is 1.9, so a weight of 3 becomes 4.9. An input of 0 still
            // leaves the momentum part.
            const V change = Load(a + j) * xv + m * Load(d + j);
            Store(d + j, change);
            Store(w + j, Load(w + j) + change);
        }
        // Same formula for the nodes that do not fill a vector.
        for (; j < nrNodes; ++j) {
            const double change = a[j] * xk + momentum * d[j];
            d[j] = change;
            w[j] += change;
        }
    }
}

}  // namespace QZ_BPN::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_BPN {

void WeightedSums(const double* weights, std::size_t nrNodes, const double* x, std::size_t nrInputs, double* sums) {
    KORV_DISPATCH(WeightedSumsIn)(weights, nrNodes, x, nrInputs, sums);
}

void UpdateWeights(double* weights, double* deltas, std::size_t nrNodes, const double* a, const double* x,
                   std::size_t nrWeights, double momentum) {
    KORV_DISPATCH(UpdateWeightsIn)(weights, deltas, nrNodes, a, x, nrWeights, momentum);
}

}  // namespace QZ_BPN
#endif
