#pragma once
// The two loops of a layer that run over all its nodes at once. Weights lie input-major (weight
// k of node j at k * nrNodes + j), so each step of a loop covers a run of nodes in vector lanes
// while every node still sums its terms one by one in input order, as the plain loop does.

#include <cstddef>

namespace QZ_BPN {

// sums[j] = 0 + w(0, j) x[0] + w(1, j) x[1] + ... + w(nrInputs - 1, j) x[nrInputs - 1].
void WeightedSums(const double* weights, std::size_t nrNodes, const double* x, std::size_t nrInputs, double* sums);

// For every weight k of node j: change = a[j] x[k] + momentum delta; the delta becomes the
// change and the change is added to the weight.
void UpdateWeights(double* weights, double* deltas, std::size_t nrNodes, const double* a, const double* x,
                   std::size_t nrWeights, double momentum);

}  // namespace QZ_BPN
