/*
 * Minimises a fitness over vectors of real genes with a genetic algorithm. An initialiser fills
 * the population at random or from founders, scores it and sorts it by ascending fitness. Optimize
 * then repeats a cycle: copy the parents to the front of the children table, breed one child for
 * every ordered pair of parents, score, and select the lowest back into the population. The
 * population stays in ascending order between generations, and the mode switch, the scoring bound
 * and GetSolution rely on that. Scoring goes through either a command per individual or a command
 * for a whole table.
 */
#include "genetic/gen_alg_fp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <utility>

#include "base/error.h"
#include "base/number_text.h"
#include "base/random.h"
#include "genetic/ga_error.h"
#include "genetic/ga_text.h"
#include "platform/physical_memory.h"

namespace QZ_GA {

namespace {
// One tenth of the largest finite double: the bound of every scoring during an initialisation.
constexpr double kInitialBound = 1.7976931348623158e307;

// RaiseOrDefer may return instead of raising, so callers leave the function themselves after a
// failure.
void Fail(const std::string& operation, const std::string& message) {
    QZ_Korvcore_V3::RaiseOrDefer(Error(operation, message));
}

// Ascending fitness with every NaN after every number: a strict weak order, which sorting and
// the selection heap need, where a NaN fitness would otherwise compare false with everything.
bool FitnessBefore(double a, double b) {
    // A NaN comes before nothing, not even another NaN, so two of them rank as equal: (3, NaN)
    // gives true, while (NaN, 3) and (NaN, NaN) give false.
    if (std::isnan(a)) return false;
    return std::isnan(b) || a < b;
}

// Two parents breed a micro child when they agree in fitness and in every gene; a value that
// is not a number equals nothing.
bool SameIndividual(const GAIndividual& a, const GAIndividual& b) {
    return a.fitness == b.fitness && a.params == b.params;
}

double Draw(double low, double high) { return QZ_Util::Random(low, high); }
}  // namespace

// The number of traced individuals is capped at popSize here, so a popSize of 0 switches the trace
// off for later initialisations too.
GenAlgFP::GenAlgFP(const FPParamDescTab& tab, const FitnessCmd& fitness, int popSize, int trace,
                   const std::string& traceFileName)
    : GenAlgFP(tab, fitness.Clone(), nullptr, popSize, std::min(trace, popSize), traceFileName) {}

GenAlgFP::GenAlgFP(const FPParamDescTab& tab, const FitnessAllCmd& fitness, int popSize, int trace,
                   const std::string& traceFileName)
    : GenAlgFP(tab, nullptr, fitness.Clone(), popSize, trace, traceFileName) {}

// The public constructors pass one command and leave the other null. A popSize of 0 leaves the
// population empty, so SetFounder or SetFounders has to fill it before Optimize.
GenAlgFP::GenAlgFP(const FPParamDescTab& tab, std::unique_ptr<FitnessCmd> single, std::unique_ptr<FitnessAllCmd> all,
                   int popSize, int trace, const std::string& traceFileName)
    : paramDescTab(tab),
      fitnessCmd(std::move(single)),
      fitnessAllCmd(std::move(all)),
      nrTrace(trace),
      traceFileName(traceFileName) {
    if (popSize != 0) RandomInitialize(popSize);
    // After the initialisation: the block it traced is erased with the rest of the file.
    if (!traceFileName.empty()) {
        std::ofstream file(traceFileName, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!file) Fail("GenAlgFP", "unable to open file " + traceFileName);
    }
}

GenAlgFP::~GenAlgFP() = default;

// A NaN fails both comparisons and passes through unchanged.
double GenAlgFP::Clip(std::size_t gene, double value) const {
    const FPParamDesc& d = paramDescTab[gene];
    if (value > d.high) return d.high;
    if (value < d.low) return d.low;
    return value;
}

// Does nothing when the object holds a table command; ScoreTable is its counterpart. Callers
// invoke both, and just the one whose command exists has an effect.
void GenAlgFP::Score(GAIndividual& individual, double bound) {
    if (fitnessCmd) individual.fitness = fitnessCmd->Execute(individual.params, bound);
}

void GenAlgFP::ScoreTable(std::vector<GAIndividual>& table, double bound) {
    if (fitnessAllCmd) fitnessAllCmd->Execute(table, bound);
}

void GenAlgFP::SortPopulation() {
    std::stable_sort(population.begin(), population.end(),
                     [](const GAIndividual& a, const GAIndividual& b) { return FitnessBefore(a.fitness, b.fitness); });
}

// Sizes the population and its gene vectors, or refuses when a whole generation would exceed
// physical memory. A refusal that returns leaves the population as it was, which callers detect by
// its size.
void GenAlgFP::ResizePopulation(const char* operation, std::size_t size) {
    // A generation holds the population and its size x (size + 1) children; each individual
    // costs its record, its genes and the heap's bookkeeping of them.
    const std::size_t n = paramDescTab.size();
    // Parents plus children: for size 10 this is 10 x 12 = 120, that is 10 parents and 110 table
    // entries. Working in double keeps a huge size from wrapping round to a small number that
    // would pass the check.
    const double individuals = static_cast<double>(size) * (static_cast<double>(size) + 2.0);
    const double bytes = individuals * (static_cast<double>(sizeof(GAIndividual)) + 16.0 + 8.0 * static_cast<double>(n));
    if (bytes > static_cast<double>(QZ_OS_Specific::PhysicalMemoryBytes())) {
        const std::uint64_t childCount = static_cast<std::uint64_t>(size) * (static_cast<std::uint64_t>(size) + 1);
        Fail(operation, "not enough memory for " + std::to_string(size) + " individuals and " +
                            std::to_string(childCount) + " children of " + std::to_string(n) + " genes");
        return;
    }
    population.resize(size);
    for (GAIndividual& individual : population) individual.params.resize(n);
}

void GenAlgFP::RandomInitialize(int popSize) {
    if (popSize < 0) return Fail("GenAlgFP::RandomInitialize", "popSize < 0");
    const auto p = static_cast<std::size_t>(popSize);
    ResizePopulation("GenAlgFP::RandomInitialize", p);
    if (population.size() != p) return;  // refused inside a parallel region
    children.resize(p * (p + 1));
    for (GAIndividual& individual : population) {
        for (std::size_t k = 0; k < paramDescTab.size(); ++k)
            individual.params[k] = Draw(paramDescTab[k].low, paramDescTab[k].high);
        // The bound is so high that practically no scoring is cut short, since there is no worst
        // parent yet to compare with.
        Score(individual, kInitialBound);
    }
    ScoreTable(population, kInitialBound);
    SortPopulation();
    TraceBestParents("generation: 0");
}

// Fills the population with the founder and scattered copies of it. Entry 0 is the founder exactly
// as given, without clipping; each other gene is moved by up to its delta and clipped. With a
// range of 0 to 10, a founder gene of 9 and a draw of 1.5, the copy gets 10.
void GenAlgFP::SetFounder(int popSize, const std::vector<double>& founder) {
    const std::size_t n = paramDescTab.size();
    if (founder.size() != n)
        return Fail("GenAlgFP::SetFounder", "founder has different number of params then FPParamDescTab");
    if (popSize < 1) return Fail("GenAlgFP::SetFounder", "popSize < 1");
    const auto p = static_cast<std::size_t>(popSize);
    ResizePopulation("GenAlgFP::SetFounder", p);
    if (population.size() != p) return;
    population[0].params = founder;
    Score(population[0], kInitialBound);
    for (std::size_t i = 1; i < p; ++i) {
        std::vector<double>& genes = population[i].params;
        for (std::size_t k = 0; k < n; ++k)
            genes[k] = Clip(k, founder[k] + Draw(-paramDescTab[k].delta, paramDescTab[k].delta));
        Score(population[i], kInitialBound);
    }
    ScoreTable(population, kInitialBound);
    SortPopulation();
    TraceBestParents("generation: 0");
}

// Takes the population size from the number of founders and their genes unchanged, without
// clipping. An empty list leaves an empty population, which Optimize refuses.
void GenAlgFP::SetFounders(const std::vector<std::vector<double>>& founders) {
    ResizePopulation("GenAlgFP::SetFounders", founders.size());
    if (population.size() != founders.size()) return;
    for (std::size_t i = 0; i < founders.size(); ++i) {
        if (founders[i].size() != paramDescTab.size())
            return Fail("GenAlgFP::SetFounders", "pop[p] has different number of params then FPParamDescTab");
        population[i].params = founders[i];
        Score(population[i], kInitialBound);
    }
    ScoreTable(population, kInitialBound);
    SortPopulation();
    TraceBestParents("generation: 0");
}

// Sets only the child's genes; its fitness is stale until it is scored. Different parents give a
// crossover, while a parent paired with itself or with an identical individual gives a copy with
// micro mutations.
void GenAlgFP::BreedChild(std::size_t a, std::size_t b, GAIndividual& child) const {
    const GAIndividual& pa = population[a];
    const GAIndividual& pb = population[b];
    const std::size_t n = paramDescTab.size();
    child.params.resize(n);
    if (a != b && !SameIndividual(pa, pb)) {
        for (std::size_t k = 0; k < n; ++k) {
            const FPParamDesc& d = paramDescTab[k];
            // Each gene is picked independently from one parent or the other, so neighbouring
            // genes are not kept together.
            double gene = Draw(0.0, 1.0) > 0.5 ? pa.params[k] : pb.params[k];
            if (d.mutationP >= Draw(0.0, 1.0)) {
                // Outside delta mode deltaP is not consulted, and a mutation replaces the gene
                // with a fresh value from the full range. A step can leave the range and is
                // clipped: 9.8 plus 0.4 becomes 10 when high is 10.
                if (deltaMode && d.deltaP >= Draw(0.0, 1.0)) gene = Clip(k, gene + Draw(-d.delta, d.delta));
                else gene = Draw(d.low, d.high);
            }
            child.params[k] = gene;
        }
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            double gene = pa.params[k];
            if (microP >= Draw(0.0, 1.0))
                gene = Clip(k, gene + Draw(-paramDescTab[k].microDelta, paramDescTab[k].microDelta));
            child.params[k] = gene;
        }
    }
}

