/*
 * Checks the text form of the multi-core calibration: what an MCPCalib writes, what it accepts
 * when read back, and how start-up looks for QZ_MCP_Calib.txt. Many tests push a literal text
 * through operator>> and compare the exact error text or the fields left behind. A successful read
 * also sets the OpenMP thread count, and Init works on the global mcpCalib, so the fixture saves
 * that state and puts it back after each test. The start-up tests also redirect the working
 * directory, KORVHOST_SYSDIR and std::cout through scope objects that undo themselves.
 */
#include <gtest/gtest.h>
#include <omp.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "base/error.h"
#include "parallel/mcp_calib.h"
#include "platform/processor_info.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

// Start of the text for built-in values with nrThreads set to 8: the settings line, the entry
// count, then the first entries. With 105 entries the full text has 1 + 1 + 105 = 107 lines.
const char* kBuiltInStart =
    "347 8 0xFF 50000 true false 1000000 1.2\n"
    "105\n"
    "Abs 0.3 0.3 0.3\n"
    "AveragePixel 1 1 1\n"
    "BACalcBasic 1 1 1\n";

class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp needs the six X at the end and overwrites them in place, so the template has to
        // be a mutable string.
        std::string templ = (std::filesystem::temp_directory_path() / "korv_mcp_XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~ScratchDir() {
        // The overload with an error code reports a failed removal instead of throwing it, since
        // an exception leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    std::string Write(const std::string& name, const std::string& content) const {
        // The temporary stream is closed at the end of this statement, so the content is in the
        // file before the path is returned. A folder inside name must exist already, because
        // ofstream creates none.
        std::ofstream(Path(name)) << content;
        return Path(name);
    }

private:
    std::filesystem::path path_;
};

class CapturedStdout {
public:
    CapturedStdout() : saved_(std::cout.rdbuf(text_.rdbuf())) {}
    // Runs before text_ is destroyed, so std::cout never points at a dead buffer.
    ~CapturedStdout() { std::cout.rdbuf(saved_); }
    std::string Text() const { return text_.str(); }

private:
    // Must stay declared before saved_: its buffer is handed to std::cout while saved_ is being
    // initialised.
    std::ostringstream text_;
    std::streambuf* saved_;
};

class CalibFileTest : public ::testing::Test {
protected:
    void SetUp() override { saved = mcpCalib; }
    void TearDown() override {
        mcpCalib = saved;
        omp_set_num_threads(savedThreads);
        omp_set_max_active_levels(savedLevels);
    }
    // The error text of reading `text` into `calib`, or kNoError.
    static std::string ReadError(const std::string& text, MCPCalib& calib) {
        std::istringstream in(text);
        return korv_test::ErrorOf<std::exception>([&] { in >> calib; });
    }

    MCPCalib saved;
    // Both OpenMP values are taken while the fixture is constructed, before the test body can read
    // a calibration that changes them.
    int savedThreads = omp_get_max_threads();
    int savedLevels = omp_get_max_active_levels();
    // Outlives the locals of a test body, so a WorkingDir has left this folder before it is
    // deleted.
    ScratchDir dir;
};

std::string Written(const MCPCalib& calib) {
    std::ostringstream out;
    out << calib;
    return out.str();
}

// A settings line that reads without error, so a case built on it can fail only in the table that
// follows.
const std::string kSettings = "347 2 0xFF 50000 true false 1000000 1.2\n";

}  // namespace

