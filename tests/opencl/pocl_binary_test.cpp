// Program binary files of the CPU device: saved, checked line by line, loaded, built and run;
// the reader's refusals; bounded mutations of a saved file, none of which may crash, make the
// reader allocate beyond the file or pass a binary that is not the saved one; and driver binaries
// damaged inside, which the driver would not survive, refused whether loaded or saved.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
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

namespace {
// PoCL's binary: a 77-byte header (its root entry count at 32, the build hash naming the program's
// cache folder at 36), the root entry (a 64-bit size,
// then files, each a 32-bit length and a path, a 32-bit length and the contents: the program's
// code, "/program.bc"), then the kernel records (a 64-bit record size, the size of its files, ...).
constexpr std::size_t kRootAt = 77;

std::uint64_t U64At(const std::string& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}
std::string Word(std::uint64_t value, std::size_t width) {
    std::string bytes;
    for (std::size_t i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}
std::string FileEntry(const std::string& path, const std::string& contents) {
    return Word(path.size(), 4) + path + Word(contents.size(), 4) + contents;
}
std::string RootEntry(const std::string& files) { return Word(files.size(), 8) + files; }

// The saved file's driver binary split at its records.
struct DriverBinary {
    explicit DriverBinary(const std::string& file) {
        const std::size_t firstEnd = file.find('\n');
        const std::size_t deviceEnd = file.find('\n', firstEnd + 1);
        const std::string binary = file.substr(deviceEnd + 1, file.size() - deviceEnd - 1 - 7);
        header = binary.substr(0, kRootAt);
        const std::uint64_t rootSize = U64At(binary, kRootAt);
        root = binary.substr(kRootAt + 8, rootSize);
        kernels = binary.substr(kRootAt + 8 + rootSize);
        whole = binary;
    }
    std::string header, root, kernels, whole;
};

// A program binary file holding `binary` for the one device.
std::string FileOf(const std::string& binary) {
    const std::string size = std::to_string(binary.size());
    return "QZ_CLO p v 1 " + size + " \nd " + size + " \n" + binary + "\nQZ_CLO";
}
}  // namespace

// Each of these stopped the process inside the driver, made it read past the binary or write out
// of its cache; each is refused as the driver refuses a binary it cannot read, and the driver
// goes on working.
TEST_F(PoclBinaryTest, DriverBinariesDamagedInsideAreRefused) {
    const DriverBinary b(file);
    ASSERT_EQ(b.root.substr(4, 11), "/program.bc");
    const std::string code = b.root.substr(4 + 11 + 4);
    ASSERT_EQ(code.substr(0, 4), "BC\xC0\xDE");
    std::string twoRoots = b.header;
    twoRoots[32] = 2;
    // A build hash of 40 characters whose folder is beside the cache's.
    std::string outside = "../korv-escaped-" + std::to_string(getpid()) + "-";
    outside.resize(40, 'x');
    std::string hashOut = b.header;
    hashOut.replace(36, 40, outside);
    // The kernel's name ("twice") dropped: its record 5 bytes shorter.
    std::string nameless = b.kernels;
    ASSERT_EQ(nameless.substr(20, 9), Word(5, 4) + "twice");
    nameless.replace(20, 9, Word(0, 4));
    nameless.replace(0, 8, Word(U64At(b.kernels, 0) - 5, 8));
    std::string beyond = b.kernels;
    beyond.replace(0, 8, Word(U64At(b.kernels, 0) + 1, 8));
    std::string hugeRecord = b.kernels;
    hugeRecord.replace(0, 8, Word(~std::uint64_t{0} - 8, 8));
    const std::string escaped = "../../../korv-escaped-" + std::to_string(getpid()) + ".bc";

    const std::string withEscaped = FileEntry("/program.bc", code) + FileEntry("/" + escaped, code);
    std::vector<std::pair<std::string, std::string>> cases = {
        // What a binary fetched while another process replaced the cache's code holds.
        {"no program code", b.header + Word(0, 8) + b.kernels},
        {"empty program code", b.header + RootEntry(FileEntry("/program.bc", "")) + b.kernels},
        {"program code that is no LLVM code", b.header + RootEntry(FileEntry("/program.bc", "BC no")) + b.kernels},
        {"a path out of the cache", b.header + RootEntry(withEscaped) + b.kernels},
        {"a build hash naming a folder out of the cache", hashOut + RootEntry(b.root) + b.kernels},
        {"two root entries", twoRoots + RootEntry(b.root) + RootEntry(b.root) + b.kernels},
        {"a root entry beyond the binary", b.header + Word(b.root.size() + 1, 8) + b.root},
        {"a file beyond its root entry", b.header + RootEntry(b.root.substr(0, b.root.size() - 1)) + b.kernels},
        {"a nameless kernel", b.header + RootEntry(b.root) + nameless},
        {"a kernel record beyond the binary", b.header + RootEntry(b.root) + beyond},
        {"a kernel record of a size wrapping around", b.header + RootEntry(b.root) + hugeRecord},
        {"no kernel record", b.header + RootEntry(b.root)},
        {"shorter than the driver's header", b.whole.substr(0, kRootAt - 1)},
        {"not the driver's format at all", std::string(64, 'x')},
    };
    for (std::size_t cut = kRootAt; cut < b.whole.size(); cut += b.whole.size() / 40)
        cases.push_back({"cut at " + std::to_string(cut), b.whole.substr(0, cut)});

    const auto bad = (folder / "bad.clo").string();
    for (const auto& [what, binary] : cases) {
        Spit(bad, FileOf(binary));
        EXPECT_EQ(ErrorOf([&] { env->CreateProgramWithBinary(context, bad); }), "clCreateProgramWithBinary (-42)")
            << what;
    }
    // Nothing was written beside the cache: a file's path goes from the program's folder, two
    // below the cache's, a build hash from the cache's.
    if (const char* cache = std::getenv("POCL_CACHE_DIR")) {
        EXPECT_FALSE(std::filesystem::exists((std::filesystem::path(cache) / "a" / "b" / escaped).lexically_normal()));
        EXPECT_FALSE(std::filesystem::exists((std::filesystem::path(cache) / outside).lexically_normal()));
    }
    // The parts put together again are the saved binary, which still loads and runs.
    ASSERT_EQ(b.header + RootEntry(b.root) + b.kernels, b.whole);
    Spit(bad, FileOf(b.whole));
    std::vector<int> expected(64);
    for (int i = 0; i < 64; ++i) expected[i] = 2 * i + 1;
    EXPECT_EQ(RunFromFile(bad), expected);
}

// The driver fetches a program's binary from its cache folder; a program.bc that another process
// is replacing just then is missing, and the binary lacks the program's code. Such a binary is not
// written: loaded again it would stop the process inside the driver.
TEST_F(PoclBinaryTest, ABinaryWithoutTheProgramsCodeIsNotSaved) {
    const char* cache = std::getenv("POCL_CACHE_DIR");
    if (cache == nullptr) GTEST_SKIP() << "the cache folder is named by POCL_CACHE_DIR, which the test sets";
    // A source of this process's own, so that the cache folder is no other program's.
    const std::string source =
        std::string(kSource).replace(std::string(kSource).find("+ 1"), 3, "+ " + std::to_string(getpid()));
    // The first program's binary names the folder: its build hash.
    const auto first = (folder / "first.clo").string();
    env->SaveBinary(Program(source, "twice"), first);
    const DriverBinary saved(Slurp(first));
    const std::filesystem::path programFolder = std::filesystem::path(cache) / saved.header.substr(36, 40);
    // A second program of the source, its code gone from the cache when its binary is fetched.
    const std::int32_t second = env->CreateProgram(context, source);
    env->Build(second, "");
    ASSERT_TRUE(std::filesystem::remove(programFolder / "program.bc"));
    const auto target = (folder / "gone.clo").string();
    EXPECT_EQ(ErrorOf([&] { env->SaveBinary(second, target); }), "clGetProgramInfo (-42)");
    EXPECT_FALSE(std::filesystem::exists(target));
    std::filesystem::remove_all(programFolder);
    std::error_code ignored;  // the first part of the hash may name other programs' folders too
    std::filesystem::remove(programFolder.parent_path(), ignored);
}
