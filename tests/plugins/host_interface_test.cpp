// The host side of the version-2 interface, called directly: the image handles and their type
// codes, the image operations with their ownership rules, executeCmd, and the commands a
// plug-in inserts.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/display_lut.h"
#include "core/image_classes.h"
#include "core/image_type_names.h"
#include "plugins/plugin_command.h"
#include "plugins/plugin_image.h"
#include "plugins/plugin_kv_interface.h"
#include "tests/plugins/plugin_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using QZ_PLUGIN_ENV::PluginImage;
using QZ_PLUGIN_ENV::PluginKVInterface;
using korv_test::ErrorOf;
using korv_test::kNoError;

// A handle of the plug-in's own making, which the host must not take for one of its.
struct ForeignImage : KV_Image {
    void* getPixels() override { return nullptr; }
    std::int64_t getNrPixels() override { return 0; }
    std::int64_t getBufferSize() override { return 0; }
    HeightWidth getSize() override { return {}; }
    std::int32_t getMC() override { return 1; }
    void setMC(std::int32_t) override {}
    std::int32_t getType() override { return 1; }
    KV_Image* clone() override { return new ForeignImage; }
};

class HostInterface : public ::testing::Test {
protected:
    // Declared before host, which is given a raw pointer to it: members are destroyed in reverse
    // order, so the workspace outlasts the interface that points at it.
    std::unique_ptr<KorvsysCmdInt> ws = plugin_test::MakeWorkspace();
    PluginKVInterface host{ws.get()};

    // A byte image handle with the pixels given row by row.
    KV_Image* Bytes(int height, int width, const std::vector<int>& values) {
        // Type code 1 is ByteImage, one byte a pixel. The values are copied without a length
        // check, so there must be no more than height * width of them. The handle is the caller's
        // to free.
        KV_Image* image = host.createImage(1, height, width);
        auto* p = static_cast<unsigned char*>(image->getPixels());
        for (std::size_t i = 0; i < values.size(); ++i) p[i] = static_cast<unsigned char>(values[i]);
        return image;
    }
    // Reads one byte for a pixel, so it gives the pixel values only for images of type code 1.
    static std::vector<int> Pixels(KV_Image* image) {
        const auto* p = static_cast<const unsigned char*>(image->getPixels());
        return std::vector<int>(p, p + image->getNrPixels());
    }
    static std::pair<int, int> Size(KV_Image* image) { return {image->getSize().height, image->getSize().width}; }
};

TEST_F(HostInterface, TypeCodesFollowTheirTable) {
    const char* names[] = {"ByteImage",      "Int8Image",      "Int16Image",        "Int32Image",        "FloatImage",
                           "DoubleImage",    "RGB888Image",    "RGB161616Image",    "HSV888Image",       "HSV161616Image",
                           "YUV888Image",    "YUV161616Image", "ComplexFloatImage", "ComplexDoubleImage"};
    for (int code = 1; code <= 14; ++code) {
        KV_Image* image = host.createImage(code, HeightWidth(2, 3));
        // The handle wraps the image: GetImage reaches the one inside, so its real type can be
        // compared with the code the handle reports.
        Image* made = static_cast<PluginImage*>(image)->GetImage();
        // Codes start at 1 and the array at 0, so code 1 is names[0] and code 14 is names[13].
        EXPECT_EQ(ImageTypeName(made->GetType()), std::string(names[code - 1])) << code;
        EXPECT_EQ(image->getType(), code);
        EXPECT_EQ(Size(image), std::make_pair(2, 3));
        host.deleteImage(image);
    }
    // The neighbours of the valid range 1 to 14, and a negative code. The call raises, so there is
    // no handle to free.
    for (int code : {0, 15, -1}) {
        EXPECT_EQ(ErrorOf([&] { host.createImage(code, 1, 1); }),
                  "[PluginKVInterface::createImage] invalid image type code: " + std::to_string(code));
    }
}

