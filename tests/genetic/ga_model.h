#pragma once
// A plain model of the engine's draws, written from the rules alone: the generator's constants,
// the draw order of an initialisation and of a generation, and the selection as a stable sort
// of all parents and children. The engine must agree with it value for value.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "genetic/fitness.h"
#include "tests/genetic/random_model.h"

namespace ga_model {

using Generator = korv_test::RandomModel;

struct Individual {
    double fitness = 0;
    std::vector<double> genes;
};

struct Model {
    QZ_GA::FPParamDescTab tab;
    std::function<double(const std::vector<double>&)> fitness;
    Generator gen;
    std::vector<Individual> pop;
    std::vector<double> bounds;  // the bound of each child scored, in order

    double Clip(std::size_t k, double v) const { return v > tab[k].high ? tab[k].high : v < tab[k].low ? tab[k].low : v; }
    void Sort() {
        std::stable_sort(pop.begin(), pop.end(), [](const Individual& a, const Individual& b) { return a.fitness < b.fitness; });
    }
    void RandomInitialize(int p) {
        pop.assign(p, {});
        for (Individual& ind : pop) {
            for (const auto& d : tab) ind.genes.push_back(gen.Random(d.low, d.high));
            ind.fitness = fitness(ind.genes);
        }
        Sort();
    }
    void Generation(double deltaError, double microP) {
        const std::size_t p = pop.size();
        const bool deltaMode = deltaError > pop[p / 10].fitness;
        const double worst = pop[p - 1].fitness;
        std::vector<Individual> all = pop;
        for (std::size_t a = 0; a < p; ++a)
            for (std::size_t b = 0; b < p; ++b) {
                Individual child;
                const bool same = pop[a].fitness == pop[b].fitness && pop[a].genes == pop[b].genes;
                for (std::size_t k = 0; k < tab.size(); ++k) {
                    const auto& d = tab[k];
                    double g;
                    if (a != b && !same) {
                        g = gen.Random(0, 1) > 0.5 ? pop[a].genes[k] : pop[b].genes[k];
                        if (d.mutationP >= gen.Random(0, 1)) {
                            if (deltaMode && d.deltaP >= gen.Random(0, 1)) g = Clip(k, g + gen.Random(-d.delta, d.delta));
                            else g = gen.Random(d.low, d.high);
                        }
                    } else {
                        g = pop[a].genes[k];
                        if (microP >= gen.Random(0, 1)) g = Clip(k, g + gen.Random(-d.microDelta, d.microDelta));
                    }
                    child.genes.push_back(g);
                }
                child.fitness = fitness(child.genes);
                bounds.push_back(worst);
                all.push_back(child);
            }
        std::stable_sort(all.begin(), all.end(), [](const Individual& x, const Individual& y) { return x.fitness < y.fitness; });
        pop.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(p));
    }
};

}  // namespace ga_model
