// The checks of the menu items whose paramform asks for a hand-made dialog: which windows
// refuse, with which message, and whether the variables window is refreshed afterwards.
#include <gtest/gtest.h>

#include "frontend/core/app/operation.h"
#include "tests/frontend/core/app/fake_request_link.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using Korvane::ActiveChild;
using Korvane::ParamFormAction;
using Korvane::WindowKind;

TEST(FeDialogItems, ChecksRefuseWithTheirMessages) {
    // The last field marks a locked image. byteImage and lockedImage differ in nothing else, so
    // the refusal of the second one can only come from that flag.
    const ActiveChild byteImage{WindowKind::Image, "img", "ByteImage", false};
    const ActiveChild lockedImage{WindowKind::Image, "img", "ByteImage", true};
    const ActiveChild mcImage{WindowKind::Image, "mc", "ByteImage", false};
    const ActiveChild floatImage{WindowKind::Image, "fl", "FloatImage", false};
    const ActiveChild script{WindowKind::Script, "", "", false};
    const ActiveChild notepad{WindowKind::Notepad, "", "", false};
    const char* const oneChan = "This function does not support MC images in OneChan display mode";
    const char* const intOnly = "operation valid only for IntImages";
    struct Case {
        ParamFormAction action;
        ActiveChild active;
        // Whether a second grayscale image is selected; the two GrayscaleBlobAnalyse cases on
        // byteImage differ only in this and in what follows from it.
        bool second;
        bool open;
        bool refresh;
        std::vector<std::string> errors;
    };
    // Refusing and refreshing are separate results. Roi turns a notepad away without a message but
    // still wants the refresh, while Convolution opens on the same window. BlobAnalyse gives a
    // script window the same message as a FloatImage.
    const Case cases[] = {
        {ParamFormAction::Roi, byteImage, false, true, true, {}},
        {ParamFormAction::Roi, lockedImage, false, false, true, {"image is locked by an another operation"}},
        // The one-channel refusal comes before the lock and skips the refresh.
        {ParamFormAction::Roi, mcImage, false, false, false, {oneChan}},
        {ParamFormAction::Roi, script, false, true, true, {}},
        {ParamFormAction::Roi, notepad, false, false, true, {}},
        {ParamFormAction::Convolution, notepad, false, true, true, {}},
        {ParamFormAction::BinMorphology, byteImage, false, true, true, {}},
        {ParamFormAction::Rank, script, false, true, true, {}},
        {ParamFormAction::BlobAnalyse, byteImage, false, true, true, {}},
        {ParamFormAction::BlobAnalyse, floatImage, false, false, true, {intOnly}},
        {ParamFormAction::BlobAnalyse, script, false, false, true, {intOnly}},
        {ParamFormAction::GrayscaleBlobAnalyse, byteImage, true, true, true, {}},
        {ParamFormAction::GrayscaleBlobAnalyse, byteImage, false, false, true, {"No second selected grayscale image"}},
        {ParamFormAction::GrayscaleBlobAnalyse, floatImage, true, false, true, {intOnly}},
    };
    for (const auto& c : cases) {
        // A new shell and link for each case keep the errors of one case out of the comparison of
        // the next.
        fe_test::RecordingShell shell;
        fe_test::FakeRequestLink link;
        // The fake link looks for the whole request before its first word, so only the image named
        // mc is answered true and other names fall back to false.
        link.answers["testmconechanimage mc"] = "true";
        link.answers["testmconechanimage"] = "false";
        const auto check = Korvane::CheckDialogItem(shell, link, c.action, c.active, c.second);
        // Script and notepad cases have no image name, so their label shows just the number of the
        // action.
        const std::string what = std::to_string(static_cast<int>(c.action)) + " " + c.active.imageName;
        EXPECT_EQ(check.open, c.open) << what;
        EXPECT_EQ(check.refreshVariables, c.refresh) << what;
        EXPECT_EQ(shell.errors, c.errors) << what;
    }
}

TEST(FeDialogItems, OnlyTheRoiItemAsksAboutChannelsAndOnlyForImageWindows) {
    fe_test::RecordingShell shell;
    fe_test::FakeRequestLink link;
    link.answers["testmconechanimage"] = "false";
    // This image is locked, yet its request is expected below: the channel question goes out
    // before the lock can refuse. The blank in the name is passed on without quotes.
    Korvane::CheckDialogItem(shell, link, ParamFormAction::Roi, {WindowKind::Image, "a b", "ByteImage", true}, false);
    Korvane::CheckDialogItem(shell, link, ParamFormAction::Roi, {WindowKind::Script, "", "", false}, false);
    // Neither the script window nor the other action may add a request, so the list has to stay at
    // the one entry of the first call.
    Korvane::CheckDialogItem(shell, link, ParamFormAction::BlobAnalyse, {WindowKind::Image, "c", "ByteImage", false},
                             false);
    EXPECT_EQ(link.requests, (std::vector<std::string>{"testmconechanimage a b"}));
}

}  // namespace
