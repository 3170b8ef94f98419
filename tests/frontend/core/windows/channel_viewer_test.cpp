// The multi-channel viewer: its rules in tables, and the three modes against a real korvhost.

#include "frontend/core/windows/channel_viewer.h"

#include <gtest/gtest.h>

#include "tests/frontend/core/windows/live_server.h"

namespace {

using Korvane::BoxSize;
using Korvane::ChannelViewer;
using Korvane::ViewerMode;
using fe_windows_test::LiveServer;

TEST(ChannelViewerRules, GammaDoublesPerScrollStep) {
    // Position 10 is neutral and gamma is 2 to the power of position - 10, so 5 gives 1/32. Powers
    // of two are exact in a double, which allows the plain equality check.
    const struct {
        int position;
        double gamma;
    } cases[] = {{5, 0.03125}, {9, 0.5}, {10, 1.0}, {11, 2.0}, {15, 32.0}};
    for (const auto& c : cases) EXPECT_EQ(Korvane::GammaOfPosition(c.position), c.gamma) << c.position;
}

TEST(ChannelViewerRules, ChannelsLargerThanTheBoxShrinkKeepingTheirAspect) {
    const struct {
        int width, height;
        BoxSize box;
    } cases[] = {
        {100, 50, {100, 50}},      // fits: drawn at its own size
        {705, 473, {705, 473}},    // exactly the box
        {1000, 1000, {473, 473}},  // square: the height limits
        {2000, 100, {705, 35}},    // wide: the width limits, product truncated
        {100, 1000, {47, 473}},    // tall
        {706, 1, {705, 1}},        // a line too wide keeps its one row
    };
    // The tighter side sets the scale and the other side is truncated: 2000 x 100 gives 100 * 705
    // / 2000 = 35, and 100 x 1000 gives 100 * 473 / 1000 = 47. For 706 x 1 the height would
    // truncate to 0, so it is held at 1.
    for (const auto& c : cases) {
        EXPECT_EQ(Korvane::FitChannelBox(705, 473, c.width, c.height), c.box) << c.width << " x " << c.height;
    }
}

TEST(ChannelViewerRules, TypedChannelsMustLieInTheScrollRange) {
    const struct {
        const char* text;
        std::optional<int> channel;
    } cases[] = {{"0", 0}, {"7", 7}, {" 3 ", 3}, {"8", std::nullopt}, {"-1", std::nullopt},
                 {"", std::nullopt}, {"x", std::nullopt}, {"2.5", std::nullopt}};
    // The maximum is 7 and is itself allowed. Blanks around the number are accepted, while signs
    // that lead below 0, fractions and other text give no channel.
    for (const auto& c : cases) EXPECT_EQ(Korvane::ChannelOfText(c.text, 7), c.channel) << c.text;
}

TEST(ChannelViewerRules, EachModeProducesItsChannelImageAndCleansUp) {
    // Each mode fills just the names it uses: a variable for bands, an image for multi-channel,
    // and an image with its pattern size for mosaic.
    Korvane::ViewerNames band{ViewerMode::Band, "", "", "$tab", 0, 0};
    Korvane::ViewerNames mc{ViewerMode::MultiChannel, "cube", "", "", 0, 0};
    Korvane::ViewerNames mosaic{ViewerMode::Mosaic, "", "raw", "", 4, 2};
    const struct {
        Korvane::ViewerNames names;
        std::string image;
        std::vector<std::string> requests, cleanup;
    } cases[] = {
        {band, "", {"GetVar &$tab[3]"}, {}},
        {mc, "cube_tmp", {"MCGetChan cube cube_tmp 3"}, {"Delete cube_tmp"}},
        {mosaic,
         "raw_tmp2",
         {"MCFromDemosaic  raw raw_tmp 4 2", "MCGetChan raw_tmp raw_tmp2 3"},
         {"Delete raw_tmp", "Delete raw_tmp2"}},
    };
    // Bands are read through a variable, so there is no image name yet and nothing to delete.
    // Mosaic needs two temporaries, one for the demosaiced image and one for the channel, and both
    // must be cleaned up.
    for (const auto& c : cases) {
        const Korvane::ChannelSource source = Korvane::SourceOfChannel(c.names, 3);
        EXPECT_EQ(source.image, c.image);
        EXPECT_EQ(source.requests, c.requests);
        EXPECT_EQ(source.cleanup, c.cleanup);
    }
}

// A viewer over a live server with a three-channel 10 x 10 byte image whose channel k holds
// the value 100 * k.
class ChannelViewerLive : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without a server.
        ASSERT_TRUE(live.connected);
        // Height 10 and width 30 hold three channels of 10 x 10. Channel 0 is never written and
        // keeps its zeros, which is why the loop starts at 1.
        live.Exec("create cvcube ByteImage 10 30");
        live.Exec("mcsetnrchans cvcube 3");
        live.Exec("create cvband ByteImage 10 10");
        for (int k = 1; k < 3; ++k) {
            live.Exec("setallpixels cvband " + std::to_string(100 * k));
            live.Exec("mcsetchan cvcube cvband " + std::to_string(k));
        }
        live.TakeRequests();
    }
    std::uint32_t Grey(int value) const { return 0xff000000u | value * 0x010101u; }

    // Must stay before the viewer, which is built from its members and destroyed first.
    LiveServer live;
    ChannelViewer viewer{live.shell, *live.link, *live.ini, live.opener};
};

