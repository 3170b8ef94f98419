// Networks and class sets beside OpenCV's multi-layer perceptron (cv::ml::ANN_MLP, whose symmetric
// sigmoid with default parameters is the same 1.7159 tanh(2/3 x)): the forward pass of a 64-32-10
// network over 10^4 samples (EvaluateSet, which also scores each output, against predict), ten
// epochs of on-line back-propagation over 10^3 samples at the same rate and momentum (TrainSet
// against train with BACKPROP; OpenCV also scales its inputs and outputs per call), the
// conversion of a 512 x 512 image to network inputs against Mat::convertTo to CV_64F, and
// CalcMinMaxTab over 10^4 vectors of 64 features against cv::reduce with REDUCE_MIN and
// REDUCE_MAX. Our side runs on the calling thread at every thread count, as the networks do.
#include <opencv2/core.hpp>
#include <opencv2/ml.hpp>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_cv.h"
#include "classifiers/bpn/bpn.h"
#include "classifiers/bpn/image_input.h"
#include "classifiers/sets/class_feature_set.h"

namespace korv_bench {
namespace {

using Vec = std::vector<double>;
constexpr int kIn = 64, kHidden = 32, kOut = 10;
constexpr double kRate = 0.01, kMomentum = 0.1;
constexpr int kSide = 512;
constexpr int kVectors = 10000, kFeatures = 64;

struct Samples {
    std::vector<Vec> inputs, targets;
    cv::Mat x, y;  // the same as CV_32F rows
};

// Inputs uniform in [0, 1]; targets +1 at the sample's class, -1 elsewhere.
std::shared_ptr<Samples> MakeSamples(int n) {
    auto s = std::make_shared<Samples>();
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0, 1);
    s->x.create(n, kIn, CV_32F);
    s->y.create(n, kOut, CV_32F);
    for (int i = 0; i < n; ++i) {
        Vec in(kIn), t(kOut, -1);
        for (int k = 0; k < kIn; ++k) s->x.at<float>(i, k) = static_cast<float>(in[k] = u(gen));
        t[i % kOut] = 1;
        for (int k = 0; k < kOut; ++k) s->y.at<float>(i, k) = static_cast<float>(t[k]);
        s->inputs.push_back(std::move(in));
        s->targets.push_back(std::move(t));
    }
    return s;
}

std::shared_ptr<QZ_BPN::BPN> MakeNet() {
    return std::make_shared<QZ_BPN::BPN>(QZ_BPN::Hyperbolic, std::vector<std::int32_t>{kIn, kHidden, kOut}, QZ_BPN::Bias,
                                         QZ_BPN::MinMaxInputTab(kIn, QZ_BPN::MinMaxInput{0, 1}), -1, 1);
}

cv::Ptr<cv::ml::ANN_MLP> MakeMlp(int epochs) {
    auto mlp = cv::ml::ANN_MLP::create();
    mlp->setLayerSizes(cv::Mat(std::vector<int>{kIn, kHidden, kOut}));
    mlp->setActivationFunction(cv::ml::ANN_MLP::SIGMOID_SYM);
    mlp->setTrainMethod(cv::ml::ANN_MLP::BACKPROP, kRate, kMomentum);
    mlp->setTermCriteria(cv::TermCriteria(cv::TermCriteria::COUNT, epochs, 0));
    return mlp;
}

// One row per thread count, named "operation|size|type|threads|side" as Compare names them.
void CompareOnce(const std::string& operation, const std::string& size, const std::string& type, const Side& ours,
                 const std::vector<Side>& refs) {
    std::vector<Side> all{ours};
    all.insert(all.end(), refs.begin(), refs.end());
    for (const int n : OneAndAllCores())
        for (const Side& s : all) {
            const std::string name = operation + "|" + size + "|" + type + "|" + std::to_string(n) + "|" + s.name;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [s, n](benchmark::State& state) {
                                             if (s.setThreads) s.setThreads(n);
                                             const Body body = s.setup(0, n);
                                             SettleThreads();
                                             body();
                                             for (auto _ : state) {
                                                 body();
                                                 benchmark::ClobberMemory();
                                             }
                                         })
                ->UseRealTime()
                ->MeasureProcessCPUTime()
                ->Unit(benchmark::kMicrosecond);
        }
}

