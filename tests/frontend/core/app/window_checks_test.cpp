/*
 * Tests the checks made before an operation or analyse window may open, and the bookkeeping of
 * which image window holds which role. The checks look at the active child window first and ask
 * the server only when its kind and type fit; a refusal is a text sent to the shell.
 * RecordingShell and FakeRequestLink keep errors and requests in order, so the tables fix the
 * sequence of the checks as well as their outcome. The selection test uses image windows that log
 * their own marks.
 */
#include <gtest/gtest.h>

#include "frontend/core/app/image_selection.h"
#include "frontend/core/app/window_checks.h"
#include "tests/frontend/core/app/fake_request_link.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using namespace Korvane;
using fe_test::FakeRequestLink;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;
using A = AnalyseItem;

// The name is fixed as "img", which is why the expected requests further down read "isimage img".
ActiveChild ImageChild(const std::string& type, bool locked = false) {
    return ActiveChild{WindowKind::Image, "img", type, locked};
}

TEST(FeWindowChecks, ImageKindChecksAcceptTheirTypesAndNameTheRefusal) {
    struct Case {
        ActiveChild active;
        bool image, ord, intOrColor, integer;
    };
    // Whole-number grey types pass all four checks and DoubleImage only the first two.
    // HSV161616Image passes as a colour image but is neither ordered nor integer. The last two
    // rows are not image windows and fail everything.
    const Case cases[] = {
        {ImageChild("ByteImage"), true, true, true, true},
        {ImageChild("Int32Image"), true, true, true, true},
        {ImageChild("DoubleImage"), true, true, false, false},
        {ImageChild("HSV161616Image"), true, false, true, false},
        {ImageChild("ComplexFloatImage"), true, false, false, false},
        {ActiveChild{WindowKind::Script, "", "", false}, false, false, false, false},
        {ActiveChild{WindowKind::None, "", "", false}, false, false, false, false},
    };
    for (const auto& c : cases) {
        // One shell serves all four checks, so its errors pile up in the order of the calls, and
        // expected is built in that same order.
        RecordingShell shell;
        EXPECT_EQ(IsImageWindowActive(shell, c.active), c.image) << c.active.imageType;
        EXPECT_EQ(IsOrdImageActive(shell, c.active), c.ord) << c.active.imageType;
        EXPECT_EQ(IsIntOrColorImageActive(shell, c.active), c.intOrColor) << c.active.imageType;
        EXPECT_EQ(IsIntImageActive(shell, c.active), c.integer) << c.active.imageType;
        Strings expected;
        if (!c.image) expected.push_back("operation valid only for images");
        if (!c.ord) expected.push_back("operation valid only for IntImages");
        if (!c.intOrColor) expected.push_back("operation valid only for int or color images");
        // The same text as for the ordered check, so ComplexFloatImage expects it twice, with the
        // int or color message in between.
        if (!c.integer) expected.push_back("operation valid only for IntImages");
        EXPECT_EQ(shell.errors, expected) << c.active.imageType;
    }
}

TEST(FeWindowChecks, ActiveImageNameFallsBackWithBothMessages) {
    RecordingShell shell;
    EXPECT_EQ(GetActiveImageName(shell, ImageChild("ByteImage")), "img");
    EXPECT_TRUE(shell.errors.empty());
    // A window that is no image still yields a name, the fixed text "no_active_image", and reports
    // two errors: the kind check's first, then that nothing is selected.
    EXPECT_EQ(GetActiveImageName(shell, ActiveChild{WindowKind::Script, "", "", false}), "no_active_image");
    EXPECT_EQ(shell.errors, (Strings{"operation valid only for images", "no image selected"}));
}

