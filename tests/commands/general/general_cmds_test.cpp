// What the transcripts cannot show: pixels surviving the image files bit for bit, files in a
// private temporary directory, carriage returns in requests, the clock and the priority.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/general/general_cmds.h"
#include "core/image.h"
#include "platform/directories.h"
#include "tests/interpreter/interpreter_test_support.h"
#include "workspace/korvsys_cmd_int.h"

namespace {

using namespace QZ_Korvcore_V3;
namespace fs = std::filesystem;

// Exercises the general commands through text requests on a workspace that holds only that command
// set. The file tests run in a temporary directory made current by the cwd command, fill images
// with known bytes, send them through a file format and compare the raw buffers. The remaining
// tests need no files and cover output precision, time stamps, waits, the accumulating timer,
// process priority and double registration. Ask returns error text like an ordinary answer, so
// both outcomes are checked by string comparison. The current directory and the time stamp outlive
// a single workspace, which is why the fixture restores the first and the tests reset or compare
// the second.
constexpr std::array<CommandSetRegistration, 1> kGeneralSet{InsertGeneralCmds};

std::unique_ptr<KorvsysCmdInt> MakeGeneralWorkspace(int maxHistory = 1000) {
    return korv_test::MakeWorkspace(maxHistory, EchoMode::EchoOff, false, kGeneralSet);
}

// The answer without its elapsed time; a failed request gives its error text.
std::string Ask(KorvsysCmdInt& ws, const std::string& request) {
    korv_test::ConsoleCapture quiet;
    try {
        return StripElapsedTime(ws.ExecRequest(request));
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Each test works in a fresh directory of its own and returns to where it started.
class GeneralCmdsInTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the cwd request below, which changes the current directory of the
        // whole process and not just of the workspace.
        startDir = fs::current_path();
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/korv_general_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ws = MakeGeneralWorkspace();
        ASSERT_EQ(Ask(*ws, "cwd " + dir.string()), "");
    }
    void TearDown() override {
        // Leave the directory before removing it. Otherwise the process would stand in a deleted
        // directory and the next SetUp could not read its current path.
        fs::current_path(startDir);
        fs::remove_all(dir);
    }

    // Fills the pixel buffer with a byte pattern that differs from pixel to pixel. Formats that
    // do not store the fourth byte of a 4-byte colour pixel read it back as `fourthByte`.
    void FillPattern(const std::string& name, int fourthByte = -1) {
        Image* image = ws->GetImage(name);
        auto* bytes = static_cast<unsigned char*>(image->GetBuf());
        for (std::int64_t i = 0; i < image->GetBufSize(); ++i) {
            // Gives 11, 48, 85 and so on, wrapping at 251: byte 7 is 270 % 251 = 19. Because 251
            // is prime, the sequence repeats only after 251 bytes, so shifted or swapped pixels
            // show up.
            bytes[i] = static_cast<unsigned char>((i * 37 + 11) % 251);
            // Int32 and Float pixels are also four bytes wide, but all four bytes carry the value,
            // so they keep the pattern. For the other 4-byte types, bytes 3, 7, 11 and so on are
            // overwritten; the default of -1 overwrites nothing.
            if (fourthByte >= 0 && image->PixelSize() == 4 && image->GetType() != ImageType::Int32 &&
                image->GetType() != ImageType::Float && i % 4 == 3) {
                bytes[i] = static_cast<unsigned char>(fourthByte);
            }
        }
    }

    bool SamePixels(const std::string& a, const std::string& b) {
        const Image* x = ws->GetImage(a);
        const Image* y = ws->GetImage(b);
        // The buffer sizes are compared before memcmp runs, so it never reads past the shorter
        // one. Comparing bytes instead of values also lets floating-point patterns that are NaN
        // count as equal.
        return x->GetType() == y->GetType() && x->SameHeightWidth(*y) && x->GetBufSize() == y->GetBufSize() &&
               std::memcmp(x->GetBuf(), y->GetBuf(), static_cast<std::size_t>(x->GetBufSize())) == 0;
    }

    fs::path startDir;
    fs::path dir;
    std::unique_ptr<KorvsysCmdInt> ws;
};

// Each round reuses the same image and file names, so writing and reading must replace what the
// previous type left there. Height 5 and width 7 differ, so exchanged dimensions fail the
// comparison.
TEST_F(GeneralCmdsInTempDir, ImageFileFormatKeepsEveryPixelOfEveryType) {
    for (const char* type : {"ByteImage", "Int8Image", "Int16Image", "Int32Image", "FloatImage", "DoubleImage",
                             "ComplexFloatImage", "ComplexDoubleImage", "RGB888Image", "RGB161616Image",
                             "HSV888Image", "HSV161616Image", "YUV888Image", "YUV161616Image"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(Ask(*ws, std::string("create a ") + type + " 5 7"), "");
        FillPattern("a");
        ASSERT_EQ(Ask(*ws, "write a a.qz"), "");
        ASSERT_EQ(Ask(*ws, "read b a.qz"), "");
        EXPECT_TRUE(SamePixels("a", "b"));
        ASSERT_EQ(Ask(*ws, "lwrite a l.qz"), "");
        ASSERT_EQ(Ask(*ws, "lread c l.qz"), "");
        EXPECT_TRUE(SamePixels("a", "c"));
    }
}

TEST_F(GeneralCmdsInTempDir, CreateReplacesAnImageByOneOfZeros) {
    for (const char* type : {"ByteImage", "DoubleImage", "ComplexFloatImage", "RGB888Image", "YUV161616Image"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(Ask(*ws, std::string("create a ") + type + " 4 3"), "");
        FillPattern("a");
        // The second create has the same type and size as the first, the case in which old pixels
        // could most easily survive. Every byte must be 0 afterwards, not just the first of each
        // pixel.
        ASSERT_EQ(Ask(*ws, std::string("create a ") + type + " 4 3"), "");
        const Image* image = ws->GetImage("a");
        const auto* bytes = static_cast<const unsigned char*>(image->GetBuf());
        EXPECT_EQ(std::count(bytes, bytes + image->GetBufSize(), 0), image->GetBufSize());
    }
}

TEST_F(GeneralCmdsInTempDir, TextImageFormatKeepsIntegerPixels) {
    for (const char* type : {"ByteImage", "Int8Image", "Int16Image", "Int32Image", "RGB888Image", "YUV161616Image"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(Ask(*ws, std::string("create a ") + type + " 3 4"), "");
        FillPattern("a", 0);
        // The file still holds the previous type's text. It must be overwritten and not appended
        // to, or the image read back would be the earlier one.
        ASSERT_EQ(Ask(*ws, "writeascii a a.txt"), "");
        ASSERT_EQ(Ask(*ws, "readascii b a.txt"), "");
        EXPECT_TRUE(SamePixels("a", "b"));
    }
}

TEST_F(GeneralCmdsInTempDir, PngKeepsPixelsOfItsFourTypes) {
    for (const char* type : {"ByteImage", "Int16Image", "RGB888Image", "RGB161616Image"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(Ask(*ws, std::string("create a ") + type + " 6 5"), "");
        FillPattern("a", 255);  // read back as opaque
        ASSERT_EQ(Ask(*ws, "write_png a a.png"), "");
        ASSERT_EQ(Ask(*ws, "read_png b a.png"), "");
        EXPECT_TRUE(SamePixels("a", "b"));
    }
}

TEST_F(GeneralCmdsInTempDir, BmpKeepsEveryByteOfRGB888) {
    ASSERT_EQ(Ask(*ws, "create a RGB888Image 3 5"), "");
    // No fourth byte is passed, so the full pattern must survive, including the byte that the text
    // and PNG tests have to fix beforehand.
    FillPattern("a");
    ASSERT_EQ(Ask(*ws, "write_bmp a a.bmp"), "");
    ASSERT_EQ(Ask(*ws, "read_bmp b a.bmp"), "");
    EXPECT_TRUE(SamePixels("a", "b"));
    EXPECT_EQ(Ask(*ws, "getlut b"), "Stretch");
}

TEST_F(GeneralCmdsInTempDir, ReadBmpOfAnotherFileLeavesTheTableAlone) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command opens it.
    std::ofstream("not.bmp") << "plain text, no bitmap";
    EXPECT_EQ(Ask(*ws, "read_bmp b not.bmp"), "[ReadBMP] Unsupported bitmap format");
    EXPECT_EQ(Ask(*ws, "read_bmp b missing.bmp"), "[ReadBMP] Unsupported bitmap format");
    // An empty list shows that neither failed read left an image b behind.
    EXPECT_EQ(Ask(*ws, "list"), "");
}

TEST_F(GeneralCmdsInTempDir, CwdDropsOneTrailingCarriageReturnAndKeepsBlanks) {
    fs::create_directory(dir / "with blank");
    // The relative name resolves against the temporary directory, which SetUp made current.
    EXPECT_EQ(Ask(*ws, "cwd with blank\r"), "");
    EXPECT_EQ(fs::current_path(), dir / "with blank");
    EXPECT_EQ(Ask(*ws, "pwd"), (dir / "with blank").string());
    EXPECT_EQ(Ask(*ws, "lpwd"), (dir / "with blank").string());
    // The cwd command takes the rest of the line as the path, so quotes become part of the name
    // and the directory isn't found. The resetfile command, by contrast, accepts a quoted name.
    EXPECT_EQ(Ask(*ws, "cwd \"" + (dir / "with blank").string() + "\""), "[cwd] invalid directory");
}

TEST_F(GeneralCmdsInTempDir, ResetFileEmptiesAnExistingFile) {
    std::ofstream("full.txt") << "some\r\ntext\r\n";
    EXPECT_EQ(Ask(*ws, "resetfile full.txt"), "");
    EXPECT_EQ(fs::file_size(dir / "full.txt"), 0u);
    // A file that doesn't exist yet is created empty.
    EXPECT_EQ(Ask(*ws, "resetfile \"new file.txt\""), "");
    EXPECT_TRUE(fs::exists(dir / "new file.txt"));
}

TEST_F(GeneralCmdsInTempDir, FileNamesInDirListsTheMatchesSorted) {
    // Created out of order, so the sorted result can't simply be creation order. The name
    // d.qzs.bak checks that a pattern has to match the whole name and not just part of it.
    for (const char* name : {"b.qzs", "a.qzs", "c.qzx", "d.qzs.bak"}) std::ofstream{name} << "x\r\n";
    EXPECT_EQ(Ask(*ws, "filenamesindir *.qzs &$files"), "2");
    std::vector<std::string> files;
    ws->GetArray("files", files);
    EXPECT_EQ(files, (std::vector<std::string>{"a.qzs", "b.qzs"}));
    // The question marks each stand for one character, so a.qzs, b.qzs and c.qzx match.
    EXPECT_EQ(Ask(*ws, "lfilenamesindir ?.qz? &$files"), "3");
    EXPECT_EQ(Ask(*ws, "filenamesindir *.none &$files"), "0");
    // The array held three names from the request before, so a search without matches must empty
    // it and not leave it alone.
    ws->GetArray("files", files);
    EXPECT_TRUE(files.empty());
}

// Sets no precision itself, so its answer shows the precision the workspace gave to the reply
// stream.
void WritePi(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << 3.14159; }

TEST(GeneralCmds, PrecisionShapesTheRealsOfLaterAnswers) {
    auto ws = MakeGeneralWorkspace();
    korv_test::AddCommand(*ws, "writepi", WritePi);
    EXPECT_EQ(Ask(*ws, "writepi"), "3.14159");
    EXPECT_EQ(Ask(*ws, "setprecision 3"), "");
    EXPECT_EQ(Ask(*ws, "getprecision"), "3");
    EXPECT_EQ(Ask(*ws, "writepi"), "3.14");
    EXPECT_EQ(Ask(*ws, "setprecision 1"), "");
    EXPECT_EQ(Ask(*ws, "writepi"), "3");
    // Input that isn't a number is refused, and the precision of 1 set before stays in force.
    EXPECT_EQ(Ask(*ws, "setprecision three"), "[SetPrecision] input error");
    EXPECT_EQ(Ask(*ws, "getprecision"), "1");
}

TEST(GeneralCmds, TimeAnswersTheTwentyFourCharactersOfCtime) {
    auto ws = MakeGeneralWorkspace();
    const std::string answer = Ask(*ws, "time");
    // ctime's text has the form "Thu Jan  1 00:00:00 1970" plus a line feed, which the answer
    // lacks. The size is asserted first because the positions below are indexed without a check.
    ASSERT_EQ(answer.size(), 24u) << answer;
    EXPECT_EQ(answer[3], ' ');
    EXPECT_EQ(answer[13], ':');
    EXPECT_EQ(answer[16], ':');
}

TEST(GeneralCmds, ASecondWorkspaceKeepsTheTimeStampRunning) {
    auto first = MakeGeneralWorkspace();
    // Moves the time stamp well above zero. If creating the second workspace restarted the clock,
    // its stamp would probably fall below the one already read.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const long before = std::stol(Ask(*first, "microtimestamp"));
    auto second = MakeGeneralWorkspace();
    EXPECT_GE(std::stol(Ask(*second, "microtimestamp")), before);
    EXPECT_GE(before, 1000);
}

TEST(GeneralCmds, WaitsReachTheirTargetAndNeverHangOnBadOnes) {
    auto ws = MakeGeneralWorkspace();
    // Restarts the stamp so that the targets 3000 and 5 still lie ahead. Both waits run on the
    // same clock, so the second only waits for what remains up to 5 milliseconds.
    EXPECT_EQ(Ask(*ws, "resettimestamp"), "");
    EXPECT_EQ(Ask(*ws, "waitmicrotimestamp 3000"), "");
    EXPECT_GE(std::stol(Ask(*ws, "microtimestamp")), 3000);
    EXPECT_EQ(Ask(*ws, "waitmillitimestamp 5"), "");
    EXPECT_GE(std::stol(Ask(*ws, "millitimestamp")), 5);
    // A missing number, a word, a number too large for 32 bits and a negative one must all return
    // with an empty answer. Taken literally, 9999999999 milliseconds would block for about 116
    // days.
    for (const char* bad : {"waitmicrotimestamp", "waitmicrotimestamp soon", "waitmillitimestamp 9999999999",
                            "waitmillitimestamp -5"}) {
        EXPECT_EQ(Ask(*ws, bad), "") << bad;
    }
}

TEST(GeneralCmds, DelaysWaitAtLeastTheirCount) {
    auto ws = MakeGeneralWorkspace();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask(*ws, "microdelay 1500"), "");
    EXPECT_EQ(Ask(*ws, "millidelay 2"), "");
    // The 1500 microseconds and 2 milliseconds add up to 3500 microseconds. Only the lower limit
    // is checked, since the scheduler may make any delay longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(3500));
}

TEST(GeneralCmds, AccumulatingTimerSumsTheBracketsUntilCleared) {
    auto ws = MakeGeneralWorkspace();
    EXPECT_EQ(Ask(*ws, "timer accumulate"), "");
    // Each create has 240000 bytes of pixels to clear, so the three together should give a sum
    // above 0.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Ask(*ws, "create a FloatImage 200 300"), "");
    const std::string sum = Ask(*ws, "timer lastValue");
    EXPECT_GT(std::stol(sum), 0);
    EXPECT_EQ(Ask(*ws, "timer lastValue"), sum);  // reading does not reset while accumulating
    EXPECT_EQ(Ask(*ws, "timer single"), "");
    // Going back to single mode clears the sum, so no time from the three creates remains.
    EXPECT_EQ(Ask(*ws, "timer lastValue"), "0");
}

TEST(GeneralCmds, SetProcessPriorityAnswersTheClassBefore) {
    auto ws = MakeGeneralWorkspace();
    const std::string current = Ask(*ws, "getprocesspriority");
    // Setting the class in force needs no privilege.
    EXPECT_EQ(Ask(*ws, "setprocesspriority " + current), current);
    EXPECT_EQ(Ask(*ws, "getprocesspriority"), current);
}

TEST(GeneralCmds, RegisteringTheSetTwiceFailsOnItsFirstName) {
    auto ws = MakeGeneralWorkspace();
    korv_test::ConsoleCapture quiet;
    // Insertion stops at the first name already present, so the message depends on the order of
    // registration: putting another command ahead of opcodetest in the set changes the expected
    // text.
    EXPECT_EQ(korv_test::ErrorOf<std::exception>([&] { InsertGeneralCmds(*ws); }),
              "[CmdInterpreter::Insert] can not insert cmd opcodetest, cmd with same name already exits");
}

}  // namespace
