// The ordinal command frame: images without pixels, and the unsupported-type answer of the
// tables that reply with it.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_image_cmds.h"
#include "ops/text/fonts.h"
#include "workspace/korvsys_cmd_int.h"

namespace {

using namespace QZ_Korvcore_V3;

bool Allow() { return true; }

class OrdCommandFrame : public testing::Test {
protected:
    void SetUp() override {
        static constexpr CommandSetRegistration kSets[] = {InsertOrdImageCmds};
        std::ostringstream quiet;
        std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
        ws = std::make_unique<KorvsysCmdInt>(DefaultCallBackCmd(Allow), 1000, EchoMode::EchoOff, false, kSets,
                                             InstallFonts);
        std::cout.rdbuf(old);
        // No image without pixels enters the table; these lose theirs once inside.
        ws->InsertImage("e", std::make_unique<FloatImage>(1, 1), DisplayLUT::Stretch, "made e", true);
        ws->InsertImage("ce", std::make_unique<ComplexFloatImage>(1, 1), DisplayLUT::Stretch, "made ce", true);
        ws->GetImage("e")->Free();
        ws->GetImage("ce")->Free();
        ws->InsertImage("c", std::make_unique<ComplexFloatImage>(1, 1), DisplayLUT::Default, "made c", true);
        ws->InsertImage("b", std::make_unique<ByteImage>(1, 1), DisplayLUT::Default, "made b", true);
    }

    std::string Answer(const std::string& request) {
        try {
            return StripElapsedTime(ws->ExecRequest(request));
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    std::unique_ptr<KorvsysCmdInt> ws;
};

// The operation's own error under its own name, and the image's history stays as it was.
TEST_F(OrdCommandFrame, AnImageWithoutPixelsFailsInTheOperation) {
    const struct {
        const char* request;
        const char* error;
    } cases[] = {
        {"averagepixel e", "[AveragePixelT] image is not initialised"},
        {"countpixels e 0 1", "[CountPixelTs] image is not initialised"},
        {"countlabels e 5 1", "[CountLabels] image is not initialised"},
        {"maxlabel e", "[MaxPixel] image is not initialised"},
        {"minpixel e", "[MinPixelT] image is not initialised"},
        {"minmaxpixel e", "[MinMaxPixel] image is not initialised"},
        {"minmaxlabel e", "[MinMaxLabel] image is not initialised"},
        {"standarddeviation e", "[StandardDeviation] image is not initialised"},
        {"sumfloatpixels e", "[SumFloatPixels] image is not initialised"},
    };
    for (const auto& c : cases) EXPECT_EQ(Answer(c.request), c.error) << c.request;
    EXPECT_EQ(ws->GetHistory("e"), "made e");
}

// An unsupported image without pixels has no type name to tell: that lookup fails first.
TEST_F(OrdCommandFrame, AnUnsupportedImageWithoutPixelsFailsInTheTypeName) {
    EXPECT_EQ(Answer("maxpixel c"), "[MaxPixel] does not support image type ComplexFloatImage");
    EXPECT_EQ(Answer("maxpixel ce"), "[GetImageType] image is not initialised");
}

// The filter and edge tables answer an unsupported type in the reply and succeed; a supported
// one reaches the body as its class, in the table's order.
TEST_F(OrdCommandFrame, ReplyingTablesAnswerWithTheUnsupportedText) {
    const ImageCmd cmd{"Sobel", UnsupportedAnswer::Reply};
    for (const char* name : {"c", "b"}) {
        std::istringstream args(name);
        std::ostringstream reply;
        ForNamedImageOf(IntCmdImages{}, args, reply, *ws, cmd, [&]<class Img>(Img&, const std::string& n) {
            reply << "body " << n << ' ' << std::is_same_v<Img, ByteImage>;
        });
        EXPECT_EQ(reply.str(), name == std::string("c") ? "[Sobel] does not support image type ComplexFloatImage"
                                                        : "body b 1");
    }
}

}  // namespace
