// Requests a careless or hostile client may send, each against a fresh korvhost: the answer, the
// wall-clock time it takes and how far the server grows while it runs. The growth is the peak
// resident size during the request over the resident size before it (the kernel's peak is reset
// first), and may not exceed a small multiple of the images the request names and the output it
// asks for. The bounds are generous: they hold on a loaded machine and in the sanitizer build,
// and still lie far below what these requests once took (seconds to minutes, gigabytes).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/fixture/korvhost_process.h"

namespace {

using namespace korv_e2e;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
// What a request may grow the server by besides its images: tables, stacks, the allocator.
constexpr std::int64_t kSlackBytes = 48 * kMiB;
constexpr int kImageFactor = 3;

struct Step {
    std::string request;
    std::string answer;  // the answer begins with this
};

struct FaultRow {
    const char* name;
    std::vector<std::string> setup;  // each answers without an error
    std::string request;
    std::string answer;  // the answer begins with this
    double seconds;      // wall-clock bound
    std::int64_t bytes;  // the images the request names and the output it asks for
    std::vector<Step> after = {};
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

// A field of /proc/<pid>/status in bytes (its lines read "VmRSS:   1234 kB").
std::int64_t StatusBytes(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) != 0) continue;
        std::istringstream values(line.substr(field.size() + 1));
        std::int64_t kib = 0;
        values >> kib;
        return kib * 1024;
    }
    return -1;
}

