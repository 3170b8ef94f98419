#pragma once
// GenAlgFP: a floating-point genetic algorithm that minimises a fitness over bounded genes.
// Every generation breeds one child from each ordered pair of parents and keeps the best of
// parents and children, so the best fitness never rises. Every random number comes from the
// process-wide generator (QZ_Util::Random) in a fixed order, so a seed reproduces a run.
//
// The engine traces the best individuals of each initialisation and generation to a text file:
// a label line, one line per individual, and a zero byte closing the block.

#include <memory>
#include <string>
#include <vector>

#include "genetic/fitness.h"

namespace QZ_GA {

class GenAlgFP {
public:
    // The engine keeps a clone of the fitness. popSize 0 leaves the population empty for one of
    // the initialisations; otherwise it is drawn at random. A trace file name empties that file
    // (after the initialisation, so the file is empty once the engine exists).
    GenAlgFP(const FPParamDescTab& tab, const FitnessCmd& fitness, int popSize, int trace,
             const std::string& traceFileName);
    GenAlgFP(const FPParamDescTab& tab, const FitnessAllCmd& fitness, int popSize, int trace,
             const std::string& traceFileName);
    ~GenAlgFP();
    GenAlgFP(const GenAlgFP&) = delete;
    GenAlgFP& operator=(const GenAlgFP&) = delete;

    // popSize individuals with every gene drawn in its range.
    void RandomInitialize(int popSize);
    // The founder itself and popSize - 1 copies moved by up to delta per gene, clipped.
    void SetFounder(int popSize, const std::vector<double>& founder);
    // One individual per founder, taken as given.
    void SetFounders(const std::vector<std::vector<double>>& founders);
    // Runs up to maxGenerations generations, stopping once the best fitness is at most
    // minError; delta mutations are allowed while deltaError exceeds the fitness of entry
    // P div 10. Returns the best fitness.
    double Optimize(int maxGenerations, double minError, double deltaError, double microP);

    std::vector<double> GetSolution() const;
    std::vector<std::vector<double>> GetPopulation() const;
    // Appends one trace block labelled `text` (no label line when it is empty).
    void TraceBestParents(const std::string& text);

    const FPParamDescTab& GetParamDescTab() const { return paramDescTab; }
    // The population, best first, with the fitness of each individual.
    const std::vector<GAIndividual>& Population() const { return population; }
    int NrTrace() const { return nrTrace; }
    int Generation() const { return generation; }
    const std::string& TraceFileName() const { return traceFileName; }

private:
    GenAlgFP(const FPParamDescTab& tab, std::unique_ptr<FitnessCmd> single, std::unique_ptr<FitnessAllCmd> all,
             int popSize, int trace, const std::string& traceFileName);

    double Clip(std::size_t gene, double value) const;
    void Score(GAIndividual& individual, double bound);
    void ScoreTable(std::vector<GAIndividual>& table, double bound);
    void SortPopulation();
    // Resizes the population, new entries holding fitness 0 and n genes of 0; refuses a size
    // whose generation tables would not fit in memory.
    void ResizePopulation(const char* operation, std::size_t size);
    void BreedChild(std::size_t a, std::size_t b, GAIndividual& child) const;
    void SelectFromChildren();

    FPParamDescTab paramDescTab;
    std::unique_ptr<FitnessCmd> fitnessCmd;
    std::unique_ptr<FitnessAllCmd> fitnessAllCmd;
    std::vector<GAIndividual> population;
    std::vector<GAIndividual> children;
    double microP = 0;
    int nrTrace = 0;
    std::string traceFileName;
    bool deltaMode = false;
    int generation = 0;
    std::vector<std::size_t> heap;  // selection work table, kept between generations
};

}  // namespace QZ_GA