TEST_F(HostInterface, HandleReportsItsImage) {
    KV_Image* image = host.createImage(9, 4, 5);  // HSV888, 4 bytes a pixel
    const Image* made = static_cast<PluginImage*>(image)->GetImage();
    // The handle gives the image's own buffer and no copy. For 4 rows of 5 that is 20 pixels, and
    // at 4 bytes each 80 bytes.
    EXPECT_EQ(image->getPixels(), made->GetBuf());
    EXPECT_EQ(image->getNrPixels(), 20);
    EXPECT_EQ(image->getBufferSize(), 80);
    EXPECT_EQ(image->getMC(), 1);
    image->setMC(3);
    EXPECT_EQ(image->getMC(), 3);
    // setMC writes through to the wrapped image, so the count is not a value of the handle alone.
    EXPECT_EQ(made->GetNrChans(), 3);

    KV_Image* original = Bytes(2, 2, {1, 2, 3, 4});
    KV_Image* copy = original->clone();
    EXPECT_EQ(Pixels(copy), (std::vector<int>{1, 2, 3, 4}));
    // A clone has pixels of its own, so the copy and the original must both be deleted.
    EXPECT_NE(copy->getPixels(), original->getPixels());
    for (KV_Image* handle : {copy, original, image}) host.deleteImage(handle);
}

TEST_F(HostInterface, DeleteImageTakesNullAndRefusesForeignHandles) {
    EXPECT_EQ(ErrorOf([&] { host.deleteImage(nullptr); }), kNoError);
    // It lives on the stack, so the host must refuse it before trying to free anything.
    ForeignImage foreign;
    EXPECT_EQ(ErrorOf([&] { host.deleteImage(&foreign); }),
              "[PluginKVInterface::deleteImage] image handle not made by the host");
}

TEST_F(HostInterface, ForeignHandlesAreRefusedEverywhere) {
    ForeignImage foreign;
    // A valid partner for the two-handle calls, so a refusal of convertImage can only be due to
    // the other argument. Both its source and its target are checked.
    KV_Image* own = host.createImage(1, 2, 2);
    // Null counts as a handle not made by the host in these operations, unlike in deleteImage,
    // which accepts it. The operation name is part of the expected text, so a row also shows which
    // method refused.
    struct Case {
        const char* operation;
        std::function<void()> call;
    } const cases[] = {
        {"insertImage", [&] { host.insertImage("x", &foreign); }},
        {"convertImage", [&] { host.convertImage(&foreign, own); }},
        {"convertImage", [&] { host.convertImage(own, nullptr); }},
        {"convertImageType", [&] { host.convertImageType(&foreign, 1); }},
        {"setImageSize", [&] { host.setImageSize(nullptr, {1, 1}); }},
        {"zoomToSize", [&] { host.zoomToSize(&foreign, {1, 1}); }},
        {"zoomByFactors", [&] { host.zoomByFactors(&foreign, 1, 1); }},
        {"roi", [&] { host.roi(&foreign, 0, 0, {1, 1}); }},
        {"mirror", [&] { host.mirror(nullptr, true, true); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.call), "[PluginKVInterface::" + std::string(c.operation) + "] image handle not made by the host");
    }
    // insertImage must refuse before it touches the workspace, so the name is still free.
    EXPECT_FALSE(ws->IsImage("x"));
    host.deleteImage(own);
}

