// The legacy interface called directly: the callbacks with their error wrapping, and the
// runner of legacy command functions.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/image_classes.h"
#include "plugins/legacy_interface.h"
#include "tests/plugins/plugin_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using namespace QZ_PLUGIN_ENV;
using korv_test::ErrorOf;

constexpr const char* kNoWorkspace = "cmdInt parameter not specified, QZ_PlugInInitialize not correctly executed ??";

class LegacyInterface : public ::testing::Test {
protected:
    std::unique_ptr<KorvsysCmdInt> ws = plugin_test::MakeWorkspace();
};

// What the last legacy command function received, and what it is to give back.
struct Call {
    std::vector<std::string> words;
    void* workspace = nullptr;
    std::int32_t status = 0;
    const char* result = nullptr;  // copied into a text from PlugInCreateString
} call;

// Passed on as a plain function, so it cannot capture anything; it talks to the tests through the
// file-wide call. That state outlives a test, which is why the tests reset it with call = {}
// before relying on it.
std::int32_t Recorder(std::int32_t argc, char** argv, char** result, void* workspace) {
    // argv holds the arguments only; the command's name is not among them.
    call.words.assign(argv, argv + argc);
    call.workspace = workspace;
    // With no result text *result is left untouched, which the runner must tell apart from an
    // empty text.
    if (call.result != nullptr) {
        *result = PlugInCreateString(static_cast<std::int32_t>(std::strlen(call.result)));
        // Fits because PlugInCreateString reserves one byte more than asked for the terminating
        // zero.
        std::strcpy(*result, call.result);
    }
    return call.status;
}

std::string RunLegacy(KorvsysCmdInt& ws, const std::string& arguments) {
    std::istringstream args(arguments);
    std::ostringstream reply;
    // A clone is run rather than the command itself, so name, function and workspace must all
    // survive cloning. A failure leaves as an exception and no reply is returned.
    PlugInCmdIntCommand("legacycmd", Recorder, &ws).Clone()->Run(args, reply);
    return reply.str();
}

TEST_F(LegacyInterface, CommandWordsIgnoreQuotes) {
    call = {};
    EXPECT_EQ(RunLegacy(*ws, " one \"two three\"\n"), "");
    // Words are split at blanks alone: the quoted text falls into two words and the quotes stay in
    // them.
    EXPECT_EQ(call.words, (std::vector<std::string>{"one", "\"two", "three\""}));
    EXPECT_EQ(call.workspace, ws.get());
    RunLegacy(*ws, "");
    EXPECT_TRUE(call.words.empty());
}

