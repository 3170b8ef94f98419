/*
 * Does the library's network arithmetic in a simple form, so that a test can run an operation on
 * both and compare. Pair builds a Net and a library BPN of one shape and gives both the same
 * weights; ExpectSameNet then compares their stored state. Inside Net, Forward leaves the node
 * outputs in o, and Step reads them to fill e, then d and w. Because the comparison is exact, the
 * order of the floating-point operations matters: regrouping a sum or product can change the last
 * bit.
 */
#pragma once
// A plain network written from the formulas alone, weights as rows per node: the forward pass,
// the scaling, the output and hidden error terms with their factors, the update with momentum,
// the weight draws of Reset and the shuffled epochs of TrainSet. The library's network must
// agree with it to the last bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn.h"
#include "tests/genetic/random_model.h"

namespace bpn_reference {

using QZ_BPN::ActivationFunction;
using Vec = std::vector<double>;

using Generator = korv_test::RandomModel;

// Layer 0 is the input layer: it has outputs in o, but its entries in w, d and e stay empty, so
// loops over weights start at 1.
struct Net {
    ActivationFunction f;
    bool bias;
    std::vector<int> sizes;
    QZ_BPN::MinMaxInputTab ranges;
    double minOut, maxOut;
    double lr = 0, mom = 0;
    std::vector<std::vector<Vec>> w, d;  // [layer][node][weight]
    std::vector<Vec> o, e;

    Net(ActivationFunction f_, bool bias_, std::vector<int> sizes_, QZ_BPN::MinMaxInputTab ranges_, double lo, double hi)
        : f(f_), bias(bias_), sizes(sizes_), ranges(ranges_), minOut(lo), maxOut(hi) {
        w.resize(sizes.size());
        d.resize(sizes.size());
        o.resize(sizes.size());
        e.resize(sizes.size());
        for (std::size_t L = 0; L < sizes.size(); ++L) {
            o[L].assign(sizes[L], 0);
            if (L == 0) continue;
            e[L].assign(sizes[L], 0);
            // A row holds one weight per node of the layer before and, with bias, one more at the
            // end. Sizes {2, 3, 1} give rows of 3 and 4 with bias, 2 and 3 without.
            w[L].assign(sizes[L], Vec(sizes[L - 1] + (bias ? 1 : 0), 0));
            d[L] = w[L];
        }
    }
    // The library's network with the same weights.
    void CopyWeightsTo(QZ_BPN::BPN& net) const {
        for (std::size_t L = 1; L < w.size(); ++L)
            for (std::size_t j = 0; j < w[L].size(); ++j)
                for (std::size_t k = 0; k < w[L][j].size(); ++k)
                    net.SetWeight(static_cast<int>(L), static_cast<int>(j), static_cast<int>(k), w[L][j][k]);
    }
    double InLow() const { return f == QZ_BPN::Hyperbolic ? -1 : -0.5; }
    double InHigh() const { return f == QZ_BPN::Hyperbolic ? 1 : 0.5; }
    double TLow() const { return f == QZ_BPN::Hyperbolic ? -1 : 0.2; }
    double THigh() const { return f == QZ_BPN::Hyperbolic ? 1 : 0.8; }