TEST_F(HostInterface, MirrorFlags) {
    // 2 rows of 3: the first flag mirrors about the x axis (rows swap), the second about the y
    // axis (columns swap), both about the centre.
    struct Case {
        bool first, second;
        std::vector<int> expected;
    } const cases[] = {
        {false, false, {1, 2, 3, 4, 5, 6}},
        {true, false, {4, 5, 6, 1, 2, 3}},
        {false, true, {3, 2, 1, 6, 5, 4}},
        {true, true, {6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        KV_Image* image = Bytes(2, 3, {1, 2, 3, 4, 5, 6});
        // mirror changes the image in place and gives no new handle, so each case starts from a
        // fresh image.
        host.mirror(image, c.first, c.second);
        EXPECT_EQ(Pixels(image), c.expected) << c.first << c.second;
        host.deleteImage(image);
    }
}

TEST_F(HostInterface, ZoomByFactorsTruncatesTheSize) {
    std::vector<int> values(25);
    // The pixel at row r and column c holds 5 * r + c, so a value in a result tells which source
    // pixel it was taken from: 12 is row 2, column 2.
    for (int i = 0; i < 25; ++i) values[i] = i;
    KV_Image* source = Bytes(5, 5, values);
    // 5 * 0.5 = 2.5 is cut to 2 in both directions.
    KV_Image* half = host.zoomByFactors(source, 0.5, 0.5);
    EXPECT_EQ(Size(half), std::make_pair(2, 2));
    EXPECT_EQ(Pixels(half), (std::vector<int>{0, 2, 10, 12}));  // rows and columns 0 and 2
    // The first factor is for the width: 5 * 1.5 = 7.5 is cut to 7 columns, while the 5 rows stay.
    KV_Image* wide = host.zoomByFactors(source, 1.5, 1);
    EXPECT_EQ(Size(wide), std::make_pair(5, 7));
    const std::vector<int> wideRow = Pixels(wide);
    // Column c comes from source column c / 1.5, cut to a whole number: column 1 gives 0.67 and
    // takes 0, column 4 gives 2.67 and takes 2, column 6 gives 4. No values are blended.
    EXPECT_EQ(std::vector<int>(wideRow.begin(), wideRow.begin() + 7), (std::vector<int>{0, 0, 1, 2, 2, 3, 4}));
    EXPECT_EQ(ErrorOf([&] { host.zoomByFactors(source, 0, 1); }), "[Zoom] factorX <= 0");
    // 5 * 0.1 = 0.5 is cut to a width of 0, which is refused rather than returned as an empty
    // image.
    EXPECT_EQ(ErrorOf([&] { host.zoomByFactors(source, 0.1, 1); }), "[Zoom] image too small");
    for (KV_Image* image : {source, half, wide}) host.deleteImage(image);
}

TEST_F(HostInterface, ZoomToSizeGivesThatSize) {
    KV_Image* source = Bytes(2, 2, {1, 2, 3, 4});
    KV_Image* zoomed = host.zoomToSize(source, {3, 4});
    EXPECT_EQ(Size(zoomed), std::make_pair(3, 4));
    // Three rows from two do not divide evenly: row r comes from r * 2 / 3 cut down, so rows 0 and
    // 1 both repeat source row 0 and row 2 takes source row 1. Each source column is simply
    // doubled.
    EXPECT_EQ(Pixels(zoomed), (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(zoomed->getType(), 1);
    host.deleteImage(zoomed);
    host.deleteImage(source);
}

TEST_F(HostInterface, RoiIsClippedToTheSource) {
    std::vector<int> values(16);
    for (int i = 0; i < 16; ++i) values[i] = i;
    KV_Image* source = Bytes(4, 4, values);
    // The corner is row 2, column 1, whose value is 4 * 2 + 1 = 9. Of the 5 by 5 asked for, only
    // rows 2 to 3 and columns 1 to 3 exist, so 2 by 3 is left.
    KV_Image* cut = host.roi(source, 2, 1, {5, 5});
    EXPECT_EQ(Size(cut), std::make_pair(2, 3));
    EXPECT_EQ(Pixels(cut), (std::vector<int>{9, 10, 11, 13, 14, 15}));
    // Column 4 is one past the last column. Clipping shortens the size only; a corner outside the
    // image is an error.
    EXPECT_EQ(ErrorOf([&] { host.roi(source, 0, 4, {1, 1}); }), "[ROI] topLeft outside image");
    host.deleteImage(cut);
    host.deleteImage(source);
}

TEST_F(HostInterface, ConvertImageTypeToBytes) {
    KV_Image* colour = host.createImage(7, 1, 2);
    auto* p = static_cast<RGB888Pixel*>(colour->getPixels());
    p[0] = RGB888Pixel(100, 200, 50);  // (30 R + 59 G + 11 B + 50) / 100
    p[1] = RGB888Pixel(255, 255, 255);
    // Gives a new handle and leaves the source as it is, so both are deleted at the end.
    KV_Image* grey = host.convertImageType(colour, 1);
    EXPECT_EQ(grey->getType(), 1);
    EXPECT_EQ(Size(grey), std::make_pair(1, 2));
    // The first pixel is 15400 / 100 = 154. White gives 25550 / 100, which whole-number division
    // cuts to 255, so the 50 added for rounding does not push it out of the byte range.
    EXPECT_EQ(Pixels(grey), (std::vector<int>{(3000 + 11800 + 550 + 50) / 100, 255}));

    // convertImage fills a handle that already exists: the target keeps its type code 3, but its 5
    // by 5 size gives way to the 1 by 2 of the source.
    KV_Image* into = host.createImage(3, 5, 5);
    host.convertImage(grey, into);
    EXPECT_EQ(into->getType(), 3);
    EXPECT_EQ(Size(into), std::make_pair(1, 2));
    // Takes height before width and changes the handle's own image instead of returning another.
    host.setImageSize(into, {3, 4});
    EXPECT_EQ(Size(into), std::make_pair(3, 4));
    for (KV_Image* image : {colour, grey, into}) host.deleteImage(image);
}

TEST_F(HostInterface, ImagesChangeHandsAsAgreed) {
    KV_Image* made = Bytes(1, 2, {7, 8});
    host.insertImage("a", made);
    // Inserting hands over the image without copying: the workspace and the handle now share one
    // buffer.
    EXPECT_EQ(ws->GetImage("a")->GetBuf(), made->getPixels());
    // The caller names no display LUT, so the one that suits the image is stored, with an empty
    // history.
    EXPECT_EQ(ws->GetLUT("a"), DefaultLUTForImage(*ws->GetImage("a")));
    EXPECT_EQ(ws->GetHistory("a"), "");
    // Once the workspace holds it, the handle can neither hand it on again nor free it.
    EXPECT_EQ(ErrorOf([&] { host.insertImage("b", made); }), "[PluginKVInterface::insertImage] image belongs to the workspace");
    // Frees only the handle here, since the image is the workspace's by now; the pixel read next
    // shows that it survived. The coordinates are x and y, so 1 0 is the second pixel.
    host.deleteImage(made);
    EXPECT_EQ(plugin_test::Answer(*ws, "getpixel a 1 0"), "8");

    // A new handle over the workspace's image, not a clone, so writing to its pixels would change
    // the stored image.
    KV_Image* got = host.getImage("a");
    EXPECT_EQ(got->getPixels(), ws->GetImage("a")->GetBuf());
    delete got;  // the handle only
    EXPECT_EQ(ErrorOf([&] { host.getImage("nope"); }),
              "[KorvsysCmdInt::GetImage] can not get image, no image with name: nope");

    // Replacing, and what cannot be stored.
    KV_Image* second = Bytes(1, 1, {9});
    // A name already in use is no error: the new image takes the place of the old one.
    host.insertImage("a", second);
    delete second;
    EXPECT_EQ(plugin_test::Answer(*ws, "getpixel a 0 0"), "9");
    // An image of 0 by 0 can be made, but the workspace does not take it.
    KV_Image* empty = host.createImage(1, 0, 0);
    EXPECT_EQ(ErrorOf([&] { host.insertImage("e", empty); }), "[PluginKVInterface::insertImage] image has no pixels");
    KV_Image* unnamed = Bytes(1, 1, {1});
    EXPECT_EQ(ErrorOf([&] { host.insertImage("", unnamed); }),
              "[KorvsysCmdInt::InsertImage] can not insert image with empty string as imageName");
    host.deleteImage(empty);
    host.deleteImage(unnamed);  // still the plug-in's after the refusal
}

TEST_F(HostInterface, ExecuteCmdReturnsTheErrorOrTheAnswer) {
    // A marker to show that a failing command leaves the answer pointer alone. A caller must look
    // at the returned error before using the answer.
    const char* answer = "untouched";
    const char* error = host.executeCmd("nosuchcommand", "1 2", &answer);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "[CmdInterpreter::Execute] no command with name: nosuchcommand");
    EXPECT_STREQ(answer, "untouched");
    // Null means success, and the answer is then a text even when there is nothing to say: empty,
    // not null.
    EXPECT_EQ(host.executeCmd("create", "img ByteImage 2 3", &answer), nullptr);
    EXPECT_STREQ(answer, "");
    // create takes the height before the width, so "2 3" gives a width of 3.
    EXPECT_EQ(host.executeCmd("getwidth", "img", &answer), nullptr);
    EXPECT_STREQ(answer, "3");
}

TEST_F(HostInterface, ExecuteCmdTextsAreKeptPerThread) {
    // The answer pointer may be null when the caller does not want the answer.
    const char* error = host.executeCmd("nosuchcommand", "", nullptr);
    // The other thread runs a succeeding and a failing command. With one text shared by all
    // threads, its error would replace the one still held here. Its own texts are checked while it
    // is still running, as they belong to it.
    std::thread other([&] {
        const char* answer = nullptr;
        EXPECT_EQ(host.executeCmd("getprecision", "", &answer), nullptr);
        EXPECT_STREQ(answer, "6");
        EXPECT_STREQ(host.executeCmd("alsonosuchcommand", "", &answer),
                     "[CmdInterpreter::Execute] no command with name: alsonosuchcommand");
    });
    // Joined before the first error is read again, so that both calls of the other thread have
    // surely happened by then.
    other.join();
    EXPECT_STREQ(error, "[CmdInterpreter::Execute] no command with name: nosuchcommand");
}

// A plug-in command that records what it receives and answers as told.
struct RecordingCommand : KV_PluginCommand {
    const char* execute(const char* arguments) override {
        received = arguments;
        return answer;
    }
    const char* getLastError() override { return "[my plug-in] it failed"; }
    // A copy, so the test does not depend on how long the caller keeps the argument text.
    std::string received;
    // Null reports a failure, and the text is then taken from getLastError; an empty text is a
    // normal answer.
    const char* answer = "";
};

TEST_F(HostInterface, InsertedCommandsRunThePlugInObject) {
    RecordingCommand command;
    {
        plugin_test::Capture out(std::cout);
        host.insertCommand(&command, "MyCmd", "<words>", false);
        // 22 is the length of "insert command:  MyCmd". The text is padded to 77 columns so that
        // the right edge of the frame lines up whatever the name.
        EXPECT_EQ(out.Text(), "║ insert command:  MyCmd" + std::string(77 - 22, ' ') + "║\n");
    }
    EXPECT_EQ(plugin_test::Answer(*ws, "mycmd  a \"b c\""), "");
    // The arguments arrive raw: leading blanks and quotes are kept and the line end is still
    // there. Splitting them is left to the plug-in.
    EXPECT_EQ(command.received, "  a \"b c\"\n");
    command.answer = "x {not a time}";
    // ExecRequest adds the time in braces after the answer. The answer's own braces must not be
    // mistaken for it and have to come through unchanged.
    EXPECT_EQ(ws->ExecRequest("mycmd"), "x {not a time}{0 us}\n");
    command.answer = nullptr;
    EXPECT_EQ(plugin_test::Answer(*ws, "mycmd"), "[my plug-in] it failed");

    // A name already taken: no framed line.
    plugin_test::Capture out(std::cout);
    // The last argument says whether a command may be replaced. With false the interpreter's own
    // error comes out, and the line is printed only after a successful insert. MyCmd and mycmd are
    // the same name here.
    EXPECT_NE(ErrorOf<CmdInterpreter::Error>([&] { host.insertCommand(&command, "mycmd", "", false); }), kNoError);
    EXPECT_EQ(out.Text(), "");
    // With true the same name is accepted, so nothing is raised.
    host.insertCommand(&command, "mycmd", "", true);
}

TEST_F(HostInterface, GetCameraIsNotOffered) {
    plugin_test::Capture err(std::cerr);
    // Reports on cerr and returns null instead of raising, so a plug-in has to check the pointer.
    EXPECT_EQ(host.getCamera("cam"), nullptr);
    EXPECT_EQ(err.Text(), "PluginKVInterface::getCamera called, but not yet implemented\n");
}

}  // namespace
