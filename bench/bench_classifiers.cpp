// Networks and class sets beside OpenCV's multi-layer perceptron (cv::ml::ANN_MLP, whose symmetric
// sigmoid with default parameters is the same 1.7159 tanh(2/3 x)): the forward pass of a 64-32-10
// network over 10^4 samples (EvaluateSet, which also scores each output, against predict), ten
// epochs of on-line back-propagation over 10^3 samples at the same rate and momentum (TrainSet
// against train with BACKPROP; OpenCV also scales its inputs and outputs per call), a 768-32-10
// network over 10^4 samples (Produce of each sample, as bpn_produce, against predict; one epoch
// of TrainSet against one BACKPROP iteration that updates the trained weights), the
// conversion of a 512 x 512 image to network inputs against Mat::convertTo to CV_64F,
// CalcMinMaxTab over 10^4 vectors of 64 features against cv::reduce with REDUCE_MIN and
// REDUCE_MAX, and the class-set files of 1000 images of 32 x 32 (a class image set of ByteImage, a
// class feature set of RGB888Image with 16 features) written and read beside a plain block write
// and read of the same bytes in the same folder. Our side runs on the calling thread at every
// thread count, as the networks and the set files do.
//
// The commands through a workspace, request text and all: bpn_trainset of 50 epochs on 1000
// samples of a 64-32-10 network against train with BACKPROP on the same data; bpn_classifyimage
// of a 32x24 ByteImage by a 768-32-10 image classifier against predict of its pixels as one
// row (their conversion to CV_32F included); bpn_evaluatecis of a set of 1000 such images
// against predict of each row in a loop (and, as context, of all rows at once).
#include <opencv2/core.hpp>
#include <opencv2/ml.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_cv.h"
#include "classifiers/bpn/bpn.h"
#include "classifiers/bpn/image_input.h"
#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_image_set.h"
#include "commands/command_sets.h"
#include "ops/text/fonts.h"
#include "workspace/korvsys_cmd_int.h"