void ForwardPass() {
    auto ours = [](int, int) -> Body {
        auto samples = MakeSamples(10000);
        auto net = MakeNet();
        auto outputs = std::make_shared<std::vector<Vec>>();
        return [=] {
            double mean = 0;
            benchmark::DoNotOptimize(net->EvaluateSet(samples->inputs, samples->targets, *outputs, mean));
        };
    };
    auto predict = [](int, int) -> Body {
        auto samples = MakeSamples(10000);
        auto mlp = MakeMlp(1);
        mlp->train(cv::ml::TrainData::create(samples->x.rowRange(0, 100), cv::ml::ROW_SAMPLE, samples->y.rowRange(0, 100)));
        auto out = std::make_shared<cv::Mat>();
        return [=] { mlp->predict(samples->x, *out); };
    };
    CompareOnce("Network forward pass", "10^4 x 64-32-10", "double", Ours(ours),
                {Cv("ANN_MLP::predict", predict)});
}

void Training() {
    auto ours = [](int, int) -> Body {
        auto samples = MakeSamples(1000);
        auto net = MakeNet();
        return [=] {
            double mean = 0;
            benchmark::DoNotOptimize(net->TrainSet(10, kRate, kMomentum, samples->inputs, samples->targets, mean));
        };
    };
    auto train = [](int, int) -> Body {
        auto samples = MakeSamples(1000);
        auto mlp = MakeMlp(10);
        auto data = cv::ml::TrainData::create(samples->x, cv::ml::ROW_SAMPLE, samples->y);
        return [=] { mlp->train(data); };
    };
    CompareOnce("Network training, 10 epochs", "10^3 x 64-32-10", "double", Ours(ours),
                {Cv("ANN_MLP::train BACKPROP", train)});
}

template <class Img>
void Conversion() {
    constexpr int kPerPixel = sizeof(typename Img::PixelType) == 1 ? 1 : 3;
    auto ours = [](int, int) -> Body {
        auto img = Pattern<Img>(kSide, kSide);
        auto inputs = std::make_shared<Vec>();
        return [=] { QZ_BPN::ImageToInput(*img, *inputs, kSide * kSide * kPerPixel); };
    };
    auto convert = [](int, int) -> Body {
        auto src = std::make_shared<cv::Mat>(kSide, kSide, CV_8UC(kPerPixel), cv::Scalar::all(7));
        auto dst = std::make_shared<cv::Mat>();
        return [=] { src->convertTo(*dst, CV_64F); };
    };
    CompareOnce("Image to network inputs", "512x512", TypeName<Img>(), Ours(ours), {Cv("Mat::convertTo CV_64F", convert)});
}

void FeatureRanges() {
    auto ours = [](int, int) -> Body {
        auto set = std::make_shared<QZ_BPN::ClassFeatureSet<ByteImage>>("");
        for (int f = 0; f < kFeatures; ++f) set->AddFeature("f" + std::to_string(f));
        set->AddClass("c");
        std::mt19937 gen(3);
        std::uniform_real_distribution<double> u(-100, 100);
        const ByteImage image(1, 1);
        for (int i = 0; i < kVectors; ++i) {
            set->AddImage("c", image);
            Vec values(kFeatures);
            for (double& v : values) v = u(gen);
            set->SetFeaturesImage("c", i, values);
        }
        return [=] { set->CalcMinMaxTab(); };
    };
    auto reduce = [](int, int) -> Body {
        auto m = std::make_shared<cv::Mat>(kVectors, kFeatures, CV_64F);
        cv::randu(*m, -100, 100);
        auto mins = std::make_shared<cv::Mat>(), maxs = std::make_shared<cv::Mat>();
        return [=] {
            cv::reduce(*m, *mins, 0, cv::REDUCE_MIN);
            cv::reduce(*m, *maxs, 0, cv::REDUCE_MAX);
        };
    };
    CompareOnce("CalcMinMaxTab", "10^4 x 64", "double", Ours(ours), {Cv("cv::reduce MIN and MAX", reduce)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForwardPass();
    Training();
    Conversion<ByteImage>();
    Conversion<RGB888Image>();
    FeatureRanges();
    return Main(argc, argv);
}