// Sets the process's peak resident size to its present one; false where the kernel refuses.
bool ResetPeak(pid_t pid) {
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::string Repeated(const std::string& text, int count) {
    std::string all;
    all.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

std::string Script(const std::string& name, const std::vector<std::string>& lines) {
    std::string text = "setscript " + name;
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

const std::string kTooManySteps = "too many radius steps: the accumulator table would exceed 2^31 cells\n";
const std::string kNoPixels = "[Warp] height and width should be >= 1\n";
const std::int64_t kLabelImage = std::int64_t{4096} * 4096 * 4;  // the Int32Image of the blob rows
const std::vector<std::string> kSparseLabel = {"create b Int32Image 4096 4096", "setpixel b 0 0 16777216",
                                               "setconnected b EightConnected"};
// Symbol 1 234567 (check digit 0) with its last data digit drawn as 8.
const std::string kMisreadUpcE =
    "load u 0 0 0 1 0 1 0 0 1 0 0 1 1 0 1 1 1 1 0 1 0 1 0 0 0 1 1 0 1 1 1 0 0 1 0 0 0 0 1 0 1 0 0 0 1 0 0 1 0 1 0 1 "
    "0 1 0 0 0";

const FaultRow kRows[] = {
    // 1. Many local names on one script line: preparing it is linear, a written name is bounded.
    {"ScriptLineOfLongLocalName", {Script("s", {Repeated("$$x", 24000)})}, "icall s",
     "[PreProcessScript] local var $$ name longer than 255 characters 2\n", 5, 0},
    {"ScriptLineOfManyShortLocalNames", {Script("s", {"$$x = 1", "nop " + Repeated("$$x ", 96000)})}, "icall s",
     "{", 5, 0},
    // 2. Radius steps far beyond a tiny image.
    {"CircleSearchOfManyStepsOnOnePixel", {"create t ByteImage 1 1", "setpixel t 0 0 1"},
     "findbestcircle t 0 80000000 1", "[HoughCircleT] " + kTooManySteps, 2, 1},
    {"CircleSearchOfAGigaStepOnOnePixel", {"create t ByteImage 1 1", "setpixel t 0 0 1"},
     "findbestcircle t 0 1073741824 1", "[HoughCircleT] " + kTooManySteps, 2, 1},
    {"CircleSearchOfTheMostStepsOnOnePixel", {"create t ByteImage 1 1", "setpixel t 0 0 1"},
     "findbestcircle t 0 500000 1", "(0,0) 0 4{", 2, 1},
    {"FastCircleSearchOfManyStepsOnOnePixel", {"create t Int16Image 1 1"},
     "findfastbestcircle t DarkCircle 1 0 80000000 1", "[FastHoughCircleT] " + kTooManySteps, 2, 2},
    // 3. Gaussian centres at the ends of the int range.
    {"GaussianShapeCentredFarAway", {"create g ByteImage 4 4", "setallpixels g 9"},
     "gaussianshape g -2147483648 -2147483648 1000 100", "{", 2, 16, {{"getpixel g 3 3", "0{"}}},
    {"GaussianShapeRCentredFarAway", {"create g DoubleImage 4 4", "setallpixels g 9"},
     "gaussianshaper g 2147483647 2147483647 50 100", "{", 2, 128, {{"getpixel g 0 0", "0{"}}},
    // 4. A region corner at the far end of the int range.
    {"RegionCornerFarAway", {"create cube ByteImage 3 8", "mcsetnrchans cube 2"},
     "mcroi2points cube part (-2147483648,-2147483648) (1,1) 0 0", "{", 2, 48, {{"mcgetheightwidth part", "(2,3){"}}},
    // 5. and 6. A bilinear warp to a size without pixels.
    {"WarpToTheSmallestSize", {"create w ByteImage 2 2"},
     "warp w u ForwardT (0,0) (1,0) (0,1) (1,1) -2147483648 -2147483648 7 BilinearPixelInterpolation", kNoPixels, 2,
     4, {{"list", "w ByteImage (2x2)\n{"}}},
    {"WarpToNoRows", {"create w ByteImage 2 2"},
     "warp w u ForwardT (0,0) (1,0) (0,1) (1,1) 0 3 7 BilinearPixelInterpolation", kNoPixels, 2, 4,
     {{"list", "w ByteImage (2x2)\n{"}, {"info w", "w ByteImage (2x2)\n"}}},
    // 7. One label of a large value in a large image.
    {"BlobAnalysisOfOneLargeLabel", kSparseLabel, "blobanalysis b NoSort Area UseX Area", "16777216 1\n{", 20,
     kLabelImage},
    {"BlobMeasureOfOneLargeLabel", kSparseLabel, "blobmeasure b Area 1 UseX", "{", 20, kLabelImage,
     {{"getpixel b 0 0", "1{"}}},
    {"RemoveLabelsOfOneLargeLabel", kSparseLabel, "removelabels b Area 1 1 UseX", "1{", 20, kLabelImage,
     {{"getpixel b 0 0", "0{"}}},
    {"RemoveLabelsExpOfOneLargeLabel", [] {
         std::vector<std::string> setup = kSparseLabel;
         setup.push_back("$e = \"Area == 1\"");
         return setup;
     }(),
     "removelabelsexp b &$e", "1{", 20, kLabelImage},
    // 8. A long resampled line: its positions are not held.
    {"ResampledLineOfAHundredMillionPixels", {"create r ByteImage 64 64"},
     "resampleline r o (0,0) (63,63) 100000000", "{", 60, 64 * 64 + 100000000, {{"getwidth o", "100000000{"}}},
    // 9. A UPC-E symbol whose data digit was misread.
    {"UpcEMisread", {"create u ByteImage 1 57", kMisreadUpcE}, "identifybarcode u UPC_E 0 1 BothScanDirs Check",
     "CheckError 12345680{", 2, 57},
};

class FaultBounds : public ::testing::TestWithParam<FaultRow> {
protected:
    void SetUp() override {
        // The sanitizer run-time holds freed blocks back for a while; a small quarantine keeps
        // that from counting as growth.
        const char* options = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":quarantine_size_mb=16").c_str(), 1);
        port = FreeLoopbackPort();
        server = std::make_unique<KorvhostProcess>(KorvhostProcess::ServerArguments(port, WireOrder::Native));
        ASSERT_TRUE(server->WaitUntilListening()) << server->StandardOutput() << server->StandardError();
        Connect(std::chrono::seconds(60));
    }
    void TearDown() override {
        if (!server || !server->Running()) return;
        Connect(std::chrono::seconds(60));
        EXPECT_EQ(client->Request("stop"), "[StopServer] server is stopped\n{0 us}\n");
        client.reset();
        EXPECT_EQ(server->WaitForExit(), 0);
    }
    void Connect(std::chrono::milliseconds timeOut) {
        client = std::make_unique<WireClient>(WireOrder::Native, timeOut);
        client->Connect(port);
    }
    // An error answer ends the connection: the next request needs a new one.
    std::string Ask(const std::string& request) {
        const std::string answer = client->Request(request);
        if (answer.starts_with("[")) Connect(std::chrono::seconds(60));
        return answer;
    }

    std::uint16_t port = 0;
    std::unique_ptr<KorvhostProcess> server;
    std::unique_ptr<WireClient> client;
};

TEST_P(FaultBounds, AnswersWithinItsTimeAndMemory) {
    const FaultRow& row = GetParam();
    for (const std::string& request : row.setup) {
        const std::string answer = Ask(request);
        ASSERT_FALSE(answer.starts_with("[")) << request.substr(0, 80) << ": " << answer;
    }
    // The client waits well past the bound, so a slow answer is measured, not cut off.
    Connect(std::chrono::milliseconds(static_cast<std::int64_t>(4000 * row.seconds) + 60000));
    const pid_t pid = server->Pid();
    const bool peakReset = ResetPeak(pid);
    const std::int64_t before = StatusBytes(pid, peakReset ? "VmRSS" : "VmHWM");
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = Ask(row.request);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t growth = StatusBytes(pid, "VmHWM") - before;
    const std::int64_t bound = kSlackBytes + kImageFactor * row.bytes;

    EXPECT_TRUE(answer.starts_with(row.answer)) << answer;
    EXPECT_LE(seconds, row.seconds);
    EXPECT_LE(growth, bound) << growth / kMiB << " MiB";
    std::cout << row.name << ": " << seconds << " s of " << row.seconds << " s, " << growth / kMiB << " MiB of "
              << bound / kMiB << " MiB" << (peakReset ? "" : " (over the earlier peak)") << std::endl;
    ASSERT_TRUE(server->Running());
    for (const Step& step : row.after) {
        const std::string later = Ask(step.request);
        EXPECT_TRUE(later.starts_with(step.answer)) << step.request << ": " << later;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultBounds, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