void GenAlgFP::SelectFromChildren() {
    // The P lowest of all entries by (fitness, position): a max-heap seeded with the parent
    // copies, so at the cut the earlier entry stays and an equal later one cannot displace it.
    const std::size_t p = population.size();
    // Orders by fitness and then by position, so the heap's front is the worst entry kept so far.
    auto later = [this](std::size_t i, std::size_t j) {
        const double fi = children[i].fitness, fj = children[j].fitness;
        if (FitnessBefore(fi, fj)) return true;
        if (FitnessBefore(fj, fi)) return false;
        return i < j;
    };
    heap.resize(p);
    for (std::size_t i = 0; i < p; ++i) heap[i] = i;
    std::make_heap(heap.begin(), heap.end(), later);
    for (std::size_t c = p; c < children.size(); ++c) {
        // With two parents and fitnesses 1, 4, 4, 3, 5, 2, the heap starts with the first two. The
        // second 4 is only equal and is skipped, 3 replaces 4, 5 is skipped, and 2 replaces 3,
        // leaving 1 and 2.
        if (!FitnessBefore(children[c].fitness, children[heap.front()].fitness)) continue;
        std::pop_heap(heap.begin(), heap.end(), later);
        heap.back() = c;
        std::push_heap(heap.begin(), heap.end(), later);
    }
    // Sorting the heap gives ascending order, so the new population needs no separate sort.
    std::sort_heap(heap.begin(), heap.end(), later);
    for (std::size_t i = 0; i < p; ++i) {
        population[i].fitness = children[heap[i]].fitness;
        population[i].params = children[heap[i]].params;
    }
}