namespace korv_bench {
namespace {

using Vec = std::vector<double>;
// The hidden and output sizes are shared by all the networks here, the wide and the image ones
// included. The size labels passed to CompareOnce, such as "10^4 x 64-32-10", are literal text, so
// a change here must be made in them too.
constexpr int kIn = 64, kHidden = 32, kOut = 10;
// TrainSet and OpenCV take these as doubles, but TrainSetCommand sends them through
// std::to_string, which keeps six decimals: 0.01 goes out as "0.010000", and a rate below
// 0.0000005 would go out as zero.
constexpr double kRate = 0.01, kMomentum = 0.1;
constexpr int kSide = 512;
constexpr int kVectors = 10000, kFeatures = 64;

// Our side reads the double vectors and OpenCV the matrices; row i of x holds inputs[i] rounded to
// float. The struct is handed round by shared_ptr, so a body that captures it by value copies a
// pointer and not the data.
struct Samples {
    std::vector<Vec> inputs, targets;
    cv::Mat x, y;  // the same as CV_32F rows
};

// Inputs uniform in [0, 1]; targets +1 at the sample's class, -1 elsewhere.
std::shared_ptr<Samples> MakeSamples(int n, int nrIn = kIn) {
    // The seed is fixed and each side of a comparison calls this function for itself, so both get
    // the same samples without sharing an object.
    auto s = std::make_shared<Samples>();
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0, 1);
    s->x.create(n, nrIn, CV_32F);
    s->y.create(n, kOut, CV_32F);
    for (int i = 0; i < n; ++i) {
        Vec in(static_cast<std::size_t>(nrIn)), t(kOut, -1);
        // One draw fills both forms: the inner assignment stores the double in the vector and the
        // cast stores its rounded value in the matrix. A second call of u(gen) here would give the
        // two sides different data.
        for (int k = 0; k < nrIn; ++k) s->x.at<float>(i, k) = static_cast<float>(in[static_cast<std::size_t>(k)] = u(gen));
        // Classes take turns: sample 23 gets +1 at output 3 and -1 at the other nine. Any 100 rows
        // in sequence therefore hold ten samples of each class, which the short training on the
        // first 100 rows relies on to see all classes.
        t[i % kOut] = 1;
        for (int k = 0; k < kOut; ++k) s->y.at<float>(i, k) = static_cast<float>(t[k]);
        // Both vectors are moved from here, so the matrix rows must be filled before this point.
        s->inputs.push_back(std::move(in));
        s->targets.push_back(std::move(t));
    }
    return s;
}

// The range table has one {0, 1} entry per input, the interval MakeSamples draws from, and the
// closing -1 and 1 are the two values its targets take. A change to the sample ranges has to be
// repeated here.
std::shared_ptr<QZ_BPN::BPN> MakeNet(int nrIn = kIn) {
    return std::make_shared<QZ_BPN::BPN>(QZ_BPN::Hyperbolic, std::vector<std::int32_t>{nrIn, kHidden, kOut}, QZ_BPN::Bias,
                                         QZ_BPN::MinMaxInputTab(static_cast<std::size_t>(nrIn), QZ_BPN::MinMaxInput{0, 1}),
                                         -1, 1);
}

// The criteria carry just the COUNT flag, so the epsilon of 0 is not used and epochs bounds the
// iterations. BACKPROP takes the rate and the momentum as its two parameters, in that order.
cv::Ptr<cv::ml::ANN_MLP> MakeMlp(int epochs, int nrIn = kIn) {
    auto mlp = cv::ml::ANN_MLP::create();
    // The cv::Mat wraps the temporary vector without copying it, and the vector lives until the
    // end of this statement. Keeping that Mat in a variable for later use would leave it pointing
    // at freed memory.
    mlp->setLayerSizes(cv::Mat(std::vector<int>{nrIn, kHidden, kOut}));
    mlp->setActivationFunction(cv::ml::ANN_MLP::SIGMOID_SYM);
    mlp->setTrainMethod(cv::ml::ANN_MLP::BACKPROP, kRate, kMomentum);
    mlp->setTermCriteria(cv::TermCriteria(cv::TermCriteria::COUNT, epochs, 0));
    return mlp;
}

// One row per thread count, named "operation|size|type|threads|side" as Compare names them.
void CompareOnce(const std::string& operation, const std::string& size, const std::string& type, const Side& ours,
                 const std::vector<Side>& refs) {
    // Our side goes first, so for each thread count its row is registered directly before those of
    // its references.
    std::vector<Side> all{ours};
    all.insert(all.end(), refs.begin(), refs.end());
    for (const int n : OneAndAllCores())
        for (const Side& s : all) {
            const std::string name = operation + "|" + size + "|" + type + "|" + std::to_string(n) + "|" + s.name;
            // Registering runs nothing yet: the lambda is called later, when the loop variables
            // are gone, so it holds its own copies of the side and the thread count. Real time
            // decides the iteration count, while the CPU time covers all threads of the process
            // and so includes OpenCV's workers.
            benchmark::RegisterBenchmark(name.c_str(),
                                         [s, n](benchmark::State& state) {
                                             // A side may have no thread setter, as the plain file
                                             // sides of SetFile do. The count is set before the
                                             // setup, so that the setup already runs under it.
                                             if (s.setThreads) s.setThreads(n);
                                             // The setup is outside the timed loop, but the
                                             // library may call this function several times while
                                             // it looks for an iteration count. A setup must
                                             // therefore bear being run again. The side argument
                                             // is 0 because the sizes here are fixed by constants.
                                             const Body body = s.setup(0, n);
                                             SettleThreads();
                                             // One untimed call lets the body allocate its result
                                             // vectors and matrices, so the first timed iteration
                                             // does not pay for that.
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
        // Capturing by value copies the shared pointers, which keeps samples, network and outputs
        // alive after the setup returns. The pointees stay writable, so the lambda need not be
        // mutable.
        return [=] {
            double mean = 0;
            benchmark::DoNotOptimize(net->EvaluateSet(samples->inputs, samples->targets, *outputs, mean));
        };
    };
    auto predict = [](int, int) -> Body {
        auto samples = MakeSamples(10000);
        auto mlp = MakeMlp(1);
        // predict raises an error on a network that was never trained. A single iteration on 100
        // rows is enough, as the cost of a forward pass depends on the layer sizes and not on how
        // good the weights are.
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
        // Without the UPDATE_WEIGHTS flag, train draws new starting weights at each call, so each
        // timed call is a full training from the start.
        return [=] { mlp->train(data); };
    };
    CompareOnce("Network training, 10 epochs", "10^3 x 64-32-10", "double", Ours(ours),
                {Cv("ANN_MLP::train BACKPROP", train)});
}

constexpr int kWideIn = 768, kWideSamples = 10000;

void WideForwardPass() {
    auto ours = [](int, int) -> Body {
        auto samples = MakeSamples(kWideSamples, kWideIn);
        auto net = MakeNet(kWideIn);
        auto outputs = std::make_shared<Vec>();
        return [=] {
            // Produce takes one sample per call and gets the same output vector each time, whereas
            // predict below receives all 10^4 rows in one call.
            for (const Vec& in : samples->inputs) net->Produce(in, *outputs);
            benchmark::DoNotOptimize(outputs->data());
        };
    };
    auto predict = [](int, int) -> Body {
        auto samples = MakeSamples(kWideSamples, kWideIn);
        auto mlp = MakeMlp(1, kWideIn);
        mlp->train(cv::ml::TrainData::create(samples->x.rowRange(0, 100), cv::ml::ROW_SAMPLE, samples->y.rowRange(0, 100)));
        auto out = std::make_shared<cv::Mat>();
        return [=] { mlp->predict(samples->x, *out); };
    };
    CompareOnce("Network forward pass", "10^4 x 768-32-10", "double", Ours(ours), {Cv("ANN_MLP::predict", predict)});
}

void WideEpoch() {
    auto ours = [](int, int) -> Body {
        auto samples = MakeSamples(kWideSamples, kWideIn);
        auto net = MakeNet(kWideIn);
        return [=] {
            double mean = 0;
            benchmark::DoNotOptimize(net->TrainSet(1, kRate, kMomentum, samples->inputs, samples->targets, mean));
        };
    };
    auto train = [](int, int) -> Body {
        auto samples = MakeSamples(kWideSamples, kWideIn);
        auto mlp = MakeMlp(1, kWideIn);
        auto data = cv::ml::TrainData::create(samples->x, cv::ml::ROW_SAMPLE, samples->y);
        // This untimed training creates the weights that the timed calls continue from. With
        // UPDATE_WEIGHTS the body leaves out the drawing of new weights, which would otherwise be
        // timed along with the one iteration.
        mlp->train(data);
        return [=] { mlp->train(data, cv::ml::ANN_MLP::UPDATE_WEIGHTS); };
    };
    CompareOnce("Network training, 1 epoch", "10^4 x 768-32-10", "double", Ours(ours),
                {Cv("ANN_MLP::train BACKPROP, 1 iteration", train)});
}

template <class Img>
void Conversion() {
    // A pixel of one byte counts as one input and a larger one as three: 512 x 512 gives 262144
    // inputs for ByteImage and 786432 for RGB888Image. Another pixel type needs its own case here,
    // since a two-byte grey pixel would be taken for three channels.
    constexpr int kPerPixel = sizeof(typename Img::PixelType) == 1 ? 1 : 3;
    auto ours = [](int, int) -> Body {
        auto img = Pattern<Img>(kSide, kSide);
        auto inputs = std::make_shared<Vec>();
        return [=] { QZ_BPN::ImageToInput(*img, *inputs, kSide * kSide * kPerPixel); };
    };
    auto convert = [](int, int) -> Body {
        // A constant image will do, because the time of convertTo does not depend on the pixel
        // values. The destination is allocated by the first, untimed call and reused while size
        // and type stay the same.
        auto src = std::make_shared<cv::Mat>(kSide, kSide, CV_8UC(kPerPixel), cv::Scalar::all(7));
        auto dst = std::make_shared<cv::Mat>();
        return [=] { src->convertTo(*dst, CV_64F); };
    };
    CompareOnce("Image to network inputs", "512x512", TypeName<Img>(), Ours(ours), {Cv("Mat::convertTo CV_64F", convert)});
}

void FeatureRanges() {
    auto ours = [](int, int) -> Body {
        // Features and class are added before the images, and an image before its values are set.
        // The 1 x 1 image keeps the set small, as just the feature values matter to this
        // comparison.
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
            // The loop counter serves as the image's index, which holds as long as all images go
            // into this one class in order. FeatureSetOfAThousand spreads its images over ten
            // classes and so uses the index AddImage returns.
            set->SetFeaturesImage("c", i, values);
        }
        return [=] { set->CalcMinMaxTab(); };
    };
    auto reduce = [](int, int) -> Body {
        auto m = std::make_shared<cv::Mat>(kVectors, kFeatures, CV_64F);
        // The values are not those of our side, just uniform over the same range.
        cv::randu(*m, -100, 100);
        auto mins = std::make_shared<cv::Mat>(), maxs = std::make_shared<cv::Mat>();
        return [=] {
            // Dimension 0 collapses the rows, so each result is 1 x 64. OpenCV needs two passes
            // over the matrix, one for each bound.
            cv::reduce(*m, *mins, 0, cv::REDUCE_MIN);
            cv::reduce(*m, *maxs, 0, cv::REDUCE_MAX);
        };
    };
    CompareOnce("CalcMinMaxTab", "10^4 x 64", "double", Ours(ours), {Cv("cv::reduce MIN and MAX", reduce)});
}

constexpr int kSetImages = 1000, kSetSide = 32, kSetFeatures = 16;

// A file of the temporary folder, removed when the program ends.
std::string BenchFile(const std::string& name) {
    struct Files {
        std::vector<std::string> names;
        // Runs when statics are destroyed at normal program end. A path may be listed several
        // times because setups repeat; std::remove then fails on the later entries, and its result
        // is ignored.
        ~Files() {
            for (const std::string& n : names) std::remove(n.c_str());
        }
    };
    static Files files;
    // The process id keeps two runs at the same time from writing to each other's files.
    std::string path = (std::filesystem::temp_directory_path() / ("korv_bench_" + std::to_string(::getpid()) + "_" + name)).string();
    files.names.push_back(path);
    return path;
}

template <class Img>
Img RandomBytesImage(std::mt19937& gen) {
    Img image(kSetSide, kSetSide);
    auto* bytes = static_cast<unsigned char*>(image.GetBuf());
    // The generator yields 32 bits per call and the cast keeps the lowest eight. It is passed by
    // reference, so successive images differ while a fixed seed still repeats the whole series.
    for (std::int64_t i = 0; i < image.GetBufSize(); ++i) bytes[i] = static_cast<unsigned char>(gen());
    return image;
}

std::shared_ptr<QZ_BPN::ClassImageSet<ByteImage>> ImageSetOfAThousand() {
    auto set = std::make_shared<QZ_BPN::ClassImageSet<ByteImage>>("bench", kSetSide, kSetSide);
    std::mt19937 gen(1);
    for (int c = 0; c < 10; ++c) set->AddClass("class" + std::to_string(c));
    // Images go round the ten classes, 100 to each, and classes must exist before images name
    // them.
    for (int i = 0; i < kSetImages; ++i) set->AddImage("class" + std::to_string(i % 10), RandomBytesImage<ByteImage>(gen));
    return set;
}

std::shared_ptr<QZ_BPN::ClassFeatureSet<RGB888Image>> FeatureSetOfAThousand() {
    auto set = std::make_shared<QZ_BPN::ClassFeatureSet<RGB888Image>>("bench");
    std::mt19937 gen(2);
    std::uniform_real_distribution<double> u(-1000, 1000);
    for (int f = 0; f < kSetFeatures; ++f) set->AddFeature("f" + std::to_string(f));
    for (int c = 0; c < 10; ++c) set->AddClass("class" + std::to_string(c));
    for (int i = 0; i < kSetImages; ++i) {
        const std::string name = "class" + std::to_string(i % 10);
        const int index = set->AddImage(name, RandomBytesImage<RGB888Image>(gen));
        Vec values(kSetFeatures);
        for (double& v : values) v = u(gen);
        set->SetFeaturesImage(name, index, values);
    }
    return set;
}

std::string FileBytes(const std::string& fileName) {
    // Binary mode matters: text mode may translate line ends on some platforms, and the plain
    // write would then not carry the same bytes as the set's file.
    std::ifstream file(fileName, std::ios::binary);
    std::ostringstream os;
    os << file.rdbuf();
    return os.str();
}

// The set's file written and read, each beside one block write or read of the same bytes.
template <class MakeSet, class MakeEmpty>
void SetFile(const std::string& what, const std::string& type, MakeSet make, MakeEmpty empty) {
    // Each of the four sides has its own file suffix, so no side reads or overwrites a file that
    // belongs to another. The factories are captured by value because the setups run after SetFile
    // has returned.
    auto write = [=](int, int) -> Body {
        auto set = make();
        const std::string file = BenchFile(type + "_w.set");
        return [=] { set->WriteToFile(file); };
    };
    auto plainWrite = [=](int, int) -> Body {
        const std::string file = BenchFile(type + "_pw.set");
        // The set writes the file once so that its exact bytes can be read back; the body then
        // overwrites that same file with them. The stream's destructor flushes and closes within
        // the timed body.
        make()->WriteToFile(file);
        auto bytes = std::make_shared<std::string>(FileBytes(file));
        return [=] {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        };
    };
    auto read = [=](int, int) -> Body {
        const std::string file = BenchFile(type + "_r.set");
        make()->WriteToFile(file);
        // A new empty set is made per call, so nothing piles up from earlier reads; its
        // construction and destruction are part of the measured time.
        return [=] { empty()->ReadFromFile(file); };
    };
    auto plainRead = [=](int, int) -> Body {
        const std::string file = BenchFile(type + "_pr.set");
        make()->WriteToFile(file);
        // The buffer is sized once in the setup, which leaves opening, reading and closing as the
        // timed work of the plain side.
        auto buffer = std::make_shared<std::vector<char>>(std::filesystem::file_size(file));
        return [=] {
            std::ifstream in(file, std::ios::binary);
            in.read(buffer->data(), static_cast<std::streamsize>(buffer->size()));
        };
    };
    CompareOnce(what + " file write", "1000 x 32x32", type, Ours(write), {{"ofstream::write of its bytes", nullptr, plainWrite}});
    CompareOnce(what + " file read", "1000 x 32x32", type, Ours(read), {{"ifstream::read of its bytes", nullptr, plainRead}});
}

void SetFiles() {
    SetFile("Class image set", "ByteImage", ImageSetOfAThousand,
            [] { return std::make_unique<QZ_BPN::ClassImageSet<ByteImage>>("", 1, 1); });
    SetFile("Class feature set", "RGB888Image", FeatureSetOfAThousand,
            [] { return std::make_unique<QZ_BPN::ClassFeatureSet<RGB888Image>>(""); });
}


// One workspace with the built-in commands for the whole program; a failing request stops it.
QZ_Korvcore_V3::KorvsysCmdInt& CommandWorkspace() {
    // Declared before the workspace, so it is constructed first and destroyed last and is there
    // for the workspace's whole life.
    static const QZ_Korvcore_V3::DefaultCallBackCmd callBack([] { return true; });
    static std::unique_ptr<QZ_Korvcore_V3::KorvsysCmdInt> ws = [] {
        // With no buffer, cout drops whatever is printed while the workspace is built, which keeps
        // it out of the benchmark report. Restoring the buffer also clears the error state that
        // the null buffer caused.
        std::streambuf* old = std::cout.rdbuf(nullptr);
        auto made = std::make_unique<QZ_Korvcore_V3::KorvsysCmdInt>(
            callBack, 0, QZ_Korvcore_V3::EchoMode::EchoOff, false, QZ_Korvcore_V3::BuiltInCommandSets(),
            QZ_Korvcore_V3::InstallFonts);
        std::cout.rdbuf(old);
        return made;
    }();
    return *ws;
}

void Request(const std::string& request) {
    const std::string answer = CommandWorkspace().ExecRequest(request);
    // An answer that begins with "[" counts as a failure. The message quotes at most 80 characters
    // of the request, because a training request carries 74000 numbers.
    if (answer.starts_with("[")) throw std::runtime_error(request.substr(0, 80) + ": " + answer);
}

// The values of each vector behind the vectors' count, as a request carries them.
std::string VectorsText(const std::vector<Vec>& vectors) {
    std::ostringstream os;
    // Seventeen significant digits bring a double back exactly from text. The vectors' length is
    // not written: {1, 2} and {3, 4} become "2 1 2 3 4", so the reader must know the width from
    // the network.
    os.precision(17);
    os << vectors.size();
    for (const Vec& v : vectors)
        for (double x : v) os << ' ' << x;
    return os.str();
}

void TrainSetCommand() {
    auto ours = [](int, int) -> Body {
        auto samples = MakeSamples(1000);
        std::ostringstream ranges;
        ranges << kIn;
        for (int i = 0; i < kIn; ++i) ranges << " (0,1)";
        // The range list starts with its count, 64, followed by one "(0,1)" per input, the same
        // ranges as in MakeNet. A repeated setup sends this request again under the same name, and
        // Request would throw if the command refused it.
        Request("bpn_create bc_train Hyperbolic Bias " + ranges.str() + " -1 1 " + std::to_string(kIn) + " " +
                std::to_string(kHidden) + " " + std::to_string(kOut));
        // The text is built once in the setup, so writing the numbers out is not timed but
        // handling the request is. The shared pointer spares a copy of this long string whenever
        // the body is copied.
        auto request = std::make_shared<std::string>("bpn_trainset bc_train 50 " + std::to_string(kRate) + " " +
                                                     std::to_string(kMomentum) + " " + VectorsText(samples->inputs) +
                                                     " " + VectorsText(samples->targets));
        return [request] { Request(*request); };
    };
    auto train = [](int, int) -> Body {
        auto samples = MakeSamples(1000);
        auto mlp = MakeMlp(50);
        auto data = cv::ml::TrainData::create(samples->x, cv::ml::ROW_SAMPLE, samples->y);
        return [=] { mlp->train(data); };
    };
    CompareOnce("bpn_trainset, 50 epochs", "10^3 x 64-32-10", "double", Ours(ours),
                {Cv("ANN_MLP::train BACKPROP, 50 iterations", train)});
}

constexpr int kImageHeight = 24, kImageWidth = 32, kImageInputs = kImageHeight * kImageWidth;

// The 768-32-10 image classifier "bc_image" and a set "bc_set" of 1000 images of 32x24, with
// the same images as CV_32F rows.
cv::Mat ImageClassifierAndSet() {
    // The static runs the requests once per program, though several setups call this function;
    // running them again would add the same 1000 images a second time. Returned matrices share one
    // pixel block, so callers must not write to them.
    static const cv::Mat rows = [] {
        Request("bpn_createimageclassifier bc_image ByteImage " + std::to_string(kImageInputs) + " " +
                std::to_string(kHidden) + " 0 " + std::to_string(kOut) + " Bias 0 255");
        Request("cis_create bc_set ByteImage bench " + std::to_string(kImageHeight) + " " + std::to_string(kImageWidth));
        for (int c = 0; c < kOut; ++c) Request("cis_addclass bc_set c" + std::to_string(c));
        std::mt19937 gen(5);
        cv::Mat all(kSetImages, kImageInputs, CV_32F);
        for (int i = 0; i < kSetImages; ++i) {
            auto image = std::make_unique<ByteImage>(kImageHeight, kImageWidth);
            auto* bytes = static_cast<unsigned char*>(image->GetBuf());
            // The assignment goes from right to left: the byte is stored first and the matrix then
            // gets that byte as a float, so both sides see the same value. Index k runs on across
            // the rows, so pixel 32 is the first of the second row.
            for (int k = 0; k < kImageInputs; ++k) all.at<float>(i, k) = bytes[k] = static_cast<unsigned char>(gen());
            // Ownership of the image passes to the workspace here, so bytes must not be used
            // afterwards. One name serves all images, which is why the image has to be added to
            // the set before the next round.
            CommandWorkspace().InsertImage("bc_img", std::move(image), DisplayLUT::Default, "", true);
            Request("cis_addimage bc_set bc_img c" + std::to_string(i % kOut));
        }
        return all;
    }();
    return rows;
}

cv::Ptr<cv::ml::ANN_MLP> ImageMlp(const cv::Mat& rows) {
    auto mlp = cv::ml::ANN_MLP::create();
    mlp->setLayerSizes(cv::Mat(std::vector<int>{kImageInputs, kHidden, kOut}));
    mlp->setActivationFunction(cv::ml::ANN_MLP::SIGMOID_SYM);
    mlp->setTrainMethod(cv::ml::ANN_MLP::BACKPROP, kRate, kMomentum);
    mlp->setTermCriteria(cv::TermCriteria(cv::TermCriteria::COUNT, 1, 0));
    cv::Mat targets(rows.rows, kOut, CV_32F, cv::Scalar(-1));
    // The target class follows the same i % kOut rule by which the images were added to "bc_set",
    // so row 13 belongs to class 3 in both.
    for (int i = 0; i < rows.rows; ++i) targets.at<float>(i, i % kOut) = 1;
    mlp->train(cv::ml::TrainData::create(rows, cv::ml::ROW_SAMPLE, targets));
    return mlp;
}

void ClassifyImageCommand() {
    auto ours = [](int, int) -> Body {
        ImageClassifierAndSet();
        // Needs the set made in the line before. It puts an image of class c3 into the workspace
        // under its own name, so that the timed request has no set lookup in it.
        Request("cis_getimage bc_set bc_one c3 0");
        return [] { Request("bpn_classifyimage bc_image bc_one"); };
    };
    auto predict = [](int, int) -> Body {
        auto mlp = ImageMlp(ImageClassifierAndSet());
        auto image = std::make_shared<ByteImage>(kImageHeight, kImageWidth);
        auto row = std::make_shared<cv::Mat>();
        auto out = std::make_shared<cv::Mat>();
        return [=] {
            // One channel and one row turn the 24 x 32 view into 1 x 768 without a copy, which
            // OpenCV allows just for continuous data. The conversion is in the body because our
            // command also starts from bytes.
            MatOf(*image).reshape(1, 1).convertTo(*row, CV_32F);
            mlp->predict(*row, *out);
        };
    };
    CompareOnce("bpn_classifyimage", "32x24, 768-32-10", "Byte", Ours(ours),
                {Cv("ANN_MLP::predict of its row", predict)});
}

void EvaluateCISCommand() {
    auto ours = [](int, int) -> Body {
        ImageClassifierAndSet();
        return [] { Request("bpn_evaluatecis bc_image bc_set 0.5 NoDetails"); };
    };
    auto loop = [](int, int) -> Body {
        const cv::Mat rows = ImageClassifierAndSet();
        auto mlp = ImageMlp(rows);
        auto out = std::make_shared<cv::Mat>();
        return [=] {
            // row(i) makes a header on the existing data and copies no pixels, so the loop's extra
            // cost over the batch below is that of 1000 separate predict calls.
            for (int i = 0; i < rows.rows; ++i) mlp->predict(rows.row(i), *out);
        };
    };
    auto batch = [](int, int) -> Body {
        const cv::Mat rows = ImageClassifierAndSet();
        auto mlp = ImageMlp(rows);
        auto out = std::make_shared<cv::Mat>();
        return [=] { mlp->predict(rows, *out); };
    };
    CompareOnce("bpn_evaluatecis", "10^3 x 32x24, 768-32-10", "Byte", Ours(ours),
                {Cv("ANN_MLP::predict of each row", loop), Cv("ANN_MLP::predict of all rows (context)", batch)});
}
}  // namespace
}  // namespace korv_bench

// The calls before Main only register benchmarks, so it must come last. Data, files and the
// workspace are made when a benchmark's setup runs, and one that is not run costs nothing but its
// registration.
int main(int argc, char** argv) {
    using namespace korv_bench;
    ForwardPass();
    Training();
    WideForwardPass();
    WideEpoch();
    Conversion<ByteImage>();
    Conversion<RGB888Image>();
    FeatureRanges();
    SetFiles();
    TrainSetCommand();
    ClassifyImageCommand();
    EvaluateCISCommand();
    return Main(argc, argv);
}
