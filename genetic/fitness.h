#pragma once
// What the engine works on: the description of each gene, an individual, and the two kinds of
// fitness command the caller supplies. Lower fitness is better.

#include <memory>
#include <vector>

namespace QZ_GA {

// One gene: its range, the half-widths of its steps and the probabilities of its mutations.
struct FPParamDesc {
    double low = 0;
    double high = 0;
    double delta = 0;       // step that spreads founder copies and makes delta mutations
    double microDelta = 0;  // step of micro mutations
    double mutationP = 0;   // chance that a gene of a crossover child mutates
    double deltaP = 0;      // chance that a mutation in delta mode is a step, not a fresh value
};
using FPParamDescTab = std::vector<FPParamDesc>;

struct GAIndividual {
    double fitness = 0;
    std::vector<double> params;
};

// Scores one parameter vector. A result above maxError keeps the individual out of the
// population, so an implementation may stop as soon as it knows it will exceed the bound.
class FitnessCmd {
public:
    virtual ~FitnessCmd() = default;
    virtual double Execute(const std::vector<double>& params, double maxError) = 0;
    virtual std::unique_ptr<FitnessCmd> Clone() const = 0;
};

// Scores a whole table in one call: sets the fitness of every entry from its params.
class FitnessAllCmd {
public:
    virtual ~FitnessAllCmd() = default;
    virtual void Execute(std::vector<GAIndividual>& table, double maxError) = 0;
    virtual std::unique_ptr<FitnessAllCmd> Clone() const = 0;
};

}  // namespace QZ_GA