// Runs up to maxGenerations generations and returns the best fitness, stopping early once it is at
// or below minError. That test follows selection, so at least one generation runs when
// maxGenerations is positive; with 0 or less the current best is returned.
double GenAlgFP::Optimize(int maxGenerations, double minError, double deltaError, double microP) {
    if (population.empty()) {
        Fail("GenAlgFP::Optimize", "population is empty");
        return 0;
    }
    this->microP = microP;
    const std::size_t p = population.size();
    // The founder initialisers do not size this table, so it is done here. It has p slots for the
    // parents and p x p for their children.
    children.resize(p * (p + 1));
    for (int g = 1; g <= maxGenerations; ++g) {
        // The counter is a member, so the trace numbering continues over successive calls.
        ++generation;
        for (std::size_t i = 0; i < p; ++i) {
            children[i].fitness = population[i].fitness;
            children[i].params = population[i].params;
        }
        // Looks one tenth of the way down the sorted population: index 5 for 50 individuals, the
        // best itself for fewer than 10. Steps come into use once that fitness is below
        // deltaError.
        deltaMode = deltaError > population[p / 10].fitness;
        // Selection keeps p entries and the parents compete too, so a child scoring above the
        // worst parent cannot displace one. That lets a command stop early at this bound.
        const double worst = population[p - 1].fitness;
        // The child of parents a and b lands at p + a x p + b; with p = 3, the pair (1, 2) goes to
        // 3 + 3 + 2 = 8 of 12 entries.
        std::size_t c = p;
        for (std::size_t a = 0; a < p; ++a)
            for (std::size_t b = 0; b < p; ++b, ++c) {
                BreedChild(a, b, children[c]);
                Score(children[c], worst);
            }
        // A table command rescores the parent copies as well, whereas the single command leaves
        // them their stored fitness.
        ScoreTable(children, worst);
        SelectFromChildren();
        TraceBestParents("generation: " + QZ_Util::IntToStr(generation));
        if (minError >= population[0].fitness) break;
    }
    return population[0].fitness;
}