TEST_F(ChannelViewerLive, MultiChannelViewerShowsChannelZeroAndDeletesItsTemporary) {
    viewer.StartMCViewer("cvcube", 3);
    EXPECT_EQ(viewer.Caption(), "MC Viewer cvcube");
    EXPECT_EQ(viewer.ChannelMaximum(), 2);
    EXPECT_EQ(viewer.ChannelText(), "0");
    EXPECT_EQ(viewer.HeightText(), "10");
    EXPECT_EQ(viewer.WidthText(), "10");
    EXPECT_EQ(viewer.Box(), (BoxSize{10, 10}));
    const auto requests = live.TakeRequests();
    // Stops the test before the fixed indexes below could run past the end of the list.
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[0], "MCGetChan cvcube cvcube_tmp 0");
    EXPECT_EQ(requests[1], "getheight cvcube_tmp");
    EXPECT_EQ(requests[2], "getwidth cvcube_tmp");
    // The size is asked first because the display request needs the fitted box. The temporary is
    // deleted last, after the picture has been fetched from it.
    EXPECT_EQ(requests[3], "zoom cvcube_tmp __tmpDisplayToImage 10 10 BilinearPixelInterpolation");
    EXPECT_EQ(requests.back(), "Delete cvcube_tmp");
    EXPECT_EQ(live.Exec("isimage cvcube_tmp").substr(0, 2), "no");
    ASSERT_EQ(viewer.Picture().pixels.size(), 100u);
    // The channel has one value throughout, so its first and last pixels must match.
    EXPECT_EQ(viewer.Picture().pixels[0], viewer.Picture().pixels[99]);
}

TEST_F(ChannelViewerLive, LiveUpdateDecidesWhenScrollingShowsAChannel) {
    viewer.StartMCViewer("cvcube", 3);
    const std::uint32_t channel0 = viewer.Picture().pixels.at(0);
    live.TakeRequests();

    // Off: dragging updates only the edit; the release shows the channel once.
    viewer.ChannelScroll(1, false);
    viewer.ChannelChange();
    EXPECT_EQ(viewer.ChannelText(), "1");
    EXPECT_TRUE(live.TakeRequests().empty());
    viewer.ChannelScroll(2, true);
    viewer.ChannelChange();
    EXPECT_EQ(live.TakeRequests().front(), "MCGetChan cvcube cvcube_tmp 2");
    const std::uint32_t channel2 = viewer.Picture().pixels.at(0);
    // Channel 0 holds 0 and channel 2 holds 200, so equal pixels would mean the picture was not
    // refreshed.
    EXPECT_NE(channel2, channel0);

    // On: every change of the position shows.
    viewer.SetLiveUpdate(true);
    viewer.ChannelScroll(1, false);
    viewer.ChannelChange();
    EXPECT_EQ(live.TakeRequests().front(), "MCGetChan cvcube cvcube_tmp 1");
}

TEST_F(ChannelViewerLive, TypedChannelsSelectOrShowInvalidChannel) {
    viewer.StartMCViewer("cvcube", 3);
    live.TakeRequests();
    viewer.ChannelEditChange("2");
    EXPECT_EQ(viewer.ChannelPosition(), 2);
    EXPECT_TRUE(live.TakeRequests().empty());  // live update off: shown on leaving the edit
    viewer.ChannelEditExit();
    EXPECT_EQ(live.TakeRequests().front(), "MCGetChan cvcube cvcube_tmp 2");

    // Three channels give a maximum of 2, so 3 is rejected and the position stays. The next valid
    // entry clears the message by reporting an empty one.
    viewer.ChannelEditChange("3");
    EXPECT_EQ(live.shell.errors.back(), "Invalid channel");
    EXPECT_EQ(viewer.ChannelPosition(), 2);
    viewer.ChannelEditChange("1");
    EXPECT_EQ(live.shell.errors.back(), "");
}

TEST_F(ChannelViewerLive, GammaIsSentWithTheDisplayRequest) {
    viewer.StartMCViewer("cvcube", 3);
    live.TakeRequests();
    // Dragging changes just the text, here 2 to the power of -5; the release sends the request.
    viewer.GammaScroll(5, false);
    EXPECT_EQ(viewer.GammaText(), "0.03125");
    EXPECT_TRUE(live.TakeRequests().empty());
    viewer.GammaScroll(5, true);
    const auto requests = live.TakeRequests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "gamma __tmpDisplayToImage 0.03125"), requests.end());
    // An empty message is how an old error is cleared, so a last entry without text also counts as
    // no error.
    EXPECT_TRUE(live.shell.errors.empty() || live.shell.errors.back().empty());
    EXPECT_EQ(viewer.Picture().pixels.size(), 100u);
}

