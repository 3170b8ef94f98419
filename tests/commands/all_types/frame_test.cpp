// The shapes of the typed bodies, and the commands on images without pixels.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "tests/commands/all_types/all_type_test_support.h"
#include "tests/support/image_fixtures.h"

namespace {

using namespace QZ_Korvcore_V3;
using all_type_test::Answer;

using korv_test::ErrorOf;

// Gives each test two images that differ in size, display table and history text, so it shows at
// once whether a stored image took its properties from "src" or kept those of "old".
class CommandFrame : public testing::Test {
protected:
    void SetUp() override {
        ws = all_type_test::MakeWorkspace();
        Answer(*ws, "help");  // a current request for the history entries below
        auto src = std::make_unique<Int16Image>(1, 2);
        // PixelAt takes x before y, while the constructor takes height before width: this is the
        // second pixel of the single row.
        src->PixelAt(1, 0) = 7;
        ws->InsertImage("src", std::move(src), DisplayLUT::Clip, "made src", true);
        auto old = std::make_unique<Int16Image>(3, 3);
        ws->InsertImage("old", std::move(old), DisplayLUT::Stretch, "made old", true);
    }
    std::unique_ptr<KorvsysCmdInt> ws;
};

TEST_F(CommandFrame, AProducedImageTakesTheSourcesTableAndHistory) {
    StoreProduced<Int16Image>(*ws, "src", "dst", [&](Int16Image& result) {
        // The operation receives a result without pixels and has to size or assign it itself.
        EXPECT_FALSE(result.IsInitialised());
        result = static_cast<Int16Image&>(*ws->GetImage("src"));
    });
    EXPECT_EQ(ws->GetLUT("dst"), DisplayLUT::Clip);
    // The history is that of the source plus the current request, which is the "help" run in
    // SetUp.
    EXPECT_EQ(ws->GetHistory("dst"), "made src\nhelp");
    EXPECT_EQ(static_cast<Int16Image&>(*ws->GetImage("dst")).PixelAt(1, 0), 7);
}

// The operation throws after it has already resized its result. That result is separate from the
// stored image, so the destination keeps its pixels, history and table.
TEST_F(CommandFrame, AFailedOperationStoresNothing) {
    Image* before = ws->GetImage("old");
    EXPECT_EQ(ErrorOf([&] {
                  StoreProduced<Int16Image>(*ws, "src", "old", [](Int16Image& result) {
                      result.Resize(HeightWidth(4, 4));
                      throw QZ_Korvcore_V3::Error("Zoom", "factorX <= 0");
                  });
              }),
              "[Zoom] factorX <= 0");
    // Comparing pointers shows that the old image object itself is still there, not an equal
    // replacement.
    EXPECT_EQ(ws->GetImage("old"), before);
    EXPECT_EQ(ws->GetHistory("old"), "made old");
    EXPECT_EQ(ws->GetLUT("old"), DisplayLUT::Stretch);
}

TEST_F(CommandFrame, TheDestinationMayBeTheSource) {
    StoreProduced<Int16Image>(*ws, "src", "src", [&](Int16Image& result) {
        // The source can still be read while the result is built, because the table entry is
        // replaced only after the operation returns. The new pixel is 7 + 1 = 8, and the height
        // goes from 1 to 2.
        const auto& source = static_cast<const Int16Image&>(*ws->GetImage("src"));
        result.Resize(HeightWidth(2, 2));
        result.PixelAt(0, 0) = static_cast<short>(source.PixelAt(1, 0) + 1);
    });
    EXPECT_EQ(ws->GetImage("src")->GetHeight(), 2);
    EXPECT_EQ(static_cast<Int16Image&>(*ws->GetImage("src")).PixelAt(0, 0), 8);
    EXPECT_EQ(ws->GetHistory("src"), "made src\nhelp");
    EXPECT_EQ(ws->GetLUT("src"), DisplayLUT::Clip);
}

TEST_F(CommandFrame, AnEmptyDestinationNameIsRefusedOnInsertion) {
    // The name is checked by InsertImage, as the error prefix shows, not by StoreProduced itself.
    EXPECT_EQ(ErrorOf([&] { StoreProduced<Int16Image>(*ws, "src", "", [](Int16Image&) {}); }),
              "[KorvsysCmdInt::InsertImage] can not insert image with empty string as imageName");
    EXPECT_FALSE(ws->IsImage(""));
}

TEST_F(CommandFrame, AnInPlaceChangeAddsTheRequest) {
    // The request joins the history only after the change has succeeded. The throwing change below
    // therefore leaves "made src" alone.
    ChangeInPlace(*ws, "old", [] {});
    EXPECT_EQ(ws->GetHistory("old"), "made old\nhelp");
    EXPECT_EQ(ErrorOf([&] { ChangeInPlace(*ws, "src", [] { throw QZ_Korvcore_V3::Error("DrawLines", "line 0 outside image"); }); }),
              "[DrawLines] line 0 outside image");
    EXPECT_EQ(ws->GetHistory("src"), "made src");
}

// The texts of a command derive from its operation name; the departures are named in the row.
TEST(AllTypeDispatchTexts, UnsupportedTypeTextsDeriveFromTheOperation) {
    auto ws = all_type_test::MakeWorkspace();
    ws->InsertImage("b", std::make_unique<ByteImage>(1, 1), DisplayLUT::Default, "", true);
    struct Case {
        AllTypeDispatch cmd;
        const char* text;
    };
    // The plain row uses its operation name, the second replaces it with unsupportedName, and the
    // third puts a second blank after the bracket.
    for (const Case& c : {
             Case{{"GetPixel"}, "[GetPixel] does not support image type ByteImage"},
             Case{{.operation = "SetAllPixels", .unsupportedName = "SetAll"},
                  "[SetAll] does not support image type ByteImage"},
             Case{{.operation = "Dump", .firstWord = FirstWord::Checked, .twoBlanks = true},
                  "[Dump]  does not support image type ByteImage"},
         }) {
        // Only the text is composed here: the image name is used to look up the type, and no
        // dispatch takes place.
        EXPECT_EQ(UnsupportedTypeText(*ws, c.cmd, "b"), c.text);
    }
}

// A missing first word fails the stream only when the arguments end without a line end.
TEST(FirstWord, OnlyDumpAndLoadRefuseAFailedFirstWord) {
    auto ws = all_type_test::MakeWorkspace();
    struct Case {
        CmdIntRows rows;
        std::string_view command;
        const char* error;
    };
    // Dump and load check the read of the first word itself. The other commands go on with an
    // empty name, so their error comes from the image lookup and ends after the colon.
    for (const Case& c : {Case{PixelTextCmdRows(), "dump", "[Dump] input error"},
                          Case{PixelTextCmdRows(), "load", "[Load] input error"},
                          Case{PixelAccessCmdRows(), "getpixel", "[CheckIsImage] no image with name: "},
                          Case{ComparisonCmdRows(), "isequal", "[CheckIsImage] no image with name: "},
                          Case{ArithmeticCmdRows(), "addpixel", "[CheckIsImage] no image with name: "}}) {
        const CmdIntRow* row = nullptr;
        for (const CmdIntRow& r : c.rows)
            if (r.name == c.command) row = &r;
        // Stops the test if the group has no such command, since the row is dereferenced below.
        ASSERT_NE(row, nullptr) << c.command;
        std::istringstream args("");
        std::ostringstream reply;
        // The handler is called directly, so it gets an argument stream that is empty and has no
        // line end.
        EXPECT_EQ(ErrorOf([&] { row->handler(args, reply, ws.get()); }), c.error);
    }
}

// Images that lost their pixels inside the table (none enters it without):
// every command answers as its operation does.
TEST(ImagesWithoutPixels, AnswerWithTheOperationsErrors) {
    auto ws = all_type_test::MakeWorkspace();
    // No image without pixels enters the table; these lose theirs once inside.
    ws->InsertImage("b", std::make_unique<ByteImage>(1, 1), DisplayLUT::Clip, "", true);
    ws->InsertImage("s", std::make_unique<Int16Image>(1, 1), DisplayLUT::Clip, "", true);
    ws->InsertImage("rgb", std::make_unique<RGB888Image>(1, 1), DisplayLUT::Clip, "", true);
    // Frees the pixels through the pointer held by the table, so the names stay known and the
    // requests get past the lookup.
    for (const char* name : {"b", "s", "rgb"}) ws->GetImage(name)->Free();
    // The partner that keeps its pixel, needed to show which side of a comparison must have
    // pixels.
    ws->InsertImage("full", std::make_unique<ByteImage>(1, 1), DisplayLUT::Default, "", true);
    // The answers differ by operation. Without pixels even x = 0 is out of range, so getpixel and
    // setpixel report a coordinate. The two text commands succeed with an empty answer, and add
    // stops at the size comparison.
    const struct {
        const char* request;
        const char* answer;
    } cases[] = {
        {"dump b", "[OrdImageTConversion] src is not initialised"},
        {"dump s", "[NumImage::operator<<] image is not initialised"},
        {"dump rgb", "[NumImage::operator<<] image is not initialised"},
        {"load b 1", "[NumImage::operator>>] image is not initialised"},
        {"load s 1", "[NumImage::operator>>] image is not initialised"},
        {"getpixel s 0 0", "[GetPixel] invalid x coordinate"},
        {"setpixel s 0 0 1", "[SetPixel] invalid x coordinate"},
        {"countpixel rgb 1", "[CountPixel] image is not initialised"},
        {"setallpixels s 1", "[SetAllPixels] image is not initialised"},
        {"settozeros b", "[SetToZeros] image is not initialised"},
        {"pixelstostr s", ""},
        {"strtopixels s 1 2", ""},
        // the first image must have pixels, the second need not
        {"isequal b full", "[NumImage::operator==] image is not initialised"},
        {"testequal b full", "[NumImage::operator==] image is not initialised"},
        {"isequal full b", "false"},
        {"add b full", "[NumImage::operator +=] height and/or width do not match"},
    };
    for (const auto& c : cases) EXPECT_EQ(Answer(*ws, c.request), c.answer) << c.request;
}

TEST(Comparison, AnotherChannelCountIsUnequal) {
    auto ws = all_type_test::MakeWorkspace();
    auto a = std::make_unique<FloatImage>(1, 2);
    auto b = std::make_unique<FloatImage>(1, 2);
    // Height and width stay equal, so the channel count is what sets the two images apart.
    b->SetNrChans(2);
    ws->InsertImage("a", std::move(a), DisplayLUT::Default, "", true);
    ws->InsertImage("b", std::move(b), DisplayLUT::Default, "", true);
    EXPECT_EQ(Answer(*ws, "isequal a b"), "false");
    // The counter-check: an image compared with itself is equal, so "false" above is not the
    // answer to every request.
    EXPECT_EQ(Answer(*ws, "isequal a a"), "true");
}

// Bytes of an 8-bit image that load gives no value keep what they held.
TEST(Load, EightBitPixelsWithoutAValueKeepTheirs) {
    auto ws = all_type_test::MakeWorkspace();
    auto image = std::make_unique<Int8Image>(1, 3);
    // The third and last pixel, which the two values given to load do not reach.
    image->PixelAt(2, 0) = -9;
    ws->InsertImage("a", std::move(image), DisplayLUT::Default, "", true);
    // Two values for three pixels are no error: the answer is empty, and the text read back ends
    // with the old -9.
    EXPECT_EQ(Answer(*ws, "load a 1 2"), "");
    EXPECT_EQ(Answer(*ws, "pixelstostr a"), "1 2 -9 ");
}

}  // namespace