std::vector<double> GenAlgFP::GetSolution() const {
    if (population.empty()) {
        Fail("GenAlgFP::GetSolution", "population is empty");
        return {};
    }
    // The first entry is the best because the population is kept sorted.
    return population[0].params;
}

std::vector<std::vector<double>> GenAlgFP::GetPopulation() const {
    std::vector<std::vector<double>> genes;
    genes.reserve(population.size());
    for (const GAIndividual& individual : population) genes.push_back(individual.params);
    return genes;
}

// Appends one block to the trace file: the text line if there is one, then a line of fitness and
// genes for each of the best individuals. The file is opened anew for each block.
void GenAlgFP::TraceBestParents(const std::string& text) {
    if (nrTrace <= 0) return;
    std::ostringstream block;
    if (!text.empty()) block << text << '\n';
    const std::size_t listed = std::min(population.size(), static_cast<std::size_t>(nrTrace));
    // The left alignment stays set on the stream, so WriteParams also writes its count
    // left-aligned here.
    block << std::left << std::setprecision(16);
    for (std::size_t i = 0; i < listed; ++i) {
        block << std::setw(23) << population[i].fitness;
        WriteParams(block, population[i].params);
        block << '\n';
    }
    // A zero byte ends each block, so the write below passes the length instead of relying on a
    // terminator.
    block << '\0';
    if (traceFileName.empty()) return;
    std::ofstream file(traceFileName, std::ios::out | std::ios::app | std::ios::binary);
    if (!file) return Fail("GenAlgFP::TraceBestParents", "unable to open file " + traceFileName);
    const std::string bytes = block.str();
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace QZ_GA
