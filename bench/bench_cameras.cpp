// Cameras beside OpenCV: a snapshot of a file-list camera (one image file read into a new
// image) against cv::imread of the same pixels stored as binary PGM or PPM, and against a plain
// fread of our file; and the soft trigger's steps (snapshot, conversion to FloatImage, count on
// one row) against cv::imread, cv::Mat::convertTo, cv::inRange and cv::countNonZero on the same
// row. Every file lives in a folder of its own under /tmp, read from the page cache.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_cv.h"
#include "cameras/file_cam.h"
#include "cameras/recording/soft_trigger.h"

namespace korv_bench {
namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("korv_bench_cameras_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

// The files of one image: ours (.qz), its list file, and the same pixels as PGM or PPM.
struct Files {
    std::string qz, list, netpbm;
};

template <class Img>
Files WriteFiles(int side) {
    const std::string stem = (Folder() / (TypeName<Img>() + std::to_string(side))).string();
    Files files{stem + ".qz", stem + ".txt", stem + (std::is_same_v<Img, ByteImage> ? ".pgm" : ".ppm")};
    if (std::filesystem::exists(files.netpbm)) return files;
    auto image = Pattern<Img>(side, side);
    image->WriteToFile(files.qz, IOType::BinIO);
    std::ofstream(files.list) << files.qz << "\n";
    cv::Mat mat = MatOf(*image);
    if constexpr (std::is_same_v<Img, RGB888Image>) cv::cvtColor(mat, mat, cv::COLOR_BGRA2BGR);
    cv::imwrite(files.netpbm, mat, {cv::IMWRITE_PXM_BINARY, 1});
    return files;
}

// A buffer on a page boundary, as image buffers are: the kernel copies into an unaligned one
// at a third of the speed.
struct PageBuffer {
    explicit PageBuffer(std::size_t size) : size(size), bytes(static_cast<char*>(std::aligned_alloc(4096, (size + 4095) / 4096 * 4096))) {}
    ~PageBuffer() { std::free(bytes); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    std::size_t size;
    char* bytes;
};

// The whole file into a buffer kept from run to run.
void ReadWhole(const std::string& name, PageBuffer& buffer) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    const std::size_t n = std::fread(buffer.bytes, 1, buffer.size, f);
    std::fclose(f);
    benchmark::DoNotOptimize(n);
}

template <class Img>
void Snapshot() {
    auto ours = [](int side, int) -> Body {
        const Files files = WriteFiles<Img>(side);
        auto camera = std::make_shared<FileCam<Img>>(files.list);
        return [camera] { std::unique_ptr<Image>(camera->SnapShot(0)); };
    };
    auto imread = [](int side, int) -> Body {
        const Files files = WriteFiles<Img>(side);
        return [files] { benchmark::DoNotOptimize(cv::imread(files.netpbm, cv::IMREAD_UNCHANGED).data); };
    };
    auto readFile = [](int side, int) -> Body {
        const Files files = WriteFiles<Img>(side);
        auto buffer = std::make_shared<PageBuffer>(std::filesystem::file_size(files.qz));
        return [files, buffer] { ReadWhole(files.qz, *buffer); };
    };
    Compare("FileCam::SnapShot", TypeName<Img>(), Ours(ours),
            {Cv("cv::imread of PGM or PPM", imread), Side{"fread of the file", nullptr, readFile}});
}

// Two steps: with maxShots 0 the trigger takes exactly two snapshots, whatever they show.
void SoftTriggerSteps() {
    auto ours = [](int side, int) -> Body {
        const Files files = WriteFiles<ByteImage>(side);
        auto camera = std::make_shared<FileCam<ByteImage>>(files.list);
        auto image = std::make_shared<FloatImage>();
        const std::int32_t row = side / 2;
        return [=] {
            benchmark::DoNotOptimize(
                SnapOnSoftTrigger<FloatImage>(*camera, {0, row}, {side - 1, row}, 50.0f, 150.0f, 1, *image, 0));
        };
    };
    auto ref = [](int side, int) -> Body {
        const Files files = WriteFiles<ByteImage>(side);
        auto floats = std::make_shared<cv::Mat>();
        auto mask = std::make_shared<cv::Mat>();
        const int row = side / 2;
        return [=] {
            int counted = 0;
            for (int step = 0; step < 2; ++step) {
                cv::imread(files.netpbm, cv::IMREAD_UNCHANGED).convertTo(*floats, CV_32F);
                cv::inRange(floats->row(row), cv::Scalar(50.0), cv::Scalar(150.0), *mask);
                counted += cv::countNonZero(*mask);
            }
            benchmark::DoNotOptimize(counted);
        };
    };
    Compare("SnapOnSoftTrigger 2 steps to Float", "Byte", Ours(ours),
            {Cv("cv::imread+convertTo+inRange+countNonZero", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    Snapshot<ByteImage>();
    Snapshot<RGB888Image>();
    SoftTriggerSteps();
    const int status = Main(argc, argv);
    std::filesystem::remove_all(Folder());
    return status;
}
