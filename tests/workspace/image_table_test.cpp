/*
 * Tests the table in which a workspace keeps images by name, together with each image's display
 * code and history. Insertion takes an image over through a unique pointer and hands nothing over
 * when it fails; an image class that counts its deletions makes this ownership visible. History
 * tests swap the fixture's workspace for one with a chosen limit and two small commands, then run
 * request lines so that there is a request to record. The last part repeats the typed checks for
 * every class in the image list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/display_lut.h"
#include "core/image_dispatch.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::AddCommand;
using korv_test::ErrorOf;
using korv_test::MakeWorkspace;

// A byte image that counts its deletions.
class TrackedImage : public ByteImage {
public:
    // Static, so the count outlives the images and also the test; the fixture sets it back to 0.
    static inline int deleted = 0;
    TrackedImage() : ByteImage(2, 3) {}
    ~TrackedImage() override { ++deleted; }
};

// The default size is not empty on purpose, since the table refuses images without pixels.
std::unique_ptr<Image> Bytes(int height = 2, int width = 3) { return std::make_unique<ByteImage>(height, width); }

// "touch <image>" records the request in the image's history, as a command wrapper does.
void Touch(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string name;
    args >> name;
    // The request text is not passed along: the workspace adds the line it is executing, so this
    // form has to run inside a request to record one.
    ws->AddToHistory(name);
}
void CopyHistory(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string name, source;
    args >> name >> source;
    // With a second name the history of that image is added instead of the running request.
    ws->AddToHistory(name, source);
}

class ImageTableTest : public ::testing::Test {
protected:
    void SetUp() override { TrackedImage::deleted = 0; }
    void MakeWorkspaceWithHistory(int maxHistorySize) {
        // The former workspace is destroyed here along with its images, so pointers taken from it
        // dangle, and the commands must be added again to the new one.
        ws = MakeWorkspace(maxHistorySize);
        AddCommand(*ws, "touch", Touch);
        AddCommand(*ws, "copyhistory", CopyHistory);
    }
    std::unique_ptr<KorvsysCmdInt> ws = MakeWorkspace();
};

// An image whose pixels live in a block it does not own (pinned into an OpenCL buffer) can be
// neither deleted nor replaced; renaming it keeps it, and once it owns its block again it goes.
TEST_F(ImageTableTest, APinnedImageIsNeitherDeletedNorReplaced) {
    // Six bytes fit the 2 by 3 image exactly. The vector ends with the test body, before the
    // fixture's workspace, so the image must have left this block by then.
    std::vector<unsigned char> lent(6);
    ws->InsertImage("p", Bytes(), DisplayLUT::Default, "", false);
    ws->InsertImage("q", Bytes(), DisplayLUT::Default, "", false);
    Image* pinned = ws->GetImage("p");
    pinned->SetBuf(lent.data(), 2, 3, true, false);
    const std::string refusal = " image p is pinned by cl_pinimage, use cl_unpinImage first";
    EXPECT_EQ(ErrorOf([&] { ws->EraseImage("p"); }), "[KorvsysCmdInt::EraseImage]" + refusal);
    EXPECT_EQ(ErrorOf([&] { ws->InsertImage("p", Bytes(), DisplayLUT::Default, "", true); }),
              "[KorvsysCmdInt::InsertImage]" + refusal);
    // Renaming onto an existing name deletes the image stored there, so it is refused for the same
    // reason as a replacement.
    EXPECT_EQ(ErrorOf([&] { ws->ChangeImageName("q", "p"); }), "[KorvsysCmdInt::ChangeImageName]" + refusal);
    EXPECT_EQ(ErrorOf([&] { ws->EraseAllImages(); }), "[KorvsysCmdInt::EraseAllImages]" + refusal);
    // The refusal comes before anything is deleted, so even the image that could have been erased
    // is still there.
    EXPECT_TRUE(ws->IsImage("q"));
    // The same object may come back under its name, and may move to another name.
    ws->InsertImage("p", std::unique_ptr<Image>(pinned), DisplayLUT::Default, "", true);
    ws->ChangeImageName("p", "r");
    EXPECT_EQ(ws->GetImage("r"), pinned);
    // 16 bytes are needed where the lent block has 6, so the image cannot stay in it, and erasing
    // is allowed again.
    pinned->Resize(HeightWidth(4, 4));  // a block of its own again
    ws->EraseAllImages();
    EXPECT_FALSE(ws->IsImage("r"));
}

TEST_F(ImageTableTest, ReplacingDeletesTheOldImageAndReinsertingKeepsIt) {
    ws->InsertImage("a", std::make_unique<TrackedImage>(), DisplayLUT::Stretch, "", false);
    Image* first = ws->GetImage("a");
    // For a moment two owners hold the same object. The table has to recognise its own image, or
    // it would delete the one it is about to store. The display code is updated all the same.
    ws->InsertImage("a", std::unique_ptr<Image>(first), DisplayLUT::Clip, "h", true);  // the same object again
    EXPECT_EQ(TrackedImage::deleted, 0);
    EXPECT_EQ(ws->GetImage("a"), first);
    EXPECT_EQ(ws->GetLUT("a"), DisplayLUT::Clip);

    ws->InsertImage("a", std::make_unique<TrackedImage>(), DisplayLUT::Stretch, "", true);
    // One deletion for the image that was replaced; the newcomer lives until it is erased below,
    // which makes two.
    EXPECT_EQ(TrackedImage::deleted, 1);
    ws->EraseImage("a");
    EXPECT_EQ(TrackedImage::deleted, 2);
    EXPECT_FALSE(ws->IsImage("a"));
}

TEST_F(ImageTableTest, FailedInsertionLeavesTheImageWithTheCaller) {
    ws->InsertImage("a", Bytes(), DisplayLUT::Stretch, "old", false);
    auto offered = std::make_unique<TrackedImage>();
    TrackedImage* raw = offered.get();
    // The last argument decides about a name in use: false refuses, true replaces.
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->InsertImage("a", std::move(offered), DisplayLUT::Clip, "new", false); }),
              "[KorvsysCmdInt::InsertImage] can not insert image a, image with same name already exists");
    // Reading the pointer after the move is intended. The move is just a cast, and a refused
    // insertion must leave the pointer as it was, so the caller can try again.
    EXPECT_EQ(offered.get(), raw);
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->InsertImage("", std::move(offered), DisplayLUT::Clip, "", true); }),
              "[KorvsysCmdInt::InsertImage] can not insert image with empty string as imageName");
    EXPECT_EQ(offered.get(), raw);
    EXPECT_EQ(TrackedImage::deleted, 0);
    // The stored entry keeps its display code and history as well, so a refusal changes nothing in
    // the table.
    EXPECT_EQ(ws->GetLUT("a"), DisplayLUT::Stretch);
    EXPECT_EQ(ws->GetHistory("a"), "old");
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->InsertImage("b", std::unique_ptr<Image>(), DisplayLUT::Clip, "", true); }),
              "[KorvsysCmdInt::InsertImage] can not insert image b, no image object given");

    ws->InsertImage("b", std::move(offered), DisplayLUT::Clip, "", false);  // success takes it over
    EXPECT_EQ(offered, nullptr);
    EXPECT_EQ(ws->GetImage("b"), raw);
}

TEST_F(ImageTableTest, LookUpErrors) {
    // The wrapper type lets one table hold calls with different results. The workspace is empty,
    // so each call fails on the name x.
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { ws->GetImage("x"); }, "[KorvsysCmdInt::GetImage] can not get image, no image with name: x"},
        {[&] { ws->EraseImage("x"); }, "[KorvsysCmdInt::EraseImage] can not erase image, no image with name: x"},
        {[&] { ws->ChangeImageName("x", "y"); },
         "[KorvsysCmdInt::ChangeImageName] can not change imageName, no image with name: x"},
        {[&] { ws->GetLUT("x"); }, "[KorvsysCmdInt::SetLUT] can get displayLUT, no image with name: x"},
        {[&] { ws->SetLUT("x", DisplayLUT::Clip); }, "[KorvsysCmdInt::SetLUT] can set displayLUT, no image with name: x"},
        {[&] { ws->GetHistory("x"); }, "[KorvsysCmdInt::GetHistory] can not get history, no image with name: x"},
        {[&] { ws->AddToHistory("x"); }, "[KorvsysCmdInt::AddToHistory] no image with name: x"},
        {[&] { ws->CheckIsImage("x"); }, "[CheckIsImage] no image with name: x"},
        {[&] { GetImageTypeByName(*ws, "x"); }, "[KorvsysCmdInt::GetImage] can not get image, no image with name: x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf<std::exception>(c.call), c.text);
    std::ostringstream reply;
    // The form that takes a stream does not throw: it returns false and writes the same message
    // with a line end.
    EXPECT_FALSE(ws->CheckIsImage("x", reply));
    EXPECT_EQ(reply.str(), "[CheckIsImage] no image with name: x\n");
}

TEST_F(ImageTableTest, RenameMovesTheEntry) {
    ws->InsertImage("a", std::make_unique<TrackedImage>(), DisplayLUT::Clip, "made a", false);
    ws->InsertImage("b", std::make_unique<TrackedImage>(), DisplayLUT::Stretch, "", false);
    Image* a = ws->GetImage("a");
    // Renaming to its own name must do nothing; clearing the target first would delete the very
    // image being renamed.
    ws->ChangeImageName("a", "a");
    EXPECT_EQ(ws->GetImage("a"), a);
    ws->ChangeImageName("a", "b");  // the image stored under b goes
    EXPECT_EQ(TrackedImage::deleted, 1);
    EXPECT_FALSE(ws->IsImage("a"));
    EXPECT_EQ(ws->GetImage("b"), a);
    // Display code and history travel with the image, and those of the overwritten b are gone.
    EXPECT_EQ(ws->GetLUT("b"), DisplayLUT::Clip);
    EXPECT_EQ(ws->GetHistory("b"), "made a");
}

TEST_F(ImageTableTest, DefaultDisplayCodeIsResolvedOnInsertion) {
    auto binary = std::make_unique<ByteImage>(2, 2);
    // The code is derived from the pixels: a value of 1 here gives Binary, while the 7 further
    // down is compared with what the default rule itself returns.
    binary->PixelAt(1, 1) = 1;
    ws->InsertImage("binary", std::move(binary), DisplayLUT::Default, "", false);
    EXPECT_EQ(ws->GetLUT("binary"), DisplayLUT::Binary);

    auto grey = std::make_unique<ByteImage>(2, 2);
    grey->PixelAt(0, 1) = 7;
    // Worked out before the insertion, because the pointer is null once the table has taken the
    // image.
    const DisplayLUT expected = DefaultLUTForImage(*grey);
    ws->InsertImage("grey", std::move(grey), DisplayLUT::Default, "", false);
    EXPECT_EQ(ws->GetLUT("grey"), expected);

    // An image without pixels is refused: the caller keeps it and the table is unchanged.
    auto empty = std::make_unique<ByteImage>();
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->InsertImage("grey", std::move(empty), DisplayLUT::Default, "", true); }),
              "[KorvsysCmdInt::InsertImage] can not insert image grey, image has no pixels");
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(ws->GetLUT("grey"), expected);
}

TEST_F(ImageTableTest, DisplayCodesAreStoredAsGiven) {
    ws->InsertImage("a", Bytes(), DisplayLUT::FloatLog, "", false);
    EXPECT_EQ(ws->GetLUT("a"), DisplayLUT::FloatLog);
    // Default is resolved on insertion but not here, so it can be read back as it is. A code is
    // not checked against the image type either, as FloatLog on a byte image shows.
    ws->SetLUT("a", DisplayLUT::Default);
    EXPECT_EQ(ws->GetLUT("a"), DisplayLUT::Default);
}

TEST_F(ImageTableTest, InfoAndListings) {
    ws->InsertImage("img", Bytes(480, 640), DisplayLUT::Stretch, "", false);
    ws->InsertImage("B", std::make_unique<FloatImage>(1, 2), DisplayLUT::Stretch, "", false);
    EXPECT_EQ(ws->ImageInfo("img"), "img ByteImage (480x640)\n");
    // An unknown name gives a message as the result here, not an exception.
    EXPECT_EQ(ws->ImageInfo("nope"), "[ImageInfo] no image with name: nope\n");
    // Sizes read height by width. The order follows the names, not the insertion, and capital
    // letters sort before small ones, so B precedes img.
    EXPECT_EQ(ws->ListImages(), "B FloatImage (1x2)\nimg ByteImage (480x640)\n");
    EXPECT_EQ(GetImageTypeByName(*ws, "B"), "FloatImage");
    EXPECT_TRUE(ws->CheckIsImage("B"));

    // An image without pixels would break every listing: it never enters the table.
    EXPECT_EQ(ErrorOf<std::exception>(
                  [&] { ws->InsertImage("empty", std::make_unique<ByteImage>(), DisplayLUT::Stretch, "", false); }),
              "[KorvsysCmdInt::InsertImage] can not insert image empty, image has no pixels");
    EXPECT_EQ(ws->ListImages(), "B FloatImage (1x2)\nimg ByteImage (480x640)\n");
    ws->EraseAllImages();
    EXPECT_EQ(ws->ListImages(), "");
}

TEST_F(ImageTableTest, HistoryRecordsRequests) {
    MakeWorkspaceWithHistory(1000);
    ws->InsertImage("img", Bytes(), DisplayLUT::Stretch, "", false);
    EXPECT_EQ(ws->GetHistory("img"), "");
    ws->ExecRequest("touch img");
    EXPECT_EQ(ws->GetHistory("img"), "touch img");
    // The history is read without its final line end. Insertion adds that back, or the next
    // request would be glued to the last line.
    ws->InsertImage("copy", Bytes(), DisplayLUT::Stretch, ws->GetHistory("img"), false);  // the line end comes back
    ws->ExecRequest("touch   copy");
    // The request is stored as typed, with its three spaces.
    EXPECT_EQ(ws->GetHistory("copy"), "touch img\ntouch   copy");
}

TEST_F(ImageTableTest, HistoryTruncationKeepsTheOldestHalf) {
    MakeWorkspaceWithHistory(100);
    const std::string old(149, 'h');  // stored with its line end: 150 characters
    ws->InsertImage("img", Bytes(), DisplayLUT::Stretch, old, false);
    ws->ExecRequest("touch img");
    // 150 is over 100, so the first 50 characters, half the maximum, survive. With 32 for the
    // marker line and 10 for the new request the length is 92.
    EXPECT_EQ(ws->GetHistory("img"), "**** history truncated ********\n" + old.substr(0, 50) + "touch img");
    ws->ExecRequest("touch img");  // 92 characters, not over the maximum: appended
    // The length is compared before the new line is added, which is how the text could reach 102
    // in the previous step.
    ws->ExecRequest("touch img");  // 102: truncated again, the markers stack in front
    // The 50 characters kept now begin with the old marker, which takes 32 and leaves 18 of the
    // original text.
    EXPECT_EQ(ws->GetHistory("img"), "**** history truncated ********\n**** history truncated ********\n" +
                                         old.substr(0, 18) + "touch img");
}

TEST_F(ImageTableTest, HistoryOfAnotherImageIsCopiedAsABlock) {
    MakeWorkspaceWithHistory(1000);
    ws->InsertImage("src", Bytes(), DisplayLUT::Stretch, "a\nb", false);
    ws->InsertImage("blank", Bytes(), DisplayLUT::Stretch, "", false);
    ws->InsertImage("dst", Bytes(), DisplayLUT::Stretch, "start", false);
    ws->ExecRequest("copyhistory dst src");
    // The copied lines are indented with dashes and framed by the source name, so they can be told
    // from the image's own requests.
    EXPECT_EQ(ws->GetHistory("dst"), "start\n****src\n----a\n----b\n****src");
    ws->InsertImage("dst", Bytes(), DisplayLUT::Stretch, "", true);
    ws->ExecRequest("copyhistory dst blank");
    // An empty source still gets one dash prefix, so the closing frame follows it on the same
    // line.
    EXPECT_EQ(ws->GetHistory("dst"), "****blank\n----****blank");

    // Both names are checked, the source as well as the target.
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->AddToHistory("dst", "nosuch"); }),
              "[KorvsysCmdInt::AddToHistory] no image with name: nosuch");
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->AddToHistory("nosuch", "src"); }),
              "[KorvsysCmdInt::AddToHistory] no image with name: nosuch");
}

TEST_F(ImageTableTest, CopiedHistoryTooLongLeavesANote) {
    MakeWorkspaceWithHistory(20);
    ws->InsertImage("src", Bytes(), DisplayLUT::Stretch, "0123456789", false);
    ws->InsertImage("dst", Bytes(), DisplayLUT::Stretch, "abcdefghi", false);  // 10 + 11 = 21: too long
    ws->AddToHistory("dst", "src");
    // The limit decides whether the block is copied but does not bound the result: the note alone
    // is longer than 20 characters. The target's own text stays whole.
    EXPECT_EQ(ws->GetHistory("dst"), "abcdefghi\n***** history of src is truncated");
}

TEST_F(ImageTableTest, HistoryDisabledOrUnbounded) {
    MakeWorkspaceWithHistory(0);
    ws->InsertImage("img", Bytes(), DisplayLUT::Stretch, "kept", false);
    EXPECT_EQ(ws->GetHistory("img"), "*** History is disabled");
    // With a limit of 0 the answer comes before the name is looked up, so an unknown image is no
    // error.
    EXPECT_EQ(ws->GetHistory("nosuch"), "*** History is disabled");
    // Both calls must return quietly; an exception would fail the test.
    ws->AddToHistory("nosuch");
    ws->AddToHistory("nosuch", "img");

    // Converted to unsigned, -1 becomes the largest value, so 5000 characters are still under the
    // limit.
    MakeWorkspaceWithHistory(-1);  // compared unsigned: never truncates
    const std::string old(5000, 'h');
    ws->InsertImage("img", Bytes(), DisplayLUT::Stretch, old, false);
    ws->ExecRequest("touch img");
    EXPECT_EQ(ws->GetHistory("img"), old + "\ntouch img");
}

TEST_F(ImageTableTest, NamedTypedChecks) {
    ws->InsertImage("a", std::make_unique<Int8Image>(1, 1), DisplayLUT::Stretch, "", false);
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->CheckIsByteImage("a"); }), "[void CheckIsByteImage] image a is not of type ByteImage");
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->CheckIsByteImage("zz"); }), "[void CheckIsByteImage] no image with name: zz");
    // On success the throwing form returns the stored image itself, already typed.
    EXPECT_EQ(ws->CheckIsInt8Image("a"), ws->GetImage("a"));
    std::ostringstream reply;
    EXPECT_FALSE(ws->CheckIsFloatImage("a", reply));
    EXPECT_FALSE(ws->CheckIsComplexDoubleImage("zz", reply));
    // The stream form appends, so messages of several checks collect in order. Its prefix lacks
    // the word void that the throwing form has.
    EXPECT_EQ(reply.str(),
              "[CheckIsFloatImage] image a is not of type FloatImage\n"
              "[CheckIsComplexDoubleImage] no image with name: zz\n");
}

// Both forms of the check for each of the fourteen classes.
template <class Img>
class TypedCheckTest : public ::testing::Test {};

// Left undefined, so that anything but an image list fails to compile.
template <class List>
struct ToTestTypes;
// Unpacks the classes of the list into the type list that GoogleTest expects.
template <class... Images>
struct ToTestTypes<ImageList<Images...>> {
    using type = ::testing::Types<Images...>;
};
// The suite follows the list of image classes, so a class added there is tested without a change
// here.
TYPED_TEST_SUITE(TypedCheckTest, ToTestTypes<AllImages>::type);

TYPED_TEST(TypedCheckTest, FindsItsTypeAndRefusesOthers) {
    using Img = TypeParam;
    const std::string type(ImageTypeName(kImageTypeOfClass<Img>));
    auto ws = MakeWorkspace();
    auto image = std::make_unique<Img>(2, 2);
    Img* raw = image.get();
    ws->InsertImage("mine", std::move(image), DisplayLUT::Stretch, "", false);
    // The second image must differ in class from the one under test. Int32Image serves for all
    // classes except itself, where a byte image steps in.
    if constexpr (std::is_same_v<Img, Int32Image>) {
        ws->InsertImage("other", std::make_unique<ByteImage>(1, 1), DisplayLUT::Stretch, "", false);
    } else {
        ws->InsertImage("other", std::make_unique<Int32Image>(1, 1), DisplayLUT::Stretch, "", false);
    }

    EXPECT_EQ(ws->CheckIs<Img>("mine"), raw);
    std::ostringstream reply;
    // Success writes nothing, which the final comparison confirms: the reply holds just the two
    // failures.
    EXPECT_TRUE(ws->CheckIs<Img>("mine", reply));
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->CheckIs<Img>("other"); }),
              "[void CheckIs" + type + "] image other is not of type " + type);
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->CheckIs<Img>("none"); }), "[void CheckIs" + type + "] no image with name: none");
    EXPECT_FALSE(ws->CheckIs<Img>("other", reply));
    EXPECT_FALSE(ws->CheckIs<Img>("none", reply));
    EXPECT_EQ(reply.str(), "[CheckIs" + type + "] image other is not of type " + type + "\n[CheckIs" + type +
                               "] no image with name: none\n");
}

}  // namespace