TEST_F(ChannelViewerLive, ExtractCopiesTheShownChannelAndOpensIt) {
    viewer.StartMCViewer("cvcube", 3);
    viewer.ChannelScroll(2, true);
    live.TakeRequests();
    viewer.Extract("cvband3");
    EXPECT_EQ(live.opener.images, std::vector<std::string>{"cvband3"});
    const auto requests = live.TakeRequests();
    // Extract fetches the channel again, as the temporary of the last display is gone, and must
    // copy it before the delete that ends the action.
    EXPECT_NE(std::find(requests.begin(), requests.end(), "Copy cvcube_tmp cvband3"), requests.end());
    EXPECT_EQ(requests.back(), "Delete cvcube_tmp");
    EXPECT_EQ(live.Exec("getpixel cvband3 4 4").substr(0, 3), "200");
}

TEST_F(ChannelViewerLive, MosaicViewerDemosaicsForEveryChannel) {
    live.Exec("create cvraw ByteImage 4 8");
    live.TakeRequests();
    viewer.StartMosaicViewer("cvraw", 4, 2);
    EXPECT_EQ(viewer.Caption(), "Mosaic Viewer cvraw");
    // A 4 x 2 pattern gives 8 channels, numbered 0 to 7.
    EXPECT_EQ(viewer.ChannelMaximum(), 7);
    viewer.ChannelEditChange("7");
    viewer.ChannelEditExit();
    const auto requests = live.TakeRequests();
    // One demosaic comes from the start and one from leaving the edit. The temporaries are deleted
    // after each display, so nothing is kept for the next one, and typing alone sends nothing.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "MCFromDemosaic  cvraw cvraw_tmp 4 2"), 2);
    EXPECT_EQ(requests.back(), "Delete cvraw_tmp2");
    EXPECT_TRUE(live.shell.errors.empty() || live.shell.errors.back().empty());
}

TEST_F(ChannelViewerLive, BandViewerShowsTheImagesOfItsImageTab) {
    live.Exec("create cvb0 ByteImage 3 5");
    live.Exec("create cvb1 RGB888Image 6 4");
    live.Exec("setallpixels cvb1 (255,128,1)");
    live.Exec("setvar &$cvtab[0] cvb0");
    live.Exec("setvar &$cvtab[1] cvb1");
    viewer.StartBandViewer("$cvtab");
    EXPECT_EQ(viewer.Caption(), "Band Viewer $cvtab");
    EXPECT_EQ(viewer.NrChannels(), 2);
    // Images are created with height first, but the box has width first, so 3 5 becomes {5, 3}.
    // The box follows each band, since bands may differ in size and type.
    EXPECT_EQ(viewer.Box(), (BoxSize{5, 3}));
    viewer.ChannelScroll(1, true);
    EXPECT_EQ(viewer.Box(), (BoxSize{4, 6}));
    ASSERT_EQ(viewer.Picture().pixels.size(), 24u);  // colour bands keep their colours
    // Alpha ff is followed by red 255, green 128 and blue 1.
    EXPECT_EQ(viewer.Picture().pixels[23], 0xffff8001u);
    EXPECT_EQ(live.Exec("isimage cvb1").substr(0, 2), "ok");  // the user's bands stay
}

TEST_F(ChannelViewerLive, NoChannelShowsNothingAndDoesNotFail) {
    // The second pair has a positive product of 6, so checking just the product would wrongly give
    // six channels.
    for (const auto& [h, v] : {std::pair{0, 2}, std::pair{-2, -3}}) {
        ChannelViewer empty(live.shell, *live.link, *live.ini, live.opener);
        empty.StartMosaicViewer("cvcube", h, v);
        EXPECT_EQ(empty.NrChannels(), 0);
        EXPECT_EQ(empty.ChannelMaximum(), 0);
        empty.ChannelEditExit();
        empty.Extract("cvnothing");
        // Covers the start, leaving the edit and Extract: with no channel, none of them may reach
        // the server.
        EXPECT_TRUE(live.TakeRequests().empty());
    }
}

TEST_F(ChannelViewerLive, ServerErrorsAreShownAndEndTheAction) {
    // No image of this name was created, so the first request of the display fails.
    viewer.StartMCViewer("cvgone", 2);
    EXPECT_FALSE(live.shell.errors.empty());
    EXPECT_FALSE(live.shell.errors.back().empty());
    EXPECT_TRUE(viewer.Picture().pixels.empty());
    // The link is usable again afterwards.
    EXPECT_EQ(live.Exec("= 2 + 2").substr(0, 1), "4");
}

TEST_F(ChannelViewerLive, CloseRemembersLiveUpdatePerMode) {
    viewer.StartMCViewer("cvcube", 3);
    viewer.SetLiveUpdate(true);
    viewer.Close();
    EXPECT_EQ(live.ini->ReadString("mcviewer", "liveupdate"), "checked");
}

}  // namespace
