// The program binary file without a driver: what the writer puts on each line, and what the
// reader refuses before it sizes anything.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "opencl/program_binary_file.h"
#include "tests/opencl/pocl_fixture.h"

using namespace QZ_OpenCL;
using korv_test::ErrorOf;

namespace {
// The reader puts this name in brackets at the front of its error texts, so the expected messages
// below are built from it.
const std::string kOperation = "OpenCL_QZ::CreateProgramWithBinary";

struct Read {
    ProgramBinaryHeader header;
    ProgramBinaries binaries;
};

// Reads a whole file from text, as the loader does, for a context of `devices` devices.
Read ReadAll(const std::string& file, int devices = 1) {
    // The three readers share one stream, each going on where the previous one stopped, so they
    // must be called in the order header, binaries, end mark.
    std::istringstream is(file);
    Read read;
    read.header = ReadProgramBinaryHeader(is, kOperation);
    // The count is compared before any binary is read, so a file for another number of devices
    // goes no further.
    if (read.header.nrDevices != devices) throw std::runtime_error("device count");
    read.binaries = ReadProgramBinaries(is, read.header, kOperation);
    ReadProgramBinaryEndMark(is, kOperation);
    return read;
}

std::string Written(const std::vector<DeviceBinary>& binaries, const std::string& name = "Portable Computing Language",
                    const std::string& version = "OpenCL 3.0 PoCL") {
    // The header carries the sum of the binary sizes, and the reader refuses device sizes that do
    // not add up to it.
    std::int64_t total = 0;
    for (const DeviceBinary& b : binaries) total += static_cast<std::int64_t>(b.size);
    std::ostringstream os;
    WriteProgramBinaryFile(os, name, version, binaries, total);
    return os.str();
}
}  // namespace

TEST(ProgramBinaryFile, LinesOfTwoDevices) {
    // A zero byte, a line feed and 255 show that the binary is copied by length and not treated as
    // text.
    const unsigned char first[] = {0, 1, 2, '\n', 255};
    const unsigned char second[] = {'Q', 'Z'};
    const std::string file = Written({{"cpu one", first, sizeof first}, {"dev\"2", second, sizeof second}},
                                     "My Platform", "1.1");
    // The header gives 2 devices and 5 + 2 = 7 bytes. A device line follows the previous binary
    // directly, with a line feed added only before the end mark, and the quote inside the second
    // name is escaped.
    const std::string expected = std::string("QZ_CLO \"My Platform\" 1.1 2 7 \n") + "\"cpu one\" 5 \n" +
                                 std::string(reinterpret_cast<const char*>(first), sizeof first) +
                                 "\"dev\\\"2\" 2 \n" + "QZ" + "\nQZ_CLO";
    EXPECT_EQ(file, expected);
    const Read read = ReadAll(file, 2);
    EXPECT_EQ(read.header.platformName, "My Platform");
    EXPECT_EQ(read.header.platformVersion, "1.1");
    ASSERT_EQ(read.binaries.sizes, (std::vector<std::size_t>{5, 2}));
    // The binaries lie back to back in one array, so the second starts at 5.
    EXPECT_EQ(read.binaries.offsets, (std::vector<std::size_t>{0, 5}));
    EXPECT_EQ(std::vector<unsigned char>(read.binaries.bytes.begin(), read.binaries.bytes.begin() + 5),
              std::vector<unsigned char>(first, first + 5));
    EXPECT_EQ(std::vector<unsigned char>(read.binaries.bytes.begin() + 5, read.binaries.bytes.end()),
              std::vector<unsigned char>(second, second + 2));
}

TEST(ProgramBinaryFile, ReaderRefusals) {
    // One device with three bytes and unquoted names; the cases below mostly spoil one part of
    // this text.
    const std::string good = "QZ_CLO p v 1 3 \nd 3 \nabc\nQZ_CLO";
    ASSERT_EQ(ErrorOf([&] { ReadAll(good); }), "");
    const std::string header = "[" + kOperation + "] can not read platformName, platformVersion, nrDevices or totalSize";
    const std::string device = "[" + kOperation + "] can not read deviceName or size binary";
    // Device sizes of 4 and 2 both fail against a total of 3, so the match must be exact. With a
    // total of 5 and only "ab" left, the header still passes, since the device line counts towards
    // the rest of the file, and the read of the binary fails instead.
    const std::pair<std::string, std::string> cases[] = {
        {"", "[" + kOperation + "] invalid start mark:"},
        {"QZ_CLX p v 1 3 \n", "[" + kOperation + "] invalid start mark:QZ_CLX"},
        {"QZ_CLO p v", header},
        {"QZ_CLO p v 1 x \n", header},
        {"QZ_CLO p v 1 -3 \nd -3 \nabc\nQZ_CLO", header},
        // More than the rest of the file can hold: refused before a buffer of that size exists.
        {"QZ_CLO p v 1 2000000000 \nd 3 \nabc\nQZ_CLO", header},
        {"QZ_CLO p v 1 3 \nd \nabc\nQZ_CLO", device},
        {"QZ_CLO p v 1 3 \nd -1 \nabc\nQZ_CLO", device},
        {"QZ_CLO p v 1 3 \nd 4 \nabc\nQZ_CLO", device},
        {"QZ_CLO p v 1 3 \nd 2 \nabc\nQZ_CLO", device},
        {"QZ_CLO p v 1 5 \nd 5 \nab", "[" + kOperation + "] can not read binary"},
        {"QZ_CLO p v 1 3 \nd 3 \nabc\nQZ_CLOX", "[" + kOperation + "] invalid end mark QZ_CLOX"},
        {"QZ_CLO p v 1 3 \nd 3 \nabc\n", "[" + kOperation + "] invalid end mark "},
    };
    for (const auto& [file, error] : cases) EXPECT_EQ(ErrorOf([&] { ReadAll(file); }), error) << file;
}

TEST(ProgramBinaryFile, TheDeviceLineEndIsSkippedUpToEightyCharacters) {
    EXPECT_EQ(ErrorOf([] { ReadAll("QZ_CLO p v 1 3 \nd 3 and a comment\nabc\nQZ_CLO"); }), "");
    // The 14 characters after the size must not end up in the binary, which starts after the line
    // feed.
    EXPECT_EQ(ReadAll("QZ_CLO p v 1 3 \nd 3 and a comment\nabc\nQZ_CLO").binaries.bytes,
              (std::vector<unsigned char>{'a', 'b', 'c'}));
}