    double Act(double s) const {
        if (f == QZ_BPN::Hyperbolic) return 1.7159 * std::tanh(s * 0.6666666666666666);
        if (f == QZ_BPN::Linear) return s;
        return s < -100 ? 0 : s > 100 ? 1 : 1 / (1 + std::exp(-s));
    }
    // Linear values pass unchanged; for Sigmoid, 5 in the range (0, 10) becomes 1 / 10 x 5 - 0.5 =
    // 0. x must not be longer than ranges.
    Vec ScaleIn(Vec x) const {
        if (f != QZ_BPN::Linear)
            for (std::size_t k = 0; k < x.size(); ++k)
                x[k] = (InHigh() - InLow()) / (ranges[k].max - ranges[k].min) * (x[k] - ranges[k].min) + InLow();
        return x;
    }
    Vec ScaleTarget(Vec t) const {
        if (f != QZ_BPN::Linear)
            for (double& v : t) v = (THigh() - TLow()) / (maxOut - minOut) * (v - minOut) + TLow();
        return t;
    }
    void Forward(const Vec& scaled) {
        o[0] = scaled;
        for (std::size_t L = 1; L < sizes.size(); ++L)
            for (int j = 0; j < sizes[L]; ++j) {
                const Vec& row = w[L][j];
                double s = 0;
                // The last weight is kept out of the loop and added afterwards: it is the bias or,
                // without bias, the weight of the last input. Weights 0.5, -2 and inputs 3, 1
                // without bias give s = 1.5, b = -2 and the sum -0.5.
                for (std::size_t k = 0; k + 1 < row.size(); ++k) s += row[k] * o[L - 1][k];
                double b = row.back();
                if (!bias) b *= o[L - 1][row.size() - 1];
                o[L][j] = Act(b + s);
            }
    }
    Vec Produce(const Vec& x) {
        Forward(ScaleIn(x));
        // Scales a copy, so o keeps the scaled outputs. This undoes ScaleTarget: for Sigmoid with
        // bounds (0, 1) the scale is 0.6, and 0.8 becomes 1.33 - 0.33 = 1.
        Vec out = o.back();
        if (f != QZ_BPN::Linear) {
            const double scale = (THigh() - TLow()) / (maxOut - minOut);
            for (double& v : out) v = v / scale - TLow() / scale + minOut;
        }
        return out;
    }
    // One step on scaled values: every error term from the weights of the forward pass.
    double Step(const Vec& x, const Vec& t) {
        Forward(x);
        const std::size_t n = sizes.size() - 1;
        double sum = 0;
        for (int j = 0; j < sizes[n]; ++j) {
            const double out = o[n][j], diff = t[j] - out;
            e[n][j] = f == QZ_BPN::Hyperbolic ? diff * 2.57385 * (1.7159 - out) * (out + 1.7159)
                      : f == QZ_BPN::Sigmoid  ? diff * out * (1 - out)
                                               : diff;
            sum += diff * diff;
        }
        // Runs backwards because each layer needs the errors of the next one. Weights change only
        // in the later loop, so h uses the old ones: weight 3 and error -2 give -6. With two
        // layers L starts at 0 and nothing is done.
        for (std::size_t L = n - 1; L >= 1; --L)
            for (int j = 0; j < sizes[L]; ++j) {
                double h = 0;
                for (int m = 0; m < sizes[L + 1]; ++m) h += w[L + 1][m][j] * e[L + 1][m];
                const double out = o[L][j];
                e[L][j] = f == QZ_BPN::Hyperbolic ? h * 0.3885230297025856 * (1.7159 - out) * (out + 1.7159)
                          : f == QZ_BPN::Sigmoid  ? h * out * (1 - out)
                                                   : h;
            }
        for (std::size_t L = 1; L <= n; ++L)
            for (int j = 0; j < sizes[L]; ++j)
                for (std::size_t k = 0; k < w[L][j].size(); ++k) {
                    // An index past the outputs of the layer before is the bias weight, whose
                    // input is 1.
                    const double x_k = k < o[L - 1].size() ? o[L - 1][k] : 1.0;
                    // Rate 0.1, error -0.25 and input 3 give -0.075; a next step with error 0.025
                    // and momentum 0.5 gives 0.0075 - 0.0375 = -0.03. The stored change includes
                    // its momentum part.
                    const double change = lr * e[L][j] * x_k + mom * d[L][j][k];
                    d[L][j][k] = change;
                    w[L][j][k] += change;
                }
        return sum / sizes[n];
    }
    double Train(double rate, double momentum, const Vec& x, const Vec& t) {
        lr = rate;
        mom = momentum;
        return Step(ScaleIn(x), ScaleTarget(t));
    }
    // TrainSet with the shuffle j = r (i + 1) div 32768 from `gen`.
    double TrainSet(int epochs, double rate, double momentum, const std::vector<Vec>& xs, const std::vector<Vec>& ts,
                    Generator& gen, double& avg) {
        lr = rate;
        mom = momentum;
        // Filled once, before the epochs: each epoch shuffles the order the last one left.
        std::vector<std::size_t> order(xs.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        double sum = 0, largest = 0;
        for (int ep = 0; ep < epochs; ++ep) {
            // Restarted per epoch, so avg and the return value describe the last epoch only.
            sum = largest = 0;
            for (std::size_t i = 1; i < order.size(); ++i) {
                // The 64-bit product keeps large sets from overflowing. For r below 32768, j lies
                // in 0..i: r = 16384 and i = 3 give 65536 / 32768 = 2.
                const std::size_t j = static_cast<std::uint64_t>(gen.Next()) * (i + 1) / 32768;
                if (j != i) std::swap(order[i], order[j]);
            }
            for (std::size_t p : order) {
                const double err = Step(ScaleIn(xs[p]), ScaleTarget(ts[p]));
                sum += err;
                largest = std::max(largest, err);
            }
        }
        // An empty set gives 0 / 0, a NaN.
        avg = sum / xs.size();
        return largest;
    }
    // Reset's draws: layer by layer, node by node, weight by weight.
    void Reset(Generator& gen, double lo, double hi) {
        for (std::size_t L = 1; L < w.size(); ++L)
            for (auto& row : w[L])
                for (double& v : row) v = gen.Random(lo, hi);
        // Clearing the deltas drops the momentum of earlier steps; o and e stay as they were.
        for (std::size_t L = 1; L < d.size(); ++L)
            for (auto& row : d[L])
                for (double& v : row) v = 0;
    }
};

// A small range table, and a reference with weights that are not all alike copied into a
// library network of its shape.
inline QZ_BPN::MinMaxInputTab Ranges(int n, double lo = 0, double hi = 1) {
    return QZ_BPN::MinMaxInputTab(static_cast<std::size_t>(n), QZ_BPN::MinMaxInput{lo, hi});
}

struct Pair {
    Net ref;
    QZ_BPN::BPN net;
    Pair(ActivationFunction f, QZ_BPN::BiasNodes bias, std::vector<int> sizes, QZ_BPN::MinMaxInputTab ranges, double lo,
         double hi)
        : ref(f, bias == QZ_BPN::Bias, sizes, ranges, lo, hi),
          net(f, std::vector<std::int32_t>(sizes.begin(), sizes.end()), bias, ranges, lo, hi) {
        double v = 0.37;
        // Each weight is computed from the one before, so the values repeat in each run: 0.37
        // gives 0.311, then -0.1197. fmod keeps the sign, so weights lie between -1.5 and 0.5.
        for (std::size_t L = 1; L < ref.w.size(); ++L)
            for (auto& row : ref.w[L])
                for (double& w : row) w = v = std::fmod(v * 7.3 + 0.11, 1.0) - 0.5;
        ref.CopyWeightsTo(net);
    }
};

// Equal to the last bit (a NaN equals a NaN of the same bits).
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every output, error term, weight and delta of the library's network against the reference.
inline void ExpectSameNet(const QZ_BPN::BPN& net, const Net& ref, const std::string& where) {
    for (std::size_t L = 1; L < ref.w.size(); ++L)
        for (std::size_t j = 0; j < ref.w[L].size(); ++j) {
            const int l = static_cast<int>(L), n = static_cast<int>(j);
            const double o = net.GetLayer(l).outputs[j], e = net.GetLayer(l).errors[j];
            EXPECT_TRUE(SameBits(o, ref.o[L][j])) << where << " output " << L << "," << j << ": " << o;
            EXPECT_TRUE(SameBits(e, ref.e[L][j])) << where << " error " << L << "," << j << ": " << e;
            for (std::size_t k = 0; k < ref.w[L][j].size(); ++k) {
                const int m = static_cast<int>(k);
                // ASSERT leaves this function at the first weight or delta that differs, while the
                // EXPECTs above report and go on.
                ASSERT_TRUE(SameBits(net.GetWeight(l, n, m), ref.w[L][j][k])) << where << " weight " << L << "," << j << "," << k;
                ASSERT_TRUE(SameBits(net.GetDelta(l, n, m), ref.d[L][j][k])) << where << " delta " << L << "," << j << "," << k;
            }
        }
}

}  // namespace bpn_reference
