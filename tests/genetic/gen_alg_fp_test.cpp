#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/random.h"
#include "genetic/ga_error.h"
#include "genetic/ga_text.h"
#include "genetic/gen_alg_fp.h"
#include "tests/genetic/ga_model.h"
#include "tests/support/error_text.h"

using namespace QZ_GA;
using korv_test::ErrorOf;

namespace {

double Quadratic(const std::vector<double>& g) { return (g[0] - 0.3) * (g[0] - 0.3) + (g[1] - 1.2) * (g[1] - 1.2); }

struct Call {
    std::vector<double> params;
    double bound;
};

// A single-vector fitness over a function, logging every call into a log its clones share.
class FunctionFitness : public FitnessCmd {
public:
    using Function = double (*)(const std::vector<double>&);
    explicit FunctionFitness(Function f, std::shared_ptr<std::vector<Call>> log = std::make_shared<std::vector<Call>>())
        : f_(f), log_(std::move(log)) {}
    double Execute(const std::vector<double>& params, double maxError) override {
        log_->push_back({params, maxError});
        return f_(params);
    }
    std::unique_ptr<FitnessCmd> Clone() const override { return std::make_unique<FunctionFitness>(*this); }
    const std::vector<Call>& Log() const { return *log_; }

private:
    Function f_;
    std::shared_ptr<std::vector<Call>> log_;
};

// The table form of the same function; it counts its calls and the entries they held.
class TableFitness : public FitnessAllCmd {
public:
    explicit TableFitness(FunctionFitness::Function f) : f_(f), calls_(std::make_shared<std::vector<std::size_t>>()) {}
    void Execute(std::vector<GAIndividual>& table, double) override {
        calls_->push_back(table.size());
        for (GAIndividual& ind : table) ind.fitness = f_(ind.params);
    }
    std::unique_ptr<FitnessAllCmd> Clone() const override { return std::make_unique<TableFitness>(*this); }
    const std::vector<std::size_t>& Calls() const { return *calls_; }

private:
    FunctionFitness::Function f_;
    std::shared_ptr<std::vector<std::size_t>> calls_;
};

// Fails on every call after the first `good` ones.
class FailingFitness : public FitnessCmd {
public:
    explicit FailingFitness(int good) : left_(std::make_shared<int>(good)) {}
    double Execute(const std::vector<double>& p, double) override {
        if ((*left_)-- <= 0) throw Error("Fitness", "failed");
        return Quadratic(p);
    }
    std::unique_ptr<FitnessCmd> Clone() const override { return std::make_unique<FailingFitness>(*this); }

private:
    std::shared_ptr<int> left_;
};

FPParamDescTab TwoGenes() {
    // low, high, delta, microDelta, mutationP, deltaP
    return {{-2, 2, 0.5, 0.05, 0.3, 0.5}, {0, 3, 0.25, 0.01, 0.6, 0.7}};
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korv_ga_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The seed after which draw number `nth` (1 for the next) gives the number 0: the generator
// stepped back from a state whose bits 16 to 30 are clear.
int SeedForZeroDraw(int nth) {
    std::uint32_t inverse = 214013u;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    std::uint32_t state = 0x80001234u;  // bits 16 to 30 clear
    for (int i = 0; i < nth; ++i) state = (state - 2531011u) * inverse;
    return static_cast<int>(state);
}

void ExpectSamePopulation(const GenAlgFP& ga, const ga_model::Model& model, const std::string& where) {
    ASSERT_EQ(ga.Population().size(), model.pop.size()) << where;
    for (std::size_t i = 0; i < model.pop.size(); ++i) {
        EXPECT_EQ(ga.Population()[i].fitness, model.pop[i].fitness) << where << " individual " << i;
        EXPECT_EQ(ga.Population()[i].params, model.pop[i].genes) << where << " individual " << i;
    }
}

}  // namespace

// The engine against the model of its draws: initialisation and three generations, with and
// without delta mode, for one, two and three individuals, in both fitness forms.
TEST(GenAlgFP, AgreesWithTheModelOfItsDrawsGenerationByGeneration) {
    struct Case {
        int popSize;
        double deltaError;
        double microP;
        int seed;
    };
    for (const Case& c : {Case{1, 0, 0.5, 7}, Case{2, 0, 0.5, 11}, Case{2, 100, 0.5, 3}, Case{3, 0, 0.2, 5},
                          Case{3, 100, 0.9, 1234}}) {
        for (bool table : {false, true}) {
            const std::string where = "P=" + std::to_string(c.popSize) + " deltaError=" +
                                      std::to_string(c.deltaError) + (table ? " table form" : " single form");
            ga_model::Model model{TwoGenes(), Quadratic, {static_cast<std::uint32_t>(c.seed)}, {}, {}};
            model.RandomInitialize(c.popSize);

            QZ_Util::RandomSeed(c.seed);
            FunctionFitness single(Quadratic);
            TableFitness all(Quadratic);
            std::unique_ptr<GenAlgFP> ga = table ? std::make_unique<GenAlgFP>(TwoGenes(), all, c.popSize, 0, "")
                                                 : std::make_unique<GenAlgFP>(TwoGenes(), single, c.popSize, 0, "");
            ExpectSamePopulation(*ga, model, where + " initialisation");
            for (int g = 1; g <= 3; ++g) {
                model.Generation(c.deltaError, c.microP);
                const double best = ga->Optimize(1, -1, c.deltaError, c.microP);
                ExpectSamePopulation(*ga, model, where + " generation " + std::to_string(g));
                EXPECT_EQ(best, model.pop[0].fitness) << where;
            }
            EXPECT_EQ(ga->Generation(), 3);
            if (table) {
                // One call per initialisation, then one per generation over P x (P + 1) entries.
                const auto p = static_cast<std::size_t>(c.popSize);
                EXPECT_EQ(all.Calls(), (std::vector<std::size_t>{p, p * (p + 1), p * (p + 1), p * (p + 1)})) << where;
            } else {
                // P scorings of the initialisation, then P x P children per generation, each
                // with the worst parent's fitness as its bound; parent copies are not rescored.
                const auto& log = single.Log();
                ASSERT_EQ(log.size(), c.popSize + model.bounds.size()) << where;
                for (int i = 0; i < c.popSize; ++i) EXPECT_EQ(log[i].bound, 1.7976931348623158e307);
                for (std::size_t i = 0; i < model.bounds.size(); ++i)
                    EXPECT_EQ(log[c.popSize + i].bound, model.bounds[i]) << where << " child " << i;
            }
        }
    }
}

TEST(GenAlgFP, SeveralGenerationsInOneCallMatchOneByOne) {
    ga_model::Model model{TwoGenes(), Quadratic, {99}, {}, {}};
    model.RandomInitialize(4);
    for (int g = 0; g < 5; ++g) model.Generation(0.05, 0.3);
    QZ_Util::RandomSeed(99);
    FunctionFitness f(Quadratic);
    GenAlgFP ga(TwoGenes(), f, 4, 0, "");
    EXPECT_EQ(ga.Optimize(5, -1, 0.05, 0.3), model.pop[0].fitness);
    ExpectSamePopulation(ga, model, "five generations");
}

TEST(GenAlgFP, TheBestFitnessNeverRises) {
    QZ_Util::RandomSeed(42);
    FunctionFitness f(Quadratic);
    GenAlgFP ga(TwoGenes(), f, 6, 0, "");
    double best = ga.Population()[0].fitness;
    for (int g = 0; g < 10; ++g) {
        const double now = ga.Optimize(1, -1, 0.1, 0.2);
        EXPECT_LE(now, best);
        best = now;
        for (std::size_t i = 1; i < ga.Population().size(); ++i)
            EXPECT_LE(ga.Population()[i - 1].fitness, ga.Population()[i].fitness);
    }
}

double Constant(const std::vector<double>&) { return 5; }
double SumOfGenes(const std::vector<double>& g) { return g[0] + g[1]; }

// P = 1: the single child is a micro child and replaces its parent only when strictly better.
TEST(GenAlgFP, OneIndividualKeepsItsParentUnlessAChildIsStrictlyBetter) {
    FunctionFitness f(Constant);
    GenAlgFP ga(TwoGenes(), f, 0, 0, "");
    ga.SetFounder(1, {1.0, 2.0});
    ga.Optimize(5, -1, 0, 1.0);  // microP 1: every gene of every child moves
    EXPECT_EQ(ga.GetSolution(), (std::vector<double>{1.0, 2.0}));
    ASSERT_EQ(f.Log().size(), 6u);
    EXPECT_NE(f.Log()[1].params, (std::vector<double>{1.0, 2.0}));  // the child did move

    FunctionFitness sum(SumOfGenes);
    GenAlgFP down(TwoGenes(), sum, 0, 0, "");
    down.SetFounder(1, {1.0, 2.0});
    down.Optimize(20, -100, 0, 1.0);
    EXPECT_LT(down.Population()[0].fitness, 3.0);
}

// With microP 0 a gene of a micro child still moves when the number drawn for it is exactly 0.
TEST(GenAlgFP, MicroPZeroMovesAGeneOnADrawOfExactlyZero) {
    FunctionFitness f(Constant);
    GenAlgFP ga(TwoGenes(), f, 0, 0, "");
    ga.SetFounder(1, {1.0, 2.0});  // the founder alone: no draw
    const int seed = SeedForZeroDraw(1);
    QZ_Util::RandomSeed(seed);
    ga.Optimize(1, -1, 0, 0.0);
    ga_model::Generator gen{static_cast<std::uint32_t>(seed)};
    ASSERT_EQ(gen.Next(), 0);
    const double step = gen.Random(-0.05, 0.05);
    ASSERT_NE(gen.Next(), 0);  // the second gene's number: no move
    ASSERT_EQ(f.Log().size(), 2u);
    EXPECT_EQ(f.Log()[1].params, (std::vector<double>{1.0 + step, 2.0}));
}

// The same test (probability >= number) for mutationP and, in delta mode, for deltaP.
TEST(GenAlgFP, MutationAndDeltaProbabilitiesZeroStillFireOnAZeroDraw) {
    // Two different founders: children (0,0) and (1,1) are micro, (0,1) and (1,0) crossover.
    // With microP 0 and numbers other than 0 the micro child (0,0) draws one number per gene;
    // the crossover child (0,1) then draws its choice of parent (3), its mutation test (4), ...
    for (bool deltaCase : {false, true}) {
        FPParamDescTab tab = TwoGenes();
        tab[0].mutationP = deltaCase ? 1.0 : 0.0;
        tab[0].deltaP = 0.0;
        FunctionFitness f(SumOfGenes);
        GenAlgFP ga(tab, f, 0, 0, "");
        ga.SetFounders({{1.0, 1.0}, {-1.0, 2.0}});
        const int seed = SeedForZeroDraw(deltaCase ? 5 : 4);
        QZ_Util::RandomSeed(seed);
        ga.Optimize(1, -100, deltaCase ? 100.0 : 0.0, 0.0);

        ga_model::Generator gen{static_cast<std::uint32_t>(seed)};
        ASSERT_NE(gen.Next(), 0);
        ASSERT_NE(gen.Next(), 0);
        // Population order: (-1, 2) with fitness 1 first, then (1, 1) with 2.
        const double first = gen.Random(0, 1) > 0.5 ? -1.0 : 1.0;
        double gene0;
        if (!deltaCase) {
            ASSERT_EQ(gen.Next(), 0);  // mutation test: 0 >= 0
            gene0 = gen.Random(-2, 2);  // a fresh value, delta mode being off
        } else {
            gen.Next();                 // mutation test: 1 >= anything
            ASSERT_EQ(gen.Next(), 0);   // delta test: 0 >= 0
            gene0 = first + gen.Random(-0.5, 0.5);
            gene0 = gene0 > 2 ? 2 : gene0 < -2 ? -2 : gene0;
        }
        ASSERT_GE(f.Log().size(), 4u);
        EXPECT_EQ(f.Log()[3].params[0], gene0) << (deltaCase ? "deltaP" : "mutationP");
    }
}

TEST(GenAlgFP, IdenticalIndividualsBreedMicroChildrenOnly) {
    // Every gene of a crossover child would mutate to a fresh value (mutationP 1); micro children
    // with microP 0 stay copies. All P x P children are therefore copies of the founder.
    FPParamDescTab tab = TwoGenes();
    for (FPParamDesc& d : tab) d.mutationP = 1;
    FunctionFitness f(SumOfGenes);
    GenAlgFP ga(tab, f, 0, 0, "");
    ga.SetFounders({{0.5, 1.5}, {0.5, 1.5}, {0.5, 1.5}});
    QZ_Util::RandomSeed(77);
    ga.Optimize(1, -100, 0, 0.0);
    ASSERT_EQ(f.Log().size(), 3u + 9u);
    for (std::size_t i = 3; i < f.Log().size(); ++i) EXPECT_EQ(f.Log()[i].params, (std::vector<double>{0.5, 1.5}));
}

TEST(GenAlgFP, ZeroGenerationsRunNothingAndTraceNothing) {
    TempDir dir;
    const std::string trace = dir.File("trace.txt");
    FunctionFitness f(Quadratic);
    GenAlgFP ga(TwoGenes(), f, 3, 3, trace);
    const double best = ga.Population()[0].fitness;
    const std::size_t calls = f.Log().size();
    EXPECT_EQ(ga.Optimize(0, -1, 0, 0.5), best);
    EXPECT_EQ(ga.Optimize(-4, -1, 0, 0.5), best);
    EXPECT_EQ(f.Log().size(), calls);
    EXPECT_EQ(ga.Generation(), 0);
    EXPECT_EQ(ReadAll(trace), "");
}

TEST(GenAlgFP, MinErrorAlreadyMetStillRunsOneGeneration) {
    FunctionFitness f(Quadratic);
    GenAlgFP ga(TwoGenes(), f, 3, 0, "");
    ga.Optimize(10, 1e9, 0, 0.5);
    EXPECT_EQ(ga.Generation(), 1);
    EXPECT_EQ(f.Log().size(), 3u + 9u);
}

// deltaError 0 with fitness values of 0 or more: no delta mode, so every mutation is a fresh
// value even where a zero step (delta 0, deltaP 1) would have kept the parent's gene.
TEST(GenAlgFP, DeltaErrorZeroNeverStartsDeltaMode) {
    FPParamDescTab tab = TwoGenes();
    for (FPParamDesc& d : tab) d.mutationP = 1, d.deltaP = 1, d.delta = 0;
    FunctionFitness f(Quadratic);
    GenAlgFP ga(tab, f, 0, 0, "");
    ga.SetFounders({{1.0, 1.0}, {-1.0, 2.0}});
    QZ_Util::RandomSeed(5);
    ga.Optimize(1, -1, 0, 0.0);
    ASSERT_EQ(f.Log().size(), 2u + 4u);
    for (std::size_t i : {3u, 4u})  // the crossover children (0,1) and (1,0)
        for (double g : f.Log()[i].params) EXPECT_TRUE(g != 1.0 && g != -1.0 && g != 2.0) << g;

    // The same with delta mode on: every gene is a parent's (a zero step).
    FunctionFitness f2(Quadratic);
    GenAlgFP on(tab, f2, 0, 0, "");
    on.SetFounders({{1.0, 1.0}, {-1.0, 2.0}});
    on.Optimize(1, -1, 100, 0.0);
    for (std::size_t i : {3u, 4u}) {
        const auto& p = f2.Log()[i].params;
        EXPECT_TRUE(p[0] == 1.0 || p[0] == -1.0);
        EXPECT_TRUE(p[1] == 1.0 || p[1] == 2.0);
    }
}

TEST(GenAlgFP, TraceCountOfBothFormsWithPopSizeZero) {
    TempDir dir;
    FunctionFitness f(Quadratic);
    GenAlgFP single(TwoGenes(), f, 0, 5, dir.File("single.txt"));
    EXPECT_EQ(single.NrTrace(), 0);
    single.RandomInitialize(20);
    EXPECT_EQ(ReadAll(dir.File("single.txt")), "");

    TableFitness t(Quadratic);
    GenAlgFP table(TwoGenes(), t, 0, 5, dir.File("table.txt"));
    EXPECT_EQ(table.NrTrace(), 5);
    table.RandomInitialize(20);
    const std::string text = ReadAll(dir.File("table.txt"));
    EXPECT_EQ(text.rfind("generation: 0\n", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_EQ(text.back(), '\0');

    GenAlgFP capped(TwoGenes(), f, 3, 5, "");
    EXPECT_EQ(capped.NrTrace(), 3);
}

namespace {
std::string Padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }
}  // namespace

// The trace file is empty once the engine exists; each block is a label, the best nrTrace
// individuals (fitness in 23 characters, the genes with the count left-aligned) and a zero.
TEST(GenAlgFP, TraceBlocksByteForByte) {
    TempDir dir;
    const std::string trace = dir.File("trace.txt");
    { std::ofstream(trace) << "old content"; }
    FunctionFitness f(SumOfGenes);
    GenAlgFP ga(TwoGenes(), f, 2, 2, trace);
    EXPECT_EQ(ReadAll(trace), "");
    ga.SetFounders({{1, 0.5}, {2, 0.25}, {0, 0}, {1.5, 1.5}, {0.125, -0.0625}});
    const std::string expected = std::string("generation: 0\n") + Padded("0", 23) + Padded("2", 8) + " " +
                                 Padded("0", 23) + " " + Padded("0", 23) + " \n" + Padded("0.0625", 23) +
                                 Padded("2", 8) + " " + Padded("0.125", 23) + " " + Padded("-0.0625", 23) + " \n" +
                                 std::string(1, '\0');
    EXPECT_EQ(ReadAll(trace), expected);
    ga.TraceBestParents("");
    EXPECT_EQ(ReadAll(trace), expected + expected.substr(14));

    // 16 significant digits, the shorter of the fixed and the exponential form.
    GenAlgFP one(TwoGenes(), f, 1, 1, trace);
    one.SetFounders({{1.0 / 3, 1e-7}});
    EXPECT_EQ(ReadAll(trace), "generation: 0\n" + Padded("0.3333334333333333", 23) + Padded("2", 8) + " " +
                                  Padded("0.3333333333333333", 23) + " " + Padded("1e-07", 23) + " \n" +
                                  std::string(1, '\0'));

    FunctionFitness g(SumOfGenes);
    GenAlgFP silent(TwoGenes(), g, 5, 2, "");
    silent.Optimize(1, -1, 0, 0.5);  // an empty name: blocks are made and dropped
}

TEST(GenAlgFP, GenerationLabelsRunOnAcrossCallsAndInitialisations) {
    TempDir dir;
    const std::string trace = dir.File("trace.txt");
    FunctionFitness f(Quadratic);
    GenAlgFP ga(TwoGenes(), f, 3, 1, trace);
    ga.Optimize(10, -1, 0, 0.5);
    ga.RandomInitialize(3);
    ga.Optimize(10, -1, 0, 0.5);
    const std::string text = ReadAll(trace);
    std::vector<std::string> labels;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (auto at = line.find("generation: "); at != std::string::npos) labels.push_back(line.substr(at));
    std::vector<std::string> expected;
    for (int g = 1; g <= 10; ++g) expected.push_back("generation: " + std::to_string(g));
    expected.push_back("generation: 0");
    for (int g = 11; g <= 20; ++g) expected.push_back("generation: " + std::to_string(g));
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\0'), 21);
}

TEST(GenAlgFP, FounderKeptAsGivenAndItsCopiesClipped) {
    FunctionFitness f(Constant);
    GenAlgFP ga(TwoGenes(), f, 0, 0, "");
    FPParamDescTab tab = TwoGenes();
    const int seed = 31;
    QZ_Util::RandomSeed(seed);
    ga.SetFounder(4, {1.9, 5.0});
    ga_model::Generator gen{static_cast<std::uint32_t>(seed)};
    // All fitness values are equal, so the stable sort keeps the order of making.
    const auto pop = ga.GetPopulation();
    ASSERT_EQ(pop.size(), 4u);
    EXPECT_EQ(pop[0], (std::vector<double>{1.9, 5.0}));
    for (std::size_t i = 1; i < 4; ++i) {
        const double g0 = std::min(2.0, std::max(-2.0, 1.9 + gen.Random(-0.5, 0.5)));
        const double g1 = std::min(3.0, 5.0 + gen.Random(-0.25, 0.25));
        EXPECT_EQ(pop[i], (std::vector<double>{g0, g1}));
    }
}

double NaNForNegative(const std::vector<double>& g) { return g[0] < 0 ? std::nan("") : g[0]; }

TEST(GenAlgFP, NaNFitnessSortsLastAndNeverEntersBySelection) {
    FunctionFitness f(NaNForNegative);
    GenAlgFP ga(TwoGenes(), f, 0, 0, "");
    ga.SetFounders({{-1, 1}, {1, 1}, {0.5, 1}});
    EXPECT_EQ(ga.GetPopulation(), (std::vector<std::vector<double>>{{0.5, 1}, {1, 1}, {-1, 1}}));
    ga.Optimize(3, -1, 0, 0.5);
    for (std::size_t i = 0; i + 1 < ga.Population().size(); ++i) EXPECT_FALSE(std::isnan(ga.Population()[i].fitness));
}

TEST(GenAlgFP, Refusals) {
    TempDir dir;
    FunctionFitness f(Quadratic);
    struct Case {
        std::string expected;
        std::function<void()> action;
    };
    GenAlgFP empty(TwoGenes(), f, 0, 0, "");
    GenAlgFP ga(TwoGenes(), f, 2, 0, "");
    const std::string missing = dir.File("no/such/folder/trace.txt");
    const std::vector<Case> cases = {
        {"[GenAlgFP::Optimize] population is empty", [&] { empty.Optimize(1, 0, 0, 0); }},
        {"[GenAlgFP::Optimize] population is empty", [&] { empty.Optimize(0, 0, 0, 0); }},
        {"[GenAlgFP::GetSolution] population is empty", [&] { empty.GetSolution(); }},
        {"[GenAlgFP::RandomInitialize] popSize < 0", [&] { ga.RandomInitialize(-1); }},
        {"[GenAlgFP::SetFounder] popSize < 1", [&] { ga.SetFounder(0, {0, 1}); }},
        {"[GenAlgFP::SetFounder] popSize < 1", [&] { ga.SetFounder(-3, {0, 1}); }},
        {"[GenAlgFP::SetFounder] founder has different number of params then FPParamDescTab",
         [&] { ga.SetFounder(3, {0}); }},
        {"[GenAlgFP::RandomInitialize] not enough memory for 2000000000 individuals and 4000000002000000000 children "
         "of 2 genes",
         [&] { ga.RandomInitialize(2000000000); }},
        {"[GenAlgFP::SetFounder] not enough memory for 2000000000 individuals and 4000000002000000000 children of 2 "
         "genes",
         [&] { ga.SetFounder(2000000000, {0, 1}); }},
        {"[GenAlgFP] unable to open file " + missing, [&] { GenAlgFP(TwoGenes(), f, 0, 0, missing); }},
        {"[GenAlgFP::TraceBestParents] unable to open file " + missing,
         [&] { GenAlgFP(TwoGenes(), f, 2, 2, missing); }},
        {"[GenAlgFP::RandomInitialize] popSize < 0", [&] { GenAlgFP(TwoGenes(), f, -2, 0, ""); }},
    };
    const auto before = ga.Population();
    for (const Case& c : cases) EXPECT_EQ(ErrorOf<Error>(c.action), c.expected);
    ASSERT_EQ(ga.Population().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ga.Population()[i].params, before[i].params);
    GenAlgFP none(TwoGenes(), f, 0, 0, "");
    none.SetFounders({});
    EXPECT_TRUE(none.GetPopulation().empty());
    EXPECT_EQ(ErrorOf<Error>([&] { none.Optimize(1, 0, 0, 0); }), "[GenAlgFP::Optimize] population is empty");
}

TEST(GenAlgFP, AFaultyFounderLeavesThoseBeforeItScoredAndTheRestUnsorted) {
    FunctionFitness f(SumOfGenes);
    GenAlgFP ga(TwoGenes(), f, 0, 0, "");
    ga.SetFounders({{1, 1}, {0, 0}, {0.5, 0.5}});  // sorted: (0, 0), (0.5, 0.5), (1, 1)
    EXPECT_EQ(ErrorOf<Error>([&] { ga.SetFounders({{2, 2}, {1, 0.5}, {1}, {0, 0}}); }),
              "[GenAlgFP::SetFounders] pop[p] has different number of params then FPParamDescTab");
    const auto& pop = ga.Population();
    ASSERT_EQ(pop.size(), 4u);
    EXPECT_EQ(pop[0].params, (std::vector<double>{2, 2}));
    EXPECT_EQ(pop[0].fitness, 4);
    EXPECT_EQ(pop[1].params, (std::vector<double>{1, 0.5}));
    EXPECT_EQ(pop[1].fitness, 1.5);
    EXPECT_EQ(pop[2].params, (std::vector<double>{1, 1}));  // the old entry the resize kept
    EXPECT_EQ(pop[2].fitness, 2);
    EXPECT_EQ(pop[3].params, (std::vector<double>{0, 0}));  // a new entry of zeros
    EXPECT_EQ(pop[3].fitness, 0);
}

// A failing fitness leaves the population of the generation before; the generation counts.
TEST(GenAlgFP, AFitnessErrorPassesThroughAndKeepsThePopulation) {
    FailingFitness f(3 + 4);
    GenAlgFP ga(TwoGenes(), f, 3, 0, "");
    const auto before = ga.GetPopulation();
    EXPECT_EQ(ErrorOf<Error>([&] { ga.Optimize(1, -1, 0, 0.5); }), "[Fitness] failed");
    EXPECT_EQ(ga.GetPopulation(), before);
    EXPECT_EQ(ga.Generation(), 1);
}
