/*
 * Checks the search for good network settings from the score of one candidate up to whole
 * optimiser runs. Helpers build small image and feature sets that are easy to separate and
 * recompute a score with the classifier's own calls, so results can be compared exactly. A
 * candidate is a vector of genes: two hidden sizes, learning rate, momentum and, for features, one
 * selection gene each. The fitness functions turn it into a score where lower is better; the
 * optimisers evolve a population of such vectors and write trace files, so their tests run in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn_image_classifier.h"
#include "classifiers/nn_error.h"
#include "classifiers/optimisers/bpn_fitness.h"
#include "classifiers/optimisers/bpn_optimizers.h"
#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_image_set.h"
#include "base/random.h"
#include "core/image_classes.h"
#include "genetic/ga_error.h"
#include "tests/classifiers/sets/set_images.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using set_test::Filled;
using Vec = std::vector<double>;

namespace {
// The score of a candidate that selects no feature. As scores are minimised, nothing can be worse.
constexpr double kLargest = std::numeric_limits<double>::max();

// Runs each test in a folder of its own: the optimisers write their trace files there.
class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        // mkdtemp replaces the six X's in place, so it needs this writable string of its own; it
        // then creates the folder under that unique name.
        std::string pattern = (std::filesystem::temp_directory_path() / "korv_opt_XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        std::filesystem::current_path(folder_);
    }
    // The working folder belongs to the whole process, so it is put back first. That also leaves
    // the temporary folder before it is deleted with the trace files in it.
    void TearDown() override {
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(folder_);
    }
    // A missing file reads as an empty string, the same as an empty one.
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path saved_, folder_;
};

using ImageSet = ClassImageSet<ByteImage>;
using FeatureSet = ClassFeatureSet<ByteImage>;

// Dark images in class 0, bright ones in class 1; `flip` swaps them (a set the other contradicts).
std::shared_ptr<ImageSet> Images(bool flip = false, int perClass = 3) {
    // By default the pixels are 10, 20, 30 for dark and 200, 210, 220 for bright. Up to six images
    // per class stay within a byte; the seventh bright one would need 260.
    auto set = std::make_shared<ImageSet>("", 2, 2);
    set->AddClass("dark");
    set->AddClass("bright");
    for (int i = 0; i < perClass; ++i) {
        // With flip the classes keep their ids and the images change sides: value 10 then carries
        // the label "bright". A network trained on the normal set gets every label of the flipped
        // one wrong.
        set->AddImage(flip ? "bright" : "dark", Filled<ByteImage>(2, 2, 10 + 10 * i));
        set->AddImage(flip ? "dark" : "bright", Filled<ByteImage>(2, 2, 200 + 10 * i));
    }
    return set;
}

// Three features per image; only feature 1 tells the two classes apart.
std::shared_ptr<FeatureSet> Features(bool flip = false) {
    auto set = std::make_shared<FeatureSet>("");
    for (const char* f : {"noise", "level", "other"}) set->AddFeature(f);
    set->AddClass("low");
    set->AddClass("high");
    // The flip swaps the names that receive the values, not the order in which the classes were
    // added, so "low" stays id 0.
    const char* names[2] = {flip ? "high" : "low", flip ? "low" : "high"};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 2; ++c) {
            // The image is only a carrier for its features. It must be added first, as the values
            // are then set for image i of that class.
            set->AddImage(names[c], ByteImage(1, 1));
            // Level runs from 1.0 to 1.3 in one class and from 5.0 down to 4.7 in the other. Noise
            // (0 to 0.9) and other (2.0 to 1.4) take the same values in both.
            set->SetFeaturesImage(names[c], i, {0.3 * i, c == 0 ? 1.0 + 0.1 * i : 5.0 - 0.1 * i, 2.0 - 0.2 * i});
        }
    // The ranges come from the stored values, so this follows the last SetFeaturesImage; the
    // classifier in the selection test is built from them.
    set->CalcMinMaxTab();
    return set;
}

// The score spelled out from the classifier's own operations.
double ExpectedImageScore(int hidden1, int hidden2, const ImageSet& train, const ImageSet& eval, int epochs, double rate,
                          double momentum, double lowConf) {
    // The seed must be set right before the classifier is made and trained. A random draw in
    // between would change the result, and the exact comparisons with the fitness would fail.
    QZ_Util::RandomSeed(1);
    // The four inputs are the pixels of a 2 x 2 image, so this helper fits sets of that size only.
    BPN_ImageClassifier<ByteImage> c(4, hidden1, hidden2, static_cast<int>(train.GetClassTab().size()), NoBias,
                                     std::trunc(train.GetMinPixel()), std::trunc(train.GetMaxPixel()));
    double avg = 0;
    c.TrainClassImageSet(epochs, rate, momentum, train, avg);
    std::vector<int> found, expected;
    Vec confidences;
    std::vector<Vec> outputs;
    double mean = 0;
    const double largest = c.EvaluateClassImageSet(eval, found, confidences, outputs, mean);
    // The true ids are compared with the found ones entry by entry, so both must follow the image
    // order of the evaluation set.
    eval.GetClassIdTab(expected);
    return CandidateScore(expected, found, confidences, lowConf, largest);
}

// The genes are, in order, hidden size 1, hidden size 2, learning rate and momentum. An image
// score passes the sets as plain pointers, so the caller keeps them alive.
double ImageScore(const Vec& genes, ImageSet& train, ImageSet& eval, int epochs = 20, double lowConf = 0.1) {
    return BPNImageFitness(genes, "ByteImage", &train, &eval, epochs, lowConf);
}
}  // namespace

TEST(BPNFitness, HiddenGenesAreRoundedAndTheGeneratorSeededWithOne) {
    auto train = Images(), eval = Images();
    const double two = ExpectedImageScore(2, 0, *train, *eval, 20, 0.05, 0.3, 0.1);
    const double three = ExpectedImageScore(3, 0, *train, *eval, 20, 0.05, 0.3, 0.1);
    // If two and three nodes scored alike, the rounding checks below would pass whatever the
    // rounding did.
    ASSERT_NE(two, three);
    QZ_Util::RandomSeed(99);  // the state before does not matter
    // A hidden gene gets 0.5 added and is then truncated: 2.49 gives 2.99 and so 2 nodes, while
    // 2.5 on the next line gives 3.
    EXPECT_EQ(ImageScore({2.49, 0, 0.05, 0.3}, *train, *eval), two);
    EXPECT_EQ(ImageScore({2.5, 0.3, 0.05, 0.3}, *train, *eval), three);
    EXPECT_EQ(ImageScore({2.5, -1.2, 0.05, 0.3}, *train, *eval), three);  // -1.2 + 0.5 truncates to 0
    EXPECT_EQ(ImageScore({1.6, 1.7, 0.05, 0.3}, *train, *eval), ExpectedImageScore(2, 2, *train, *eval, 20, 0.05, 0.3, 0.1));
    // The same vector twice, with others scored between.
    const double first = ImageScore({4.2, 1.1, 0.02, 0.5}, *train, *eval);
    ImageScore({1, 0, 0.3, 0.1}, *train, *eval);
    // Moves the generator on, so that an equal score shows that the fitness seeds it anew each
    // time.
    QZ_Util::Random(0.0, 1.0);
    EXPECT_EQ(ImageScore({4.2, 1.1, 0.02, 0.5}, *train, *eval), first);

    // -1.6 + 0.5 = -1.1 truncates to -1, which is refused, unlike the -1.2 above that ends at 0.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { ImageScore({2, -1.6, 0.05, 0.3}, *train, *eval); }),
              "[BPN_Classifier::Init] nrHiddens2 < 0");
    // 0.4 + 0.5 = 0.9 truncates to 0 nodes, and the first hidden layer needs at least one.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { ImageScore({0.4, 0, 0.05, 0.3}, *train, *eval); }),
              "[BPN_Classifier::Init] nrHiddens1 < 1");
}

TEST(BPNFitness, ScoreCountsMissesAndWeakAnswers) {
    auto train = Images(), contrary = Images(true), same = Images();
    // Every answer weak (no confidence reaches 2), or every answer wrong against the flipped labels.
    const double weak = ImageScore({3, 0, 0.05, 0.3}, *train, *same, 20, 2.0);
    EXPECT_EQ(weak, ExpectedImageScore(3, 0, *train, *same, 20, 0.05, 0.3, 2.0));
    // Six images with one point each for a weak answer, plus the largest error. Staying below 8
    // also shows that there was no miss, which would cost a million.
    EXPECT_GE(weak, 6);
    EXPECT_LT(weak, 8);
    // With lowConf 0 no answer counts as weak, so the score is made of misses: six flipped labels
    // at 1e6 each.
    const double wrong = ImageScore({3, 0, 0.05, 0.3}, *train, *contrary, 20, 0.0);
    EXPECT_EQ(wrong, ExpectedImageScore(3, 0, *train, *contrary, 20, 0.05, 0.3, 0.0));
    EXPECT_GE(wrong, 6e6);
    // A candidate answering everything right with lowConf 0 scores its largest error alone.
    const double right = ImageScore({3, 0, 0.05, 0.3}, *train, *same, 20, 0.0);
    EXPECT_LT(right, 1);
    EXPECT_EQ(right, ExpectedImageScore(3, 0, *train, *same, 20, 0.05, 0.3, 0.0));
    // One set as both; an empty evaluation set scores 0.
    EXPECT_EQ(ImageScore({3, 0, 0.05, 0.3}, *train, *train, 20, 0.0), right);
    // This set has a size and a class but no images, so there is nothing to miss and no error to
    // add.
    ImageSet none("", 2, 2);
    none.AddClass("dark");
    EXPECT_EQ(ImageScore({3, 0, 0.05, 0.3}, *train, none), 0);
}

TEST(BPNFitness, Refusals) {
    auto train = Images(), eval = Images();
    // A set of size 0 x 0 accepts the 2 x 2 image, but the network takes its input count from the
    // set's size and so gets none.
    ImageSet anySize("", 0, 0);
    anySize.AddClass("a");
    anySize.AddImage("a", Filled<ByteImage>(2, 2, 1));
    ImageSet noClasses("", 2, 2);
    // The image sits in the third class, id 2, while a network trained on two classes knows ids 0
    // and 1. The set serves for evaluation, so training has already succeeded when it is refused.
    ImageSet threeClasses("", 2, 2);
    for (const char* c : {"a", "b", "c"}) threeClasses.AddClass(c);
    threeClasses.AddImage("c", Filled<ByteImage>(2, 2, 1));
    // Nine pixels per image against the four inputs of a network made for 2 x 2 images.
    ImageSet wide("", 3, 3);
    wide.AddClass("a");
    wide.AddImage("a", Filled<ByteImage>(3, 3, 1));
    const Vec genes = {2, 0, 0.05, 0.3};
    const std::vector<std::pair<std::function<double()>, std::string>> cases = {
        {[&] { return BPNImageFitness(genes, "ComplexFloatImage", train.get(), eval.get(), 5, 0.1); },
         "[BPN_ImageOptimizer::BPNImageFitness] unsupported image type"},
        {[&] { return BPNFeatureFitness(genes, "ComplexFloatImage", train.get(), eval.get(), 5, 0.1); },
         "[BPNFeatureFitness::BPNImageFitness] unsupported image type"},
        {[&] { return ImageScore(genes, anySize, *eval); }, "[BPN_Classifier::Init] nrFeatures < 1"},
        {[&] { return ImageScore(genes, noClasses, *eval); }, "[BPN_Classifier::Init] nrClasses < 1"},
        {[&] { return ImageScore(genes, *train, *eval, 0); }, "[BPN::TrainSet] nrOfEpochs must be > 1"},
        {[&] { return ImageScore(genes, *train, wide); },
         "[BPN::OrdImageToInput] number of pixels is not equal to number of inputs neural network"},
        {[&] { return ImageScore(genes, *train, threeClasses); },
         "[BPN_Classifier::ClassToTarget] class should be in range [0..1]"},
    };
    for (const auto& [action, expected] : cases) EXPECT_EQ(ErrorOf<QZ_BPN::Error>(action), expected);
    // A training set without images: the input range (0, 0), and no failure.
    ImageSet empty("", 2, 2);
    empty.AddClass("dark");
    empty.AddClass("bright");
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { ImageScore(genes, empty, *eval); }), korv_test::kNoError);
}

TEST(BPNFitness, CandidateScoreByHand) {
    struct Case {
        std::vector<int> expected, found;
        Vec confidences;
        double lowConf, largest, score;
    };
    // In the first case entries 0 and 4 are misses, 2 * 1e6. Of the right answers 0.05, 0.2 and
    // 0.1 lie below 0.3 and add 3, while 0.31 does not; with the 0.4 that makes 2000003.4. The
    // second case shows that a confidence equal to the limit is not weak.
    const std::vector<Case> cases = {
        // two misses, three weak answers, a largest error of 0.4
        {{0, 1, 1, 2, 0, 1, 2}, {1, 1, 1, 2, 2, 1, 2}, {0.9, 0.05, 0.2, 0.1, 0.9, 0.5, 0.31}, 0.3, 0.4, 2000003.4},
        {{0, 1}, {0, 1}, {0.3, 0.7}, 0.3, 0.125, 0.125},  // right and sure: the largest error alone
        {{}, {}, {}, 0.5, 0, 0},
        {{1}, {0}, {0.0}, 0.5, 0.75, 1000000.75},  // a miss is never also weak
    };
    for (const Case& c : cases) EXPECT_EQ(CandidateScore(c.expected, c.found, c.confidences, c.lowConf, c.largest), c.score);
}

TEST(BPNFitness, FeatureSelectionGenes) {
    auto train = Features(), eval = Features();
    // All selection genes below 1: the largest double, both sets left without a selection.
    EXPECT_EQ(BPNFeatureFitness({3, 0, 0.1, 0.2, 0.99, 0, 0.5}, "ByteImage", train.get(), eval.get(), 10, 0.1), kLargest);
    // The selection is stored in both sets even when it is empty and no network is trained, so
    // each call changes the caller's sets.
    EXPECT_EQ(train->GetSelectTab(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(eval->GetSelectTab(), (std::vector<bool>{false, false, false}));

    // Genes from the fifth on stand for the features in order, and a value of 1 or more selects.
    // Only the middle one does, so the network sees level alone.
    const double score = BPNFeatureFitness({3, 0, 0.05, 0.2, 0, 1.0, 0}, "ByteImage", train.get(), eval.get(), 40, 0.0);
    EXPECT_EQ(train->GetSelectTab(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(eval->GetSelectTab(), (std::vector<bool>{false, true, false}));
    // Spelled out: a classifier on the selected feature with its range, seeded with 1.
    QZ_Util::RandomSeed(1);
    // One input, as one feature is selected. The range table must be the one for the selection,
    // with a single entry, and not that of all three features.
    BPN_Classifier c(1, 3, 0, 2, NoBias, train->GetSelectedMinMaxTab());
    std::vector<Vec> inputs;
    std::vector<int> ids, found;
    train->GetSelectedFeaturesAndClassIds(inputs, ids);
    double avg = 0, mean = 0;
    c.TrainClassSet(40, 0.05, 0.2, inputs, ids, avg);
    Vec confidences;
    std::vector<Vec> outputs;
    // The training inputs can serve for evaluation too, because both sets were filled with the
    // same values.
    const double largest = c.EvaluateClassSet(inputs, ids, found, confidences, outputs, mean);
    int errors = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) errors += found[i] != ids[i];
    // With lowConf 0 there is no part for weak answers, so misses and the largest error make up
    // the whole score.
    EXPECT_EQ(score, 1e6 * errors + largest);
    EXPECT_EQ(errors, 0);

    // A selection of the wrong length: the training set is refused first, or only the evaluation set.
    FeatureSet two("");
    two.AddFeature("a");
    two.AddFeature("b");
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { BPNFeatureFitness({3, 0, 0.1, 0.2, 1, 1, 1}, "ByteImage", &two, eval.get(), 5, 0); }),
              "[ClassFeatureSet<NumImageT>::SetSelectTab] new table must have size: 2");
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { BPNFeatureFitness({3, 0, 0.1, 0.2, 1, 0, 1}, "ByteImage", train.get(), &two, 5, 0); }),
              "[ClassFeatureSet<NumImageT>::SetSelectTab] new table must have size: 2");
    // The training set took its new selection before the evaluation set was refused, and it is not
    // put back: after such an error the two sets can disagree.
    EXPECT_EQ(train->GetSelectTab(), (std::vector<bool>{true, false, true}));
}

TEST(BPNFitness, CommandClonesKeepTheSetsAlive) {
    std::weak_ptr<ImageSet> watch;
    std::unique_ptr<QZ_GA::FitnessCmd> clone;
    {
        auto train = Images();
        watch = train;
        // The command takes the one set in both roles and shares its ownership. When the block
        // ends, the command and train are gone and the clone is the last owner.
        const BPNFitnessCmd cmd("ByteImage", train, train, 10, 0.1, BPNImageFitness);
        clone = cmd.Clone();
    }
    ASSERT_FALSE(watch.expired());
    const double score = clone->Execute({2, 0, 0.05, 0.3}, 0);
    EXPECT_EQ(score, ExpectedImageScore(2, 0, *watch.lock(), *watch.lock(), 10, 0.05, 0.3, 0.1));
    clone.reset();
    // The set goes with the clone, so no other reference to it was left behind.
    EXPECT_TRUE(watch.expired());
}

TEST(BPNOptimizers, GeneTablesAndTheirStepRule) {
    // The arguments are pairs of low and high bounds for hidden size 1, hidden size 2, learning
    // rate and momentum.
    const QZ_GA::FPParamDescTab tab = MakeBPNParamDescTab(5, 5, 0, 0, 0.01, 0.5, 0, 2);
    ASSERT_EQ(tab.size(), 4u);
    EXPECT_EQ(tab[0].low, 5);
    EXPECT_EQ(tab[0].delta, 1);  // the upper bound exceeds 1
    EXPECT_EQ(tab[0].microDelta, 1);
    EXPECT_EQ(tab[1].high, 0);
    // An upper bound of at most 1 gives a step of a hundredth of the range. The range 0 to 0 has
    // width 0, so this gene cannot move.
    EXPECT_EQ(tab[1].delta, 0);
    EXPECT_EQ(tab[1].microDelta, 0);
    EXPECT_EQ(tab[2].delta, (0.5 - 0.01) / 100);
    EXPECT_DOUBLE_EQ(tab[2].delta, 0.0049);
    // The micro step is a hundredth of the step again: 0.49 / 100 = 0.0049, then 0.000049.
    EXPECT_DOUBLE_EQ(tab[2].microDelta, 0.000049);
    EXPECT_EQ(tab[3].delta, 1);  // learn-rate-like ranges up to 2 get steps of 1
    for (const auto& d : tab) {
        EXPECT_EQ(d.mutationP, 0.2);
        EXPECT_EQ(d.deltaP, 0.5);
    }
    EXPECT_EQ(MakeBPNParamDescTab(0, 1, 0, 1, 0, 1, 0, 1)[0].delta, 0.01);  // a bound of 1 is not above 1
}

TEST_F(InTempFolder, ImageOptimizerSearchesAndCountsGenerations) {
    auto train = Images(), eval = Images();
    // A population of 3, 5 epochs and a confidence limit of 0.1, then the bounds: 3 to 4 and 0 to
    // 1 hidden nodes, rate 0.01 to 0.2, momentum 0 to 0.5.
    BPN_ImageOptimizer<ByteImage> opt(3, 5, 0.1, train, eval, 3, 4, 0, 1, 0.01, 0.2, 0, 0.5);
    EXPECT_EQ(opt.GetImageType(), "ByteImage");
    EXPECT_EQ(opt.TotalGenerations(), 0);
    EXPECT_EQ(Read("BPN_ImageOptimizer_trace.txt"), "");
    const auto& pop = opt.Engine().Population();
    ASSERT_EQ(pop.size(), 3u);
    EXPECT_EQ(opt.Engine().NrTrace(), 3);

    double fitness = 0, rate = 0, momentum = 0;
    int h1 = 0, h2 = 0;
    // The first population is scored during construction. The value is copied because pop refers
    // to the engine's own population, which the runs below change.
    const double before = pop[0].fitness;
    // Zero generations change nothing but still report the best candidate, which stands first in
    // the population.
    EXPECT_EQ(opt.Optimize(0, -1, 0, 0.5, fitness, h1, h2, rate, momentum), 0);
    EXPECT_EQ(fitness, before);
    EXPECT_EQ(opt.Optimize(10, -1, 0, 0.5, fitness, h1, h2, rate, momentum), 10);
    // The return value is the total over all calls, so a second run of 10 gives 20.
    EXPECT_EQ(opt.Optimize(10, -1, 0, 0.5, fitness, h1, h2, rate, momentum), 20);
    EXPECT_LE(fitness, before);
    // Hidden sizes reported truncated (the fitness rounded them); rate and momentum as they are.
    const Vec best = opt.Engine().GetSolution();
    EXPECT_EQ(h1, static_cast<int>(best[0]));
    EXPECT_EQ(h2, static_cast<int>(best[1]));
    if (best[0] < 4) {
        EXPECT_EQ(h1, 3);  // a gene of 3.9 (scored with 4 nodes) reports 3
    }
    if (best[1] < 1) {
        EXPECT_EQ(h2, 0);
    }
    EXPECT_EQ(rate, best[2]);
    EXPECT_EQ(momentum, best[3]);
    // To get the reported fitness again the genes must be rounded as the fitness does. The
    // reported h1 and h2 are truncated and may name a smaller network than the one scored.
    EXPECT_EQ(fitness, ExpectedImageScore(static_cast<int>(best[0] + 0.5), static_cast<int>(best[1] + 0.5), *train,
                                          *eval, 5, best[2], best[3], 0.1));
    const std::string trace = Read("BPN_ImageOptimizer_trace.txt");
    EXPECT_EQ(trace.rfind("generation: 1\n", 0), 0u);
    EXPECT_NE(trace.find("generation: 20\n"), std::string::npos);
    // Each generation writes its label and one line for each of the 3 individuals: 20 * 4 = 80
    // lines.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 20 * 4);  // a label and popSize lines each

    // A second optimiser of the kind empties the file.
    BPN_ImageOptimizer<ByteImage> second(1, 1, 0.1, train, eval, 2, 2, 0, 0, 0.1, 0.1, 0, 0);
    // The file is emptied although the first optimiser still exists, since both use the same name
    // in the working folder.
    EXPECT_EQ(Read("BPN_ImageOptimizer_trace.txt"), "");
}

TEST_F(InTempFolder, FixedRangesKeepTheirGenes) {
    auto train = Images();
    // hidden1 5 to 5 (steps of 1, clipped back), hidden2 0 to 0: one hidden layer of 5 nodes.
    BPN_ImageOptimizer<ByteImage> opt(2, 2, 0.1, train, train, 5, 5, 0, 0, 0.01, 0.1, 0, 0.3);
    double fitness = 0, rate = 0, momentum = 0;
    int h1 = 0, h2 = 0;
    opt.Optimize(3, -1, 1e9, 1, fitness, h1, h2, rate, momentum);
    EXPECT_EQ(h1, 5);
    EXPECT_EQ(h2, 0);
    // The whole population is checked, not just the best: a step of 1 would lead from 5 to 4 or 6,
    // and clipping to the range 5 to 5 brings it back.
    for (const auto& ind : opt.Engine().Population()) {
        EXPECT_EQ(ind.params[0], 5);
        EXPECT_EQ(ind.params[1], 0);
    }
}

TEST_F(InTempFolder, ConstructionFailsOnTheFirstBadScore) {
    auto train = Images();
    // The constructor scores its first population, so errors of the fitness come out of it
    // directly. Here the range 0 to 0 leaves no hidden node.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { BPN_ImageOptimizer<ByteImage>(2, 5, 0.1, train, train, 0, 0, 0, 1, 0.01, 0.1, 0, 0); }),
              "[BPN_Classifier::Init] nrHiddens1 < 1");
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { BPN_ImageOptimizer<ByteImage>(2, 0, 0.1, train, train, 2, 3, 0, 1, 0.01, 0.1, 0, 0); }),
              "[BPN::TrainSet] nrOfEpochs must be > 1");
    auto features = Features();
    // Two flags give two selection genes, but the set has three features, so the first score is
    // refused by the set.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] {
                  BPN_FeatureOptimizer<ByteImage>(2, 5, 0.1, features, features, 2, 3, 0, 1, 0.01, 0.1, 0, 0,
                                                  {true, true});
              }),
              "[ClassFeatureSet<NumImageT>::SetSelectTab] new table must have size: 3");
    // A population of 0 is passed on: the engine then has nothing to optimise.
    BPN_ImageOptimizer<ByteImage> none(0, 5, 0.1, train, train, 2, 3, 0, 1, 0.01, 0.1, 0, 0);
    double fitness = 0, rate = 0, momentum = 0;
    int h1 = 0, h2 = 0;
    // This error comes from the genetic engine and has its own type, so code that calls Optimize
    // can meet both.
    EXPECT_EQ(ErrorOf<QZ_GA::Error>([&] { none.Optimize(1, 0, 0, 0, fitness, h1, h2, rate, momentum); }),
              "[GenAlgFP::Optimize] population is empty");
    EXPECT_EQ(none.TotalGenerations(), 0);
}

TEST_F(InTempFolder, FeatureOptimizerSearchesTheSelection) {
    auto train = Features(), eval = Features();
    std::weak_ptr<FeatureSet> watch = train;
    // The flags allow the first two features and bar the third. They add three genes to the four
    // of the network, hence the 7 entries below.
    BPN_FeatureOptimizer<ByteImage> opt(3, 20, 0.1, train, eval, 2, 3, 0, 0, 0.02, 0.2, 0, 0.3, {true, true, false});
    EXPECT_EQ(opt.GetImageType(), "ByteImage");
    const auto& tab = opt.Engine().GetParamDescTab();
    ASSERT_EQ(tab.size(), 7u);
    // With a range of 0 to 2 and the limit at 1, half of the range selects the feature and half
    // drops it.
    EXPECT_EQ(tab[4].high, 2);
    EXPECT_EQ(tab[4].delta, 1);
    EXPECT_EQ(tab[4].microDelta, 1);
    EXPECT_EQ(tab[4].mutationP, 0.2);
    EXPECT_EQ(tab[4].deltaP, 0.5);
    // A clear flag gives the range 0 to 0 and no mutation, so the gene stays below 1 and the
    // feature stays out.
    EXPECT_EQ(tab[6].high, 0);
    EXPECT_EQ(tab[6].mutationP, 0);
    EXPECT_EQ(Read("BPN_FeatureOptimizer_trace.txt"), "");
    train.reset();  // the optimiser keeps its sets
    eval.reset();
    ASSERT_FALSE(watch.expired());

    double fitness = 0, rate = 0, momentum = 0;
    int h1 = 0, h2 = 0;
    std::vector<bool> selected;
    EXPECT_EQ(opt.Optimize(2, -1, 0, 0.5, fitness, h1, h2, rate, momentum, selected), 2);
    const Vec best = opt.Engine().GetSolution();
    ASSERT_EQ(selected.size(), 3u);
    // The reported flags follow the same limit as the fitness: a gene of 1.0 or more means
    // selected.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(selected[i], best[4 + i] >= 1.0);
    EXPECT_FALSE(selected[2]);  // a clear flag keeps its feature out for good
    EXPECT_EQ(h2, 0);
}

TEST_F(InTempFolder, AllClearSelectionScoresTheLargestDouble) {
    auto train = Features();
    BPN_FeatureOptimizer<ByteImage> opt(2, 5, 0.1, train, train, 2, 3, 0, 1, 0.02, 0.2, 0, 0.3, {false, false, false});
    double fitness = 0, rate = 0, momentum = 0;
    int h1 = 0, h2 = 0;
    // The one entry given here is gone afterwards, so Optimize replaces the caller's vector and
    // does not append to it.
    std::vector<bool> selected = {true};
    opt.Optimize(1, -1, 0, 0.5, fitness, h1, h2, rate, momentum, selected);
    // With every flag clear no candidate can select a feature, so all of them score the largest
    // double and the search still ends normally.
    EXPECT_EQ(fitness, kLargest);
    EXPECT_EQ(selected, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(train->GetSelectTab(), (std::vector<bool>{false, false, false}));
}