// Each analyse item's checks: the requests in order, the refusal shown, and whether it opens.
TEST(FeWindowChecks, AnalyseItemsCheckInTheirOrder) {
    struct Case {
        const char* name;
        A item;
        ActiveChild active;
        // The name of the second selected image; empty means none is selected, which the roi case
        // refuses without sending a request.
        std::string second;
        // Keyed by the command word alone, while the requests list holds the full lines with their
        // arguments.
        std::map<std::string, std::string> answers;
        Strings requests;
        Strings errors;
        bool open;
        int hides;
    };
    // The answers for an image without problems: it exists, is not in one-channel mode, has the
    // size of the mask and has three channels.
    const std::map<std::string, std::string> fine = {{"isimage", "ok"}, {"testmconechanimage", "false"},
                                                      {"issamesizeimage", "true"}, {"mcgetnrchans", "3"}};
    // Copies the good answers and replaces only the given ones, so a case shows just what goes
    // wrong. With isimage set to "no" the other three answers stay as they are.
    auto with = [&](std::initializer_list<std::pair<const std::string, std::string>> changes) {
        auto answers = fine;
        for (const auto& [k, v] : changes) answers[k] = v;
        return answers;
    };
    // The window kind and image type are judged before the server is asked, so those refusals
    // expect no requests. For Edit, Pixels and the tools the one-channel question comes before
    // isimage. The locked cases send all their requests and call the hide callback once, yet end
    // refused. Error texts are compared letter for letter, including the two differing locked
    // messages.
    const Case cases[] = {
        {"attributes", A::Attributes, ImageChild("FloatImage"), "", fine, {"isimage img"}, {}, true, 0},
        {"attributes gone", A::Attributes, ImageChild("FloatImage"), "", with({{"isimage", "no"}}), {"isimage img"},
         {"image img does not exits (anymore ?)"}, false, 0},
        {"attributes no image", A::Attributes, ActiveChild{WindowKind::Script, "", "", false}, "", fine, {},
         {"operation valid only for images"}, false, 0},
        {"edit asks twice", A::Edit, ImageChild("RGB888Image"), "", fine,
         {"testmconechanimage img", "testmconechanimage img", "isimage img"}, {}, true, 1},
        {"edit one-channel", A::Edit, ImageChild("ByteImage"), "", with({{"testmconechanimage", "true"}}),
         {"testmconechanimage img"}, {"This function does not support MC images in OneChan display mode"}, false,
         0},
        {"edit locked", A::Edit, ImageChild("ByteImage", true), "", fine,
         {"testmconechanimage img", "testmconechanimage img", "isimage img"},
         {"image is locked by an another operation"}, false, 1},
        {"histogram float", A::Histogram, ImageChild("FloatImage"), "", fine, {},
         {"operation valid only for IntImages"}, false, 0},
        {"histogram", A::Histogram, ImageChild("Int16Image"), "", fine, {"isimage img"}, {}, true, 0},
        {"roi without second", A::HistogramRoi, ImageChild("ByteImage"), "", fine, {},
         {"no 2nd selected image for roi mask"}, false, 0},
        {"roi other size", A::HistogramRoi, ImageChild("ByteImage"), "mask", with({{"issamesizeimage", "false"}}),
         {"isimage img", "issamesizeimage img mask"}, {"ROI image must have same size as selected image"}, false, 0},
        {"roi", A::HistogramRoi, ImageChild("ByteImage"), "mask", fine, {"isimage img", "issamesizeimage img mask"},
         {}, true, 0},
        {"pixels locked", A::Pixels, ImageChild("DoubleImage", true), "", fine,
         {"testmconechanimage img", "isimage img"}, {"image is locked by another operation"}, false, 1},
        {"threshold 16 bit colour", A::ThresholdTool, ImageChild("HSV161616Image"), "", fine, {},
         {"16 bit channel color images are not yet supported for this tool, convert to 8 bit channels"}, false, 0},
        {"threshold float", A::ThresholdTool, ImageChild("FloatImage"), "", fine, {},
         {"operation valid only for int or color images"}, false, 0},
        {"threshold colour", A::ThresholdTool, ImageChild("YUV888Image"), "", fine,
         {"testmconechanimage img", "isimage img"}, {}, true, 1},
        {"fish eye", A::FishEyeTool, ImageChild("ComplexDoubleImage"), "", fine,
         {"testmconechanimage img", "isimage img"}, {}, true, 0},
        {"mc viewer", A::MCViewer, ImageChild("ByteImage"), "", fine, {"isimage img", "mcgetnrchans img"}, {}, true,
         0},
        {"mc viewer one band", A::MCViewer, ImageChild("ByteImage"), "", with({{"mcgetnrchans", "1"}}),
         {"isimage img", "mcgetnrchans img"}, {"image img is not a Multi-Channel image"}, false, 0},
        {"mosaic", A::MosaicViewer, ActiveChild{WindowKind::None, "", "", false}, "", fine, {}, {}, true, 0},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        FakeRequestLink link;
        link.answers = c.answers;
        int hides = 0;
        // The callback only counts, so the test sees whether the check wanted something hidden,
        // without any real window.
        const auto check = CheckAnalyseItem(shell, link, c.item, c.active, c.second, [&] { ++hides; });
        EXPECT_EQ(check.open, c.open) << c.name;
        EXPECT_EQ(link.requests, c.requests) << c.name;
        EXPECT_EQ(shell.errors, c.errors) << c.name;
        EXPECT_EQ(hides, c.hides) << c.name;
        // The channel count matters only for a viewer that opens; the 3 is the mcgetnrchans answer
        // from the good set.
        if (c.item == A::MCViewer && c.open) {
            EXPECT_EQ(check.channels, 3) << c.name;
        }
    }
}