TEST_F(CalibFileTest, BuiltInStateIsWrittenAsSpecified) {
    MCPCalib calib;
    calib.nrThreads = 8;
    calib.SetDefaultCalibTab();
    const std::string text = Written(calib);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(text.rfind(kBuiltInStart, 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("\nOperatorImageNot 1e-09 1e-09 1e-09\n"), std::string::npos);
    EXPECT_NE(text.find("\nMean 0.15 0.15 0.15\n"), std::string::npos);
    // Canny's built-in values are 0, and such an entry is left out of the written table.
    EXPECT_EQ(text.find("Canny"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 19), "\nZoomNearest 5 5 5\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 107);
}

TEST_F(CalibFileTest, TableIsWrittenInTheDefaultNumberFormat) {
    // All entries start at zero, so only Abs is written and the count is 1.
    MCPCalibTab tab{};
    tab[OpCode::Abs] = {1.23456789, 0.000012345678, 2.0};
    std::ostringstream out;
    // The caller's fixed notation with two digits must not reach the table: 1.23456789 still comes
    // out as 1.23457, not 1.23.
    out << std::fixed << std::setprecision(2) << tab;
    EXPECT_EQ(out.str(), "1\nAbs 1.23457 1.23457e-05 2\n");
}

TEST_F(CalibFileTest, WrittenSettingsAndTableReadBack) {
    MCPCalib written;
    written.nrThreads = 3;
    written.affinityMask = "0x3F";
    written.threshold = 12345;
    written.autoMultiCore = false;
    written.nestedParallel = true;
    written.imageSize = 4096;
    written.gain = 1.23456789012;
    written.SetDefaultCalibTab();
    written.SetOpVals(OpCode::Abs, 2.5, 0.125, 0.3);
    // One third has no short decimal form, so it shows the rounding of table values, while 0.125
    // returns exactly.
    written.SetOpVals(OpCode::Threshold, 1.0 / 3.0, 1.0, 1.0);
    written.WriteToFile(dir.Path("calib.txt"));

    MCPCalib read;
    read.ReadFromFile(dir.Path("calib.txt"));
    EXPECT_EQ(read.nrThreads, 3);
    EXPECT_EQ(read.affinityMask, "0x3F");
    EXPECT_EQ(read.threshold, 12345);
    EXPECT_FALSE(read.autoMultiCore);
    EXPECT_TRUE(read.nestedParallel);
    EXPECT_EQ(read.imageSize, 4096);
    EXPECT_EQ(read.gain, 1.23456789);  // 10 significant digits
    EXPECT_EQ(read.calibTab[OpCode::Abs].best, 2.5);
    EXPECT_EQ(read.calibTab[OpCode::Abs].last, 0.125);
    EXPECT_EQ(read.calibTab[OpCode::Threshold].best, 0.333333);  // 6 significant digits
    EXPECT_EQ(read.calibTab[OpCode::WarpBilinear].best, 120.0);
    EXPECT_EQ(omp_get_max_threads(), 3);  // thread count and nested mode applied
    EXPECT_GT(omp_get_max_active_levels(), 1);
    // Digits are lost only in the first writing. Writing the rounded values again gives the same
    // text.
    EXPECT_EQ(Written(read), Written(written));
}

TEST_F(CalibFileTest, ZeroThreadsMeansThePhysicalCoresAndIsKept) {
    MCPCalib calib;
    EXPECT_EQ(ReadError("347 0 0xFF 50000 true false 1000000 1.2\n0\n", calib), "no error");
    // The 0 stays in the field and in the written text, and only OpenMP receives the actual number
    // of cores. A file holding 0 therefore follows the machine it is read on.
    EXPECT_EQ(calib.nrThreads, 0);
    EXPECT_EQ(omp_get_max_threads(), QZ_OS_Specific::GetNrOfPhysicalCores());
    EXPECT_EQ(Written(calib).substr(0, 6), "347 0 ");
}

TEST_F(CalibFileTest, ReaderErrors) {
    // The expected prefix tells how far reading got: the version, the settings, a bool, the
    // table's count or lines, or an operation name. Words such as "yes" and "1" are refused as
    // bools, and names must match in case.
    const struct { const char* name; std::string text, error; } cases[] = {
        {"empty file", "", "[MCPCalib::operator>>] Error reading MCP calibration file, wrong version of Korvane"},
        {"wrong version", "346 2 0xFF 50000 true false 1000000 1.2\n0\n",
         "[MCPCalib::operator>>] Error reading MCP calibration file, wrong version of Korvane"},
        {"no number first", "abc", "[MCPCalib::operator>>] Error reading MCP calibration file, wrong version of Korvane"},
        {"short settings", "347 8 0xFF 50000 true", "[operator>> MCPCalib] input error"},
        {"word for a number", "347 8 0xFF many true false 1000000 1.2\n0\n", "[operator>> MCPCalib] input error"},
        {"not a bool", "347 8 0xFF 50000 yes false 1000000 1.2\n0\n", "[StrToBool] illegal bool: yes"},
        {"bad second bool", "347 8 0xFF 50000 true 1 1000000 1.2\n0\n", "[StrToBool] illegal bool: 1"},
        {"no count", kSettings, "[operator>> MCPCalibTab] input error, reading size"},
        {"word for the count", kSettings + "many\n", "[operator>> MCPCalibTab] input error, reading size"},
        {"short line", kSettings + "2\nAbs 0.5 0.5 0.5\nLUT 0.5 0.5\n",
         "[operator>> MCPCalibTab] input error, reading opcode values"},
        {"name alone", kSettings + "1\nAbs\n", "[operator>> MCPCalibTab] input error, reading opcode values"},
        {"unknown name", kSettings + "1\nFoo 1 1 1\n", "[StrToEnum] illegal value for parameter, value = Foo"},
        {"names are case-sensitive", kSettings + "1\nabs 1 1 1\n",
         "[StrToEnum] illegal value for parameter, value = abs"},
        {"count word as a name", kSettings + "1\nNrOfOpCodes 1 1 1\n",
         "[StrToEnum] illegal value for parameter, value = NrOfOpCodes"},
    };
    for (const auto& c : cases) {
        // A new object for each case, because a failed read leaves behind the fields it had
        // already stored.
        MCPCalib calib;
        EXPECT_EQ(ReadError(c.text, calib), c.error) << c.name;
    }
}

TEST_F(CalibFileTest, FailedReadKeepsWhatWasRead) {
    MCPCalib calib;
    // The text ends before the second bool. The fields ahead of it are already stored, and
    // imageSize behind it keeps its built-in 1000000.
    ReadError("347 8 0x0F 777 true", calib);
    EXPECT_EQ(calib.nrThreads, 8);
    EXPECT_EQ(calib.affinityMask, "0x0F");
    EXPECT_EQ(calib.threshold, 777);
    EXPECT_EQ(calib.imageSize, 1000000);

    MCPCalib partial;
    // An entry is stored once its line is complete: Abs is taken, while the LUT line with two
    // values changes nothing.
    ReadError(kSettings + "2\nAbs 0.5 0.25 0.3\nLUT 0.5 0.5\n", partial);
    EXPECT_EQ(partial.calibTab[OpCode::Abs].best, 0.5);
    EXPECT_EQ(partial.calibTab[OpCode::Abs].last, 0.25);
    EXPECT_EQ(partial.calibTab[OpCode::LUT].best, 0.3);  // built-in
}

// The count is checked against the upper limit but does not steer the loop, which goes on to the
// end of the text.
TEST_F(CalibFileTest, CountIsOnlyALimit) {
    MCPCalib calib;
    // Count 0, yet the entries that follow are loaded; those not named keep their built-in values.
    EXPECT_EQ(ReadError(kSettings + "0\nAbs 0.5 0.25 0.3\nThreshold 2 1 1\n", calib), "no error");
    EXPECT_EQ(calib.calibTab[OpCode::Abs].best, 0.5);
    EXPECT_EQ(calib.calibTab[OpCode::Threshold].best, 2.0);
    EXPECT_EQ(calib.calibTab[OpCode::LUT].best, 0.3);
    EXPECT_EQ(calib.calibTab[OpCode::Canny].best, 0.0);
}

TEST_F(CalibFileTest, TooManyEntriesLeavesTheBuiltInTable) {
    // 228 is the largest count accepted. -1 is refused just like 18446744073709551615, the value
    // it wraps to as a 64-bit unsigned number.
    for (const char* count : {"229", "18446744073709551615", "-1"}) {
        MCPCalib calib;
        // The 9 differs from both the built-in 0.3 and the 0.5 in the text, so the check below
        // proves that the table was reset, not merely left alone.
        calib.SetOpVals(OpCode::Abs, 9, 9, 9);
        CapturedStdout console;
        EXPECT_EQ(ReadError(kSettings + count + "\nAbs 0.5 0.5 0.5\n", calib), "no error") << count;
        EXPECT_EQ(console.Text(), "To many elements in MCPCalibTab, ignoring inputs, using default values\n");
        EXPECT_EQ(calib.calibTab[OpCode::Abs].best, 0.3);
    }
    MCPCalib full;
    EXPECT_EQ(ReadError(kSettings + "228\nAbs 0.5 0.5 0.5\n", full), "no error");
    EXPECT_EQ(full.calibTab[OpCode::Abs].best, 0.5);
}

TEST_F(CalibFileTest, AnOperationWithoutADefaultCanBeAdded) {
    MCPCalib calib;
    EXPECT_EQ(ReadError(kSettings + "1\nCanny 1 1 1\n", calib), "no error");
    EXPECT_EQ(calib.calibTab[OpCode::Canny].best, 1.0);
    const std::string text = Written(calib);
    // The 105 built-in entries plus Canny.
    EXPECT_NE(text.find("\n106\n"), std::string::npos);
    EXPECT_NE(text.find("\nCanny 1 1 1\n"), std::string::npos);
}

TEST_F(CalibFileTest, FilesThatCannotBeOpened) {
    try {
        mcpCalib.ReadFromFile(dir.Path("missing.txt"));
        // Reached only when nothing was thrown. Without it the test would pass on a missing error.
        ADD_FAILURE();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_EQ(std::string(e.what()), "[MCPCalib::ReadFromFile] unable to open file " + dir.Path("missing.txt"));
    }
    const std::string unwritable = dir.Path("no/such/folder.txt");
    try {
        mcpCalib.WriteToFile(unwritable);
        ADD_FAILURE();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_EQ(std::string(e.what()), "[MCPCalib::WriteToFile] unable to open file " + unwritable);
    }
}

TEST_F(CalibFileTest, WriteReplacesTheFile) {
    // If the write appended, or left a tail of the old content, some x would remain and the
    // comparison would fail.
    const std::string path = dir.Write("calib.txt", std::string(5000, 'x'));
    MCPCalib calib;
    calib.WriteToFile(path);
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), Written(calib));
}

