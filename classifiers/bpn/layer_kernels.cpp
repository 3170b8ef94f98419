#include "classifiers/bpn/layer_kernels.h"

#include <cstring>

#include "core/base/native_vector.h"

namespace QZ_BPN {

namespace {
using Lanes = QZ_Korvcore_V3::NativeVector<double>;
using V = Lanes::type;
constexpr std::size_t kLanes = Lanes::kLanes;

inline V Load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(double* p, V v) { std::memcpy(p, &v, sizeof v); }
inline V Splat(double x) { return V{} + x; }

// Nodes j0 .. j0 + Blocks x kLanes - 1, their sums kept in registers over all inputs.
template <std::size_t Blocks>
void SumBlock(const double* w, std::size_t nrNodes, const double* x, std::size_t nrInputs, double* sums) {
    V acc[Blocks] = {};
    for (std::size_t k = 0; k < nrInputs; ++k) {
        const V xk = Splat(x[k]);
        const double* row = w + k * nrNodes;
        for (std::size_t b = 0; b < Blocks; ++b) acc[b] += Load(row + b * kLanes) * xk;
    }
    for (std::size_t b = 0; b < Blocks; ++b) Store(sums + b * kLanes, acc[b]);
}
}  // namespace

void WeightedSums(const double* weights, std::size_t nrNodes, const double* x, std::size_t nrInputs, double* sums) {
    std::size_t j = 0;
    for (; j + 4 * kLanes <= nrNodes; j += 4 * kLanes) SumBlock<4>(weights + j, nrNodes, x, nrInputs, sums + j);
    for (; j + kLanes <= nrNodes; j += kLanes) SumBlock<1>(weights + j, nrNodes, x, nrInputs, sums + j);
    for (; j < nrNodes; ++j) {
        double s = 0;
        for (std::size_t k = 0; k < nrInputs; ++k) s += weights[k * nrNodes + j] * x[k];
        sums[j] = s;
    }
}

void UpdateWeights(double* weights, double* deltas, std::size_t nrNodes, const double* a, const double* x,
                   std::size_t nrWeights, double momentum) {
    const V m = Splat(momentum);
    for (std::size_t k = 0; k < nrWeights; ++k) {
        double* w = weights + k * nrNodes;
        double* d = deltas + k * nrNodes;
        const double xk = x[k];
        const V xv = Splat(xk);
        std::size_t j = 0;
        for (; j + kLanes <= nrNodes; j += kLanes) {
            const V change = Load(a + j) * xv + m * Load(d + j);
            Store(d + j, change);
            Store(w + j, Load(w + j) + change);
        }
        for (; j < nrNodes; ++j) {
            const double change = a[j] * xk + momentum * d[j];
            d[j] = change;
            w[j] += change;
        }
    }
}

}  // namespace QZ_BPN
