// Blob matching and the class lexicon beside OpenCV's shape and template matching:
//   AllMatches of one blob against 100 patterns (36 bins, every shift) against cv::matchShapes
//     (CONTOURS_MATCH_I1) of the blob's contour with each pattern's, the contours found beforehand;
//   FindPatterns over a 4096 x 4096 labelled image of 1,000 blobs against 4 patterns, and the
//     findblob search (FindMatchingBlobs: labelling included) of one pattern over the same blobs,
//     against cv::findContours of the binary image with cv::matchShapes per contour and pattern;
//   findoccludedblob of a 64 x 64 pattern over a 1024 x 1024 image (one scale, 60 rotations)
//     against 60 runs of cv::matchTemplate with TM_SQDIFF, one per rotation searched;
//   FindBestWord of 10,000 words of 8 classes over 8 positions of 16 classes (no peer; the time
//     over 80,000 is the time per word and position).
// OpenCV's loops over contours and rotations share cv::parallel_for_; our loops are the
// library's own.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_cv.h"
#include "classifiers/lexicon/class_lexicon.h"
#include "ops/blobs/label_blobs.h"
#include "ops/matching/blob_matcher.h"
#include "ops/matching/find_blob.h"

namespace korv_bench {
namespace {

using Contour = std::vector<cv::Point>;

// A filled ellipse of random axes and direction, with a random notch when `notched`, centred in a
// side x side square at (x0, y0), of value `value`.
template <class Img>
void DrawBlob(Img& img, int x0, int y0, int side, std::mt19937& gen, typename Img::PixelType value,
              bool notched = true) {
    std::uniform_real_distribution<double> u(0, 1);
    const double a = side * (0.15 + 0.3 * u(gen)), b = side * (0.1 + 0.25 * u(gen)), phi = u(gen) * 3.14159;
    const double nx = (u(gen) - 0.5) * a, ny = (u(gen) - 0.5) * b, nr = 0.3 * b;
    const double c = side / 2.0, cs = std::cos(phi), sn = std::sin(phi);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x - c, dy = y - c;
            const double p = (dx * cs + dy * sn) / a, q = (dy * cs - dx * sn) / b;
            const bool notch = notched && (dx - nx) * (dx - nx) + (dy - ny) * (dy - ny) < nr * nr;
            if (p * p + q * q <= 1 && !notch) img.PixelAt(x0 + x, y0 + y) = value;
        }
}

template <class Img>
std::shared_ptr<Img> BlobImage(int side, std::uint32_t seed) {
    auto img = std::make_shared<Img>(side, side);
    std::mt19937 gen(seed);
    DrawBlob(*img, 0, 0, side, gen, 1);
    return img;
}

Contour LargestContour(ByteImage& img) {
    std::vector<Contour> contours;
    cv::findContours(MatOf(img), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    std::size_t best = 0;
    for (std::size_t i = 1; i < contours.size(); ++i)
        if (contours[i].size() > contours[best].size()) best = i;
    return contours.empty() ? Contour{} : contours[best];
}

constexpr int kPatternSide = 48;

template <class Img>
std::shared_ptr<BlobMatcher<Img>> Matcher(int patterns) {
    auto m = std::make_shared<BlobMatcher<Img>>(36, 0, 0, 0);
    for (int i = 0; i < patterns; ++i)
        m->AddPattern(*BlobImage<Img>(kPatternSide, 1000 + static_cast<std::uint32_t>(i)), "p" + std::to_string(i));
    return m;
}

std::shared_ptr<std::vector<Contour>> PatternContours(int patterns) {
    auto contours = std::make_shared<std::vector<Contour>>();
    for (int i = 0; i < patterns; ++i)
        contours->push_back(LargestContour(*BlobImage<ByteImage>(kPatternSide, 1000 + static_cast<std::uint32_t>(i))));
    return contours;
}

void AllMatchesOfOneBlob() {
    constexpr int kPatterns = 100;
    auto ours = [](int, int) -> Body {
        auto matcher = Matcher<ByteImage>(kPatterns);
        auto blob = BlobImage<ByteImage>(kPatternSide, 7);
        return [=] {
            MatchResultTab matches;
            matcher->AllMatches(*blob, 0.0f, 6.2831f, matches);
        };
    };
    auto ref = [](int, int) -> Body {
        auto patterns = PatternContours(kPatterns);
        auto blob = std::make_shared<Contour>(LargestContour(*BlobImage<ByteImage>(kPatternSide, 7)));
        return [=] {
            std::vector<double> scores(patterns->size());
            cv::parallel_for_(cv::Range(0, static_cast<int>(patterns->size())), [&](const cv::Range& r) {
                for (int i = r.start; i < r.end; ++i)
                    scores[static_cast<std::size_t>(i)] = cv::matchShapes(*blob, (*patterns)[static_cast<std::size_t>(i)],
                                                                          cv::CONTOURS_MATCH_I1, 0);
            });
        };
    };
    Compare("AllMatches (1 blob, 100 patterns)", "Byte", Ours(ours), {Cv("cv::matchShapes I1 x100", ref)}, {48});
}

// 1,000 blobs, one in each of the first 1,000 cells of 128 x 128 (32 per row), labelled or binary;
// without notches, which could leave single pixels that the search refuses.
constexpr int kField = 4096, kCell = 128, kBlobs = 1000;

template <class Img>
std::shared_ptr<Img> BlobField(bool labelled) {
    auto img = std::make_shared<Img>(kField, kField);
    std::mt19937 gen(99);
    for (int b = 0; b < kBlobs; ++b)
        DrawBlob(*img, (b % 32) * kCell, (b / 32) * kCell, kCell, gen,
                 static_cast<typename Img::PixelType>(labelled ? b + 1 : 1), false);
    if (labelled) img->SetConnected(Connected::EightConnected);
    return img;
}

// Every contour of the field against every pattern contour.
Body ShapesPerContour(int patterns) {
    auto field = BlobField<ByteImage>(false);
    auto shapes = PatternContours(patterns);
    return [=, held = field, s = MatOf(*field)] {
        std::vector<Contour> contours;
        cv::findContours(s, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        std::vector<double> best(contours.size());
        cv::parallel_for_(cv::Range(0, static_cast<int>(contours.size())), [&](const cv::Range& r) {
            for (int i = r.start; i < r.end; ++i) {
                double score = 1e300;
                for (const Contour& shape : *shapes)
                    score = std::min(score, cv::matchShapes(contours[static_cast<std::size_t>(i)], shape,
                                                            cv::CONTOURS_MATCH_I1, 0));
                best[static_cast<std::size_t>(i)] = score;
            }
        });
    };
}

void FindPatternsOverAField() {
    auto ours = [](int, int) -> Body {
        auto matcher = Matcher<Int16Image>(4);
        auto field = BlobField<Int16Image>(true);
        return [=] {
            MatchResultTab labelTab;
            PatTab patTab;
            matcher->FindPatterns(*field, 0.3f, 0.0f, 0.0f, 6.2831f, labelTab, patTab);
        };
    };
    Compare("FindPatterns (1000 blobs, 4 patterns)", "Int16", Ours(ours),
            {Cv("cv::findContours + matchShapes x4", [](int, int) { return ShapesPerContour(4); })}, {kField});
}

void FindBlobOverAField() {
    auto ours = [](int, int) -> Body {
        auto field = BlobField<Int16Image>(false);
        auto pattern = BlobImage<Int16Image>(kPatternSide, 1000);
        auto dest = std::make_shared<Int16Image>();
        return [=] {
            FindMatchingBlobs(*field, *pattern, *dest, Connected::EightConnected, 0.3f, 0.0f, 6.2831f, 36, 0, 0, 0);
        };
    };
    Compare("findblob (1000 blobs)", "Int16", Ours(ours),
            {Cv("cv::findContours + matchShapes", [](int, int) { return ShapesPerContour(1); })}, {kField});
}

// Blobs of the pattern's kind, 120 of them, at random places.
constexpr int kSceneSide = 1024, kScenePattern = 64;

std::shared_ptr<ByteImage> Scene() {
    auto img = std::make_shared<ByteImage>(kSceneSide, kSceneSide);
    std::mt19937 gen(5);
    for (int b = 0; b < 120; ++b) {
        const int x0 = static_cast<int>(gen() % (kSceneSide - kScenePattern));
        const int y0 = static_cast<int>(gen() % (kSceneSide - kScenePattern));
        DrawBlob(*img, x0, y0, kScenePattern, gen, 1);
    }
    return img;
}

void FindOccluded() {
    auto ours = [](int, int) -> Body {
        auto src = Scene();
        auto pattern = BlobImage<ByteImage>(kScenePattern, 3);
        auto dest = std::make_shared<ByteImage>();
        return [=] { FindOccludedBlob(*src, *pattern, *dest, 0.2f, 1, 0.0f); };
    };
    auto ref = [](int, int) -> Body {
        auto src = Scene();
        auto pattern = BlobImage<ByteImage>(kScenePattern, 3);
        const cv::Mat image = MatOf(*src), templ = MatOf(*pattern);
        return [src, pattern, image, templ] {
            cv::parallel_for_(cv::Range(0, 60), [&](const cv::Range& r) {
                cv::Mat result;
                for (int k = r.start; k < r.end; ++k) cv::matchTemplate(image, templ, result, cv::TM_SQDIFF);
            });
        };
    };
    Compare("findoccludedblob (64x64, 60 rotations)", "Byte", Ours(ours), {Cv("cv::matchTemplate SQDIFF x60", ref)},
            {kSceneSide});
}

void BestWord() {
    auto ours = [](int, int) -> Body {
        constexpr int kClasses = 16, kPositions = 8;
        auto lexicon = std::make_shared<QZ_ClassLexicon::ClassLexicon>(kClasses);
        std::mt19937 gen(11);
        while (lexicon->NrWords() < 10000) {
            QZ_ClassLexicon::Word word(kPositions);
            for (auto& id : word) id = static_cast<std::int32_t>(gen() % kClasses);
            lexicon->AddWord(word);
        }
        auto table = std::make_shared<QZ_ClassLexicon::WordMatchTab>(kPositions);
        std::uniform_real_distribution<double> u(0, 1);
        for (auto& position : *table)
            for (int id = 0; id < kClasses; ++id) position.emplace_back(id, u(gen));
        return [=] {
            QZ_ClassLexicon::Word best;
            lexicon->FindBestWord(*table, best, QZ_ClassLexicon::Optimize::OptimizeForMinimum);
        };
    };
    Compare("FindBestWord (10000 words, 8 positions)", "-", Ours(ours), {}, {8});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    AllMatchesOfOneBlob();
    FindPatternsOverAField();
    FindBlobOverAField();
    FindOccluded();
    BestWord();
    return Main(argc, argv);
}