namespace {
// Sets an environment variable while it lives.
class DataDirectory {
public:
    explicit DataDirectory(const std::string& dir) {
        // The value is copied before setenv runs, which may invalidate the pointer from getenv.
        // had_ tells a variable that was unset from one that was set but empty.
        if (const char* old = std::getenv("KORVHOST_SYSDIR")) saved_ = old, had_ = true;
        setenv("KORVHOST_SYSDIR", dir.c_str(), 1);
    }
    ~DataDirectory() {
        if (had_) setenv("KORVHOST_SYSDIR", saved_.c_str(), 1);
        else unsetenv("KORVHOST_SYSDIR");
    }

private:
    std::string saved_;
    bool had_ = false;
};

class WorkingDir {
public:
    // The working directory belongs to the whole process, so the old one is read before the body
    // changes it.
    explicit WorkingDir(const std::string& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDir() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};
}  // namespace

TEST_F(CalibFileTest, StartUpLoadsTheFileOfTheCurrentDirectory) {
    WorkingDir cwd(dir.Path(""));
    // The data folder is not created here, so only the current directory can supply the file.
    DataDirectory data(dir.Path("data"));
    dir.Write("QZ_MCP_Calib.txt", "347 3 0xFF 40000 false false 1000000 1.5\n1\nAbs 2 1 0.3\n");
    CapturedStdout console;
    mcpCalib.Init();
    EXPECT_EQ(console.Text(), "using Multi Core Processing calibration file: QZ_MCP_Calib.txt\n");
    EXPECT_EQ(mcpCalib.nrThreads, 3);
    EXPECT_EQ(mcpCalib.threshold, 40000);
    EXPECT_FALSE(mcpCalib.autoMultiCore);
    EXPECT_EQ(mcpCalib.gain, 1.5);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].best, 2.0);
    EXPECT_EQ(omp_get_max_threads(), 3);
    // Init fills the command table too, even for Canny, which has no built-in calibration value.
    EXPECT_NE(mcpCalib.cmdTab[OpCode::Canny], nullptr);
}