// Writes each mark change to a string, so both the calls and their order can be compared in one
// go.
class MarkedImage : public SelectableImage {
public:
    explicit MarkedImage(std::string name) : name_(std::move(name)) {}
    const std::string& ImageName() const override { return name_; }
    void MarkSecond(bool on) override { marks += on ? "+2" : "-2"; }
    void MarkThird(bool on) override { marks += on ? "+3" : "-3"; }
    void MarkScriptImage(bool on) override { marks += on ? "+s" : "-s"; }
    std::string marks;

private:
    std::string name_;
};

TEST(FeImageSelection, RolesMoveBetweenWindowsAndRefuseRepeats) {
    RecordingShell shell;
    ImageSelection selection;
    MarkedImage a("a"), b("b");
    // A null window is refused with the "only for images" error; no role is set.
    EXPECT_FALSE(selection.Select(shell, ImageRole::Second, nullptr));
    EXPECT_TRUE(selection.Select(shell, ImageRole::Second, &a));
    // The same window in the same role again is refused with an error and changes no mark.
    EXPECT_FALSE(selection.Select(shell, ImageRole::Second, &a));
    // One window may be second and third at once.
    EXPECT_TRUE(selection.Select(shell, ImageRole::Third, &a));
    // Moving the role to b also takes the second mark off a, while a keeps its third role.
    EXPECT_TRUE(selection.Select(shell, ImageRole::Second, &b));
    EXPECT_TRUE(selection.Select(shell, ImageRole::Script, &b));
    EXPECT_EQ(shell.errors, (Strings{"operation valid only for images", "image is already selected"}));
    // "+2" from the first selection, "+3" from the third role and "-2" when b took over; the
    // refused repeat added nothing.
    EXPECT_EQ(a.marks, "+2+3-2");
    EXPECT_EQ(b.marks, "+2+s");
    EXPECT_EQ(selection.NameOf(ImageRole::Second), "b");
    EXPECT_EQ(selection.NameOf(ImageRole::Third), "a");
    // The selection hands back the window pointers it was given, so a window that goes away must
    // be forgotten. One call clears both roles b holds and leaves the one held by a.
    selection.Forget(&b);
    EXPECT_EQ(selection.Get(ImageRole::Second), nullptr);
    EXPECT_EQ(selection.Get(ImageRole::Script), nullptr);
    EXPECT_EQ(selection.NameOf(ImageRole::Third), "a");
    // A role without a window gives an empty name, so callers need no null check before asking for
    // it.
    EXPECT_EQ(selection.NameOf(ImageRole::Second), "");
}

}  // namespace