TEST_F(LegacyInterface, CommandResults) {
    // Status 0 makes the result the answer, with null read as empty. Any other status, negative
    // ones too, raises an error under the command's name: with the result as its text, with a
    // stock text for null, and with the bare prefix for an empty result.
    struct Case {
        std::int32_t status;
        const char* result;
        std::string answer;
        std::string error;
    } const cases[] = {
        {0, nullptr, "", korv_test::kNoError},
        {0, "done", "done", korv_test::kNoError},
        {0, "", "", korv_test::kNoError},
        {1, "it broke", "", "[legacycmd] it broke"},
        {1, nullptr, "", "[legacycmd] An error occured in plugin dll"},
        {-7, "", "", "[legacycmd] "},
    };
    for (const Case& c : cases) {
        call = {};
        call.status = c.status;
        call.result = c.result;
        std::string answer;
        EXPECT_EQ(ErrorOf([&] { answer = RunLegacy(*ws, "x"); }), c.error) << c.status;
        // On an error the assignment in the lambda is not reached, so answer is still empty.
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(LegacyInterface, ExecuteCmdNeedsRoomForTheTerminatingZero) {
    char buffer[16];
    // Filled with a marker so that the checks below can see which bytes were written.
    std::memset(buffer, '#', sizeof buffer);
    // Ten characters need 11 bytes, so a size of 10 is refused before anything is written. The
    // name stands twice in the error because the function raises it with its own prefix and then
    // wraps it like any other.
    EXPECT_EQ(ErrorOf([&] { QZ_ExecuteCmd("$v = \"0123456789\"", buffer, 10, ws.get()); }),
              "[QZ_ExecuteCmd] [QZ_ExecuteCmd] maxSizeResult is too small, should be greater than 10");
    EXPECT_EQ(buffer[0], '#');
    QZ_ExecuteCmd("$v = \"0123456789\"", buffer, 11, ws.get());
    EXPECT_STREQ(buffer, "0123456789");
    // The text takes bytes 0 to 9 and the zero byte 10; byte 11 must still be the marker.
    EXPECT_EQ(buffer[11], '#');
}

TEST_F(LegacyInterface, CallbacksWrapTheirErrors) {
    char buffer[64];
    std::int32_t code = 0, height = 0, width = 0;
    // A callback puts its name before the library error it catches, so an error from deeper down
    // shows two different names and one of its own shows the same name twice. An interpreter error
    // loses its text for a stock one.
    struct Case {
        std::function<void()> call;
        std::string error;
    } const cases[] = {
        {[&] { QZ_ExecuteCmd("getpixel nosuch 0 0", buffer, 64, ws.get()); },
         "[QZ_ExecuteCmd] [CheckIsImage] no image with name: nosuch"},
        // Not a library error: the interpreter's own.
        {[&] { QZ_ExecuteCmd("nosuchcommand", buffer, 64, ws.get()); }, "[QZ_ExecuteCmd] An error occured\n"},
        {[&] { QZ_ExecuteCmd("nop", buffer, 64, nullptr); }, "[QZ_ExecuteCmd] [QZ_ExecuteCmd] " + std::string(kNoWorkspace)},
        {[&] { PlugInGetImage("nope", &code, &height, &width, ws.get()); },
         "[PlugInGetImage] [KorvsysCmdInt::GetImage] can not get image, no image with name: nope"},
        {[&] { PlugInGetImage("nope", &code, &height, &width, nullptr); },
         "[PlugInGetImage] [PlugInGetImage] " + std::string(kNoWorkspace)},
        {[&] { PlugInCreateImage("i", 1, 2, 2, nullptr); },
         "[PlugInCreateImage] [PlugInCreateImage] " + std::string(kNoWorkspace)},
        {[&] { PlugInCreateImage("i", 0, 2, 2, ws.get()); },
         "[PlugInCreateImage] [CreateImageFromTypeCode] invalid image type code: 0"},
        {[&] { PlugInCreateImage("i", 15, 2, 2, ws.get()); },
         "[PlugInCreateImage] [CreateImageFromTypeCode] invalid image type code: 15"},
        {[&] { PlugInCreateImage("i", 1, 0, 2, ws.get()); },
         "[PlugInCreateImage] [PlugInCreateImage] invalid image size: 0 x 2"},
        {[&] { PlugInCreateImage("", 1, 2, 2, ws.get()); },
         "[PlugInCreateImage] [KorvsysCmdInt::InsertImage] can not insert image with empty string as imageName"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error);
    // None of the refused creations may leave an image behind.
    EXPECT_FALSE(ws->IsImage("i"));
}

TEST_F(LegacyInterface, GetImageGivesTheBufferAndItsShape) {
    // Height and width differ so that swapped outputs would be noticed. Code 14 is the highest
    // one.
    ws->InsertImage("c", std::make_unique<ComplexDoubleImage>(4, 6), DisplayLUT::Default, "", false);
    std::int32_t code = 0, height = 0, width = 0;
    void* pixels = PlugInGetImage("c", &code, &height, &width, ws.get());
    // The plug-in gets the workspace's own buffer, so it must not free it.
    EXPECT_EQ(pixels, ws->GetImage("c")->GetBuf());
    EXPECT_EQ(code, 14);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(width, 6);
}

TEST_F(LegacyInterface, CreateImageReplacesAndStretches) {
    // Differs from the new image in type, size and LUT, so the checks below can tell that all of
    // them were replaced.
    ws->InsertImage("i", std::make_unique<ByteImage>(1, 1), DisplayLUT::Clip, "", false);
    auto* pixels = static_cast<float*>(PlugInCreateImage("i", 5, 2, 3, ws.get()));
    EXPECT_EQ(pixels, ws->GetImage("i")->GetBuf());
    // Index 5 in rows of 3 is row 1, column 2, which getpixel names as x 2, y 1.
    pixels[5] = 77.5f;
    EXPECT_EQ(plugin_test::Answer(*ws, "gettype i"), "FloatImage");
    EXPECT_EQ(plugin_test::Answer(*ws, "getpixel i 2 1"), "77.5");
    EXPECT_EQ(ws->GetLUT("i"), DisplayLUT::Stretch);
    EXPECT_EQ(ws->GetHistory("i"), "PlugInCreateImage");
}

TEST_F(LegacyInterface, CreateStringIsAnEmptyTextOneByteLonger) {
    // Length 0 still yields one byte, holding the terminating zero. The text is released with
    // free, not delete.
    char* text = PlugInCreateString(0);
    EXPECT_STREQ(text, "");
    std::free(text);
    text = PlugInCreateString(5);
    std::strcpy(text, "12345");
    std::free(text);
    // A negative length ends in an error, not in a null pointer the caller would have to check.
    EXPECT_EQ(ErrorOf([] { PlugInCreateString(-1); }), "[PlugInCreateString] Out of memory\n");
}

TEST_F(LegacyInterface, InsertCmdBindsTheRecordedWorkspace) {
    SetRecordedWorkspace(ws.get());
    {
        plugin_test::Capture out(std::cout);
        PlugInInsertCmd(Recorder, "autocmd", "<x>", ws.get(), false);
        EXPECT_EQ(out.Text(), "║ insert command:  autocmd" + std::string(77 - 24, ' ') + "║\n");
    }
    call = {};
    call.result = "from auto";
    EXPECT_EQ(plugin_test::Answer(*ws, "autocmd a b"), "from auto");
    EXPECT_EQ(call.workspace, ws.get());
    EXPECT_EQ(call.words, (std::vector<std::string>{"a", "b"}));
    // The line comes first; the name is taken.
    plugin_test::Capture out(std::cout);
    EXPECT_NE(ErrorOf<CmdInterpreter::Error>([&] { PlugInInsertCmd(Recorder, "autocmd", "", ws.get(), false); }),
              korv_test::kNoError);
    // Unlike insertCommand of the newer interface, the line is printed before the name is checked,
    // so it appears even though the insert fails.
    EXPECT_EQ(out.Text(), "║ insert command:  autocmd" + std::string(77 - 24, ' ') + "║\n");
    // The recorded workspace is not part of the fixture; left set, it would point at a destroyed
    // workspace once this test ends.
    SetRecordedWorkspace(nullptr);
}

}  // namespace