TEST_F(CalibFileTest, StartUpFallsBackToTheBuiltInValues) {
    WorkingDir cwd(dir.Path(""));
    std::filesystem::create_directory(dir.Path("data"));
    DataDirectory data(dir.Path("data"));
    // Neither 777 nor 2.0 is a built-in value, so the checks at the end show that the fallback
    // replaces the table and the thread count but leaves these settings.
    mcpCalib.threshold = 777;
    mcpCalib.gain = 2.0;
    CapturedStdout console;
    mcpCalib.Init();
    EXPECT_NE(console.Text().find("can NOT find file: QZ_MCP_Calib.txt\n"), std::string::npos);
    const std::string last = "using default values for Multi Core Processing calibration\n";
    // Stops the test if the text is too short, since the unsigned subtraction below would
    // otherwise wrap round.
    ASSERT_GE(console.Text().size(), last.size());
    EXPECT_EQ(console.Text().substr(console.Text().size() - last.size()), last);
    const int cores = QZ_OS_Specific::GetNrOfPhysicalCores();
    EXPECT_EQ(mcpCalib.nrThreads, cores);
    EXPECT_EQ(omp_get_max_threads(), cores);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].best, 0.3);
    EXPECT_EQ(mcpCalib.threshold, 777);  // other settings untouched
    EXPECT_EQ(mcpCalib.gain, 2.0);
}

TEST_F(CalibFileTest, StartUpFindsTheFileInTheDataDirectory) {
    WorkingDir cwd(dir.Path(""));
    std::filesystem::create_directory(dir.Path("data"));
    DataDirectory data(dir.Path("data"));
    // The current directory holds no such file, so the search goes on to the data directory and
    // the message shows the full path.
    dir.Write("data/QZ_MCP_Calib.txt", "347 2 0xFF 50000 true false 1000000 1.2\n0\n");
    CapturedStdout console;
    mcpCalib.Init();
    EXPECT_EQ(console.Text(), "using Multi Core Processing calibration file: " + dir.Path("data/QZ_MCP_Calib.txt") + "\n");
}

TEST_F(CalibFileTest, StartUpPassesFileErrorsOn) {
    WorkingDir cwd(dir.Path(""));
    DataDirectory data(dir.Path("data"));
    // A file that exists but fails the version check is not treated like a missing one: Init
    // throws instead of falling back to built-in values.
    dir.Write("QZ_MCP_Calib.txt", "300\n");
    CapturedStdout console;
    EXPECT_THROW(mcpCalib.Init(), QZ_Korvcore_V3::Error);
}
