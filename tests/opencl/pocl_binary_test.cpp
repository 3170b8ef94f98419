// Program binary files of the CPU device: saved, checked line by line, loaded, built and run;
// the reader's refusals; and bounded mutations of a saved file, none of which may crash, make
// the reader allocate beyond the file or pass a binary that is not the saved one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/word_reader.h"
#include "opencl/program_binary_file.h"
#include "tests/opencl/pocl_fixture.h"

using namespace QZ_OpenCL;
using korv_test::ErrorOf;
using korv_test::PoclTest;

namespace {
const char* kSource = "__kernel void twice(__global int* v) { size_t i = get_global_id(0); v[i] = 2 * v[i] + 1; }";
const std::string kLoad = "[OpenCL_QZ::CreateProgramWithBinary] ";

std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The last two words of the line that ends (blank, LF) at `lineEnd`.
struct Span {
    std::size_t at, length;
};
std::pair<Span, Span> LastTwoWords(const std::string& text, std::size_t lineEnd) {
    const std::size_t stop2 = lineEnd - 1;
    const std::size_t start2 = text.rfind(' ', stop2 - 1) + 1;
    const std::size_t stop1 = start2 - 1;
    const std::size_t start1 = text.rfind(' ', stop1 - 1) + 1;
    return {Span{start1, stop1 - start1}, Span{start2, stop2 - start2}};
}

void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class PoclBinaryTest : public PoclTest {
protected:
    void SetUp() override {
        PoclTest::SetUp();
        if (IsSkipped()) return;
        folder = std::filesystem::temp_directory_path() / ("korv-clo-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        saved = (folder / "twice.clo").string();
        const std::int32_t program = Program(kSource, "twice");
        env->SaveBinary(program, saved);
        file = Slurp(saved);
    }
    void TearDown() override {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    // Loads, builds and runs `twice` from a binary file; the values it gives for 0 .. 63.
    std::vector<int> RunFromFile(const std::string& path) {
        const std::int32_t program = env->CreateProgramWithBinary(context, path);
        env->Build(program, "");
        env->AddKernel(program, "twice");
        std::vector<int> values(64);
        for (int i = 0; i < 64; ++i) values[i] = i;
        const std::int32_t buffer = BufferOf(values);
        env->SetArgBuf("twice", 0, buffer);
        RunWait("twice", Range({64}));
        return Contents<int>(buffer, 64);
    }

    std::filesystem::path folder;
    std::string saved, file;
};
}  // namespace

TEST_F(PoclBinaryTest, TheFileLinesAndARunFromTheLoadedProgram) {
    const std::size_t firstEnd = file.find('\n');
    const std::size_t deviceEnd = file.find('\n', firstEnd + 1);
    const Span totalSpan = LastTwoWords(file, firstEnd).second, sizeSpan = LastTwoWords(file, deviceEnd).second;
    const std::string total = file.substr(totalSpan.at, totalSpan.length);
    const std::string size = file.substr(sizeSpan.at, sizeSpan.length);
    const std::string platform = env->GetPlatformInfo(0, PlatformInfo::NAME);
    const std::string version = env->GetPlatformInfo(0, PlatformInfo::VERSION);
    const std::string name = env->GetDeviceInfo(0, 0, kDeviceInfoName);
    // Both lines end with a blank before their LF.
    EXPECT_EQ(file.substr(0, firstEnd + 1),
              "QZ_CLO " + QZ_Util::Quote(platform) + " " + QZ_Util::Quote(version) + " 1 " + total + " \n");
    EXPECT_EQ(file.substr(firstEnd + 1, deviceEnd - firstEnd), QZ_Util::Quote(name) + " " + size + " \n");
    EXPECT_EQ(size, total);
    EXPECT_GT(std::stoul(size), 0u);
    ASSERT_EQ(file.size(), deviceEnd + 1 + std::stoul(size) + 7);
    EXPECT_EQ(file.substr(file.size() - 7), "\nQZ_CLO");

    std::vector<int> expected(64);
    for (int i = 0; i < 64; ++i) expected[i] = 2 * i + 1;
    EXPECT_EQ(RunFromFile(saved), expected);
}

TEST_F(PoclBinaryTest, ReaderRefusals) {
    const auto bad = (folder / "bad.clo").string();
    const std::string firstLine = file.substr(0, file.find('\n') + 1);
    const std::string rest = file.substr(firstLine.size());
    std::string twoDevices = firstLine;
    twoDevices.replace(twoDevices.rfind(" 1 "), 3, " 2 ");
    std::string noDevice = firstLine;
    noDevice.replace(noDevice.rfind(" 1 "), 3, " 0 ");
    const std::pair<std::string, std::string> cases[] = {
        {"", kLoad + "invalid start mark:"},
        {"KORV " + rest, kLoad + "invalid start mark:KORV"},
        {twoDevices + rest, kLoad + "file holds 2 binaries, the context has 1 devices"},
        {noDevice + rest, kLoad + "file holds 0 binaries, the context has 1 devices"},
        {file.substr(0, file.size() - 10), kLoad + "can not read binary"},
        // Cut deeper, the total size is beyond what is left.
        {file.substr(0, file.size() - 100), kLoad + "can not read platformName, platformVersion, nrDevices or totalSize"},
    };
    for (const auto& [contents, error] : cases) {
        Spit(bad, contents);
        EXPECT_EQ(ErrorOf([&] { env->CreateProgramWithBinary(context, bad); }), error);
    }
    EXPECT_EQ(ErrorOf([&] { env->CreateProgramWithBinary(context, (folder / "none.clo").string()); }),
              kLoad + "unable to open file " + (folder / "none.clo").string());
    EXPECT_EQ(ErrorOf([&] { env->SaveBinary(0, (folder / "no" / "such.clo").string()); }),
              "[OpenCL_QZ::SaveBinary] unable to open file " + (folder / "no" / "such.clo").string());
    EXPECT_EQ(ErrorOf([&] { env->CreateProgramWithBinary(context + 1, saved); }),
              kLoad.substr(0, kLoad.size() - 1) + " invalid contextId");
    // A bad end mark still adds the program, without answering its id.
    const std::int32_t before = env->CreateProgram(context, kSource);
    Spit(bad, file.substr(0, file.size() - 6) + "QZ_CLX");
    EXPECT_EQ(ErrorOf([&] { env->CreateProgramWithBinary(context, bad); }), kLoad + "invalid end mark QZ_CLX");
    EXPECT_EQ(env->CreateProgram(context, kSource), before + 2);
}

TEST_F(PoclBinaryTest, BoundedMutationsOfASavedFile) {
    const std::size_t firstEnd = file.find('\n');
    const std::size_t deviceEnd = file.find('\n', firstEnd + 1);
    const auto [devices, total] = LastTwoWords(file, firstEnd);
    const Span size = LastTwoWords(file, deviceEnd).second;
    ASSERT_EQ(file.substr(devices.at, devices.length), "1");
    const std::vector<std::string> numbers = {"-1", "0", "1", "2", "-2147483648", "2147483647", "99999999999", "x", "",
                                              std::to_string(std::stoll(file.substr(size.at, size.length)) - 1),
                                              std::to_string(std::stoll(file.substr(size.at, size.length)) + 1)};
    std::vector<std::string> mutants;
    for (const Span& field : {total, devices, size})
        for (const std::string& number : numbers) mutants.push_back(std::string(file).replace(field.at, field.length, number));
    for (const char* mark : {"", "QZ_CL", "QZ_CLOO", "qz_clo", "QZ_CLO\n"}) {
        mutants.push_back(mark + file.substr(6));
        mutants.push_back(file.substr(0, file.size() - 6) + mark);
    }
    // Cuts through every byte of the two text lines, through the binary and through the end mark.
    for (std::size_t cut = 0; cut <= deviceEnd + 1; ++cut) mutants.push_back(file.substr(0, cut));
    for (std::size_t cut = deviceEnd + 1; cut < file.size(); cut += (file.size() - deviceEnd) / 40 + 1)
        mutants.push_back(file.substr(0, cut));
    for (std::size_t back = 1; back <= 8; ++back) mutants.push_back(file.substr(0, file.size() - back));
    // A byte dropped from or added to the text lines.
    for (std::size_t at = 0; at <= deviceEnd; ++at) {
        mutants.push_back(std::string(file).erase(at, 1));
        mutants.push_back(std::string(file).insert(at, 1, at % 2 ? ' ' : '7'));
    }

    const auto path = (folder / "mutant.clo").string();
    std::set<std::string> answers;
    int loaded = 0;
    for (const std::string& mutant : mutants) {
        std::istringstream is(mutant);
        std::size_t allocated = 0;
        const std::string parse = ErrorOf([&] {
            const ProgramBinaryHeader header = ReadProgramBinaryHeader(is, "load");
            if (header.nrDevices != 1) return;
            allocated = ReadProgramBinaries(is, header, "load").bytes.size();
        });
        EXPECT_LE(allocated, mutant.size());
        EXPECT_TRUE(parse.empty() || parse.rfind("[load] ", 0) == 0) << parse;

        Spit(path, mutant);
        const std::int32_t next = env->CreateProgram(context, kSource) + 1;
        std::int32_t id = -1;
        const std::string error = ErrorOf([&] { id = env->CreateProgramWithBinary(context, path); });
        if (error.empty()) {
            // Only a file whose binary is the saved one gives a program.
            EXPECT_EQ(id, next);
            ++loaded;
        } else {
            EXPECT_EQ(error.rfind(kLoad, 0), 0u) << error;
            answers.insert(error.substr(kLoad.size(), 20));
        }
    }
    EXPECT_GT(loaded, 0);
    // Every check of the reader was met along the way.
    EXPECT_GE(answers.size(), 6u);
    // The saved file still loads and runs after all that.
    std::vector<int> expected(64);
    for (int i = 0; i < 64; ++i) expected[i] = 2 * i + 1;
    EXPECT_EQ(RunFromFile(saved), expected);
}
