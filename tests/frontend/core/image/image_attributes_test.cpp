// The attributes dialog's model against a real korvhost: what it shows and what Ok sends.

#include "frontend/core/dialogs/options_model.h"
#include "frontend/core/image/image_attributes.h"
#include "frontend/core/util/words.h"
#include "tests/frontend/core/image/image_test_support.h"

namespace {

using namespace fe_image_test;
using Korvane::ImageAttributesModel;
using Korvane::ImageWindowModel;

// Joins a real image window and the dialog's model on one server link. Tests set the model's
// fields as the dialog would, call Ok, and then look at the requests sent and at the window's
// state.
class AttributesTest : public ServerFixture {
protected:
    void SetUp() override {
        // The base must come first: the link and the ini it prepares are used to build the window
        // and the model. The options are loaded before the model receives them.
        ServerFixture::SetUp();
        options_.Load(*ini_);
        window_ = std::make_unique<ImageWindowModel>(*link_, canvas_, host_, numbers_, Korvane::IniPrintScale(*ini_));
        model_ = std::make_unique<ImageAttributesModel>(*ini_, options_);
    }
    void TearDown() override {
        // Torn down in reverse order: the model was shown for the window, and the window uses the
        // server link that the base takes down.
        model_.reset();
        window_.reset();
        ServerFixture::TearDown();
    }
    // Creates the image unless create is empty, displays it and fills the model. The log is
    // cleared last, so Requests() afterwards holds just what the test itself causes.
    void Open(const std::string& create, const std::string& name, int factor = 1) {
        if (!create.empty()) Exec(create);
        window_->Display(name, factor);
        model_->ShowFor(*window_);
        shell_.log.clear();
    }
    RecordingCanvas canvas_;
    RecordingHost host_;
    Korvane::ImageNumbers numbers_;
    Korvane::OptionsModel options_;
    std::unique_ptr<ImageWindowModel> window_;
    std::unique_ptr<ImageAttributesModel> model_;
};

TEST_F(AttributesTest, FillingShowsTheImage) {
    Open("create at_int Int16Image 3 7", "at_int", 2);
    EXPECT_EQ(model_->name.text, "at_int");
    EXPECT_EQ(model_->type, "Int16Image");
    // The size is that of the full image, not of the reduced display, which at factor 2 would be
    // 2x4.
    EXPECT_EQ(model_->sizeText, "(3x7)");
    EXPECT_EQ(model_->reduce.value, 2);
    // The upper bound is the last number of "reducefactor=1 1 64" in the fixture's ini.
    EXPECT_EQ(model_->reduce.maxValue, 64);
    // The items are the words of the int16lut entry after its first one, which is why Default
    // appears once here and twice in the ini.
    EXPECT_EQ(model_->lut.items, (std::vector<std::string>{"Default", "Stretch", "Clip", "Binary", "Labelled"}));
    EXPECT_EQ(model_->lut.text, "Stretch");  // the server's default for the type
    EXPECT_EQ(model_->lut.itemIndex, 1);
    EXPECT_TRUE(model_->lutEnabled);
    EXPECT_TRUE(model_->connectedEnabled);
    EXPECT_FALSE(model_->connected.text.empty());
    EXPECT_EQ(Korvane::GetFirstWord(model_->channels), "1");
    // Comes from "printscale=4 1 100" in the fixture's ini, by way of the window.
    EXPECT_EQ(model_->scale.value, 4);
    EXPECT_EQ(shell_.depth, 0);
    model_->Ok();
    EXPECT_TRUE(Requests().empty());  // nothing changed: nothing sent
}

TEST_F(AttributesTest, LutListsFollowTheTypeGroup) {
    struct Case {
        const char* type;
        const char* key;
        bool lutRedisplays;
    };
    // The key names the ini entry that fills the list and is empty for an unknown type. The flag
    // tells whether the type counts as a look-up table image; for the others a changed table alone
    // makes Ok send nothing.
    const Case cases[] = {
        {"ByteImage", "int16lut", true},          {"Int32Image", "int16lut", true},
        {"DoubleImage", "floatlut", true},        {"ComplexFloatImage", "floatlut", true},
        {"YUV161616Image", "rgb888lut", false},   {"RGB888Image", "rgb888lut", false},
        {"SomethingElse", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Korvane::LutListKey(c.type), c.key) << c.type;
        EXPECT_EQ(Korvane::IsLutImageType(c.type), c.lutRedisplays) << c.type;
    }
}

TEST_F(AttributesTest, AFloatImageHasNoConnectivityAndItsLutFallsBackToTheFirstItem) {
    Exec("create at_f FloatImage 2 2");
    Exec("setlut at_f Clip");  // not in the float list
    // The image exists already, so nothing is created. Its table must be set before the display,
    // since the model is filled from the displayed window.
    Open("", "at_f");
    EXPECT_FALSE(model_->connectedEnabled);
    EXPECT_TRUE(model_->connected.text.empty());
    EXPECT_EQ(model_->lut.text, "Default");
    EXPECT_EQ(model_->lut.itemIndex, 0);
    // So Ok sets the first item: no "setconnected" for a float image.
    model_->Ok();
    const auto sent = Requests();
    ASSERT_FALSE(sent.empty());
    // The box shows Default while the image still has Clip, so Ok sees a change although no field
    // was edited.
    EXPECT_EQ(sent[0], "setlut at_f Default");
}

TEST_F(AttributesTest, OkSendsConnectivityLutFactorAndNameInOrder) {
    Open("create at_ok ByteImage 8 8", "at_ok");
    // Flips whichever value the server gave, so there is a real change to send without relying on
    // the server's default.
    model_->connected.text = model_->connected.text == "FourConnected" ? "EightConnected" : "FourConnected";
    model_->lut.text = "Binary";
    model_->reduce.value = 2;
    model_->name.text = "renamed";
    model_->Ok();
    const auto sent = Requests();
    // Further requests for the new display and the rename follow, so the test fixes just the first
    // two by position and checks the rest through the window's state.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0], "setconnected at_ok " + model_->connected.text);
    EXPECT_EQ(sent[1], "setlut at_ok Binary");
    EXPECT_EQ(window_->GetReduceFactor(), 2);
    EXPECT_EQ(window_->GetLUTName(), "Binary");
    // The name passes through the name counter, which is new for each test, so the first number is
    // 1.
    EXPECT_EQ(window_->GetImageName(), "renamed%1");
    EXPECT_EQ(link_->GetConnected("renamed%1"), model_->connected.text);
    // Ok leaves the history list empty, as Cancel does.
    EXPECT_TRUE(model_->history.empty());
}

TEST_F(AttributesTest, ColourImagesIgnoreALutChangeAloneButNotAFactorChange) {
    Open("create at_rgb RGB888Image 4 4", "at_rgb");
    // A table change alone on a colour image is held back. The box keeps "Stretch", so the second
    // Ok, set off by the factor, sends it along with the new display.
    model_->lut.text = "Stretch";
    model_->Ok();
    EXPECT_TRUE(Requests().empty());
    model_->reduce.value = 2;
    model_->Ok();
    const auto sent = Requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "setlut at_rgb Stretch");
    EXPECT_EQ(window_->GetReduceFactor(), 2);
}

TEST_F(AttributesTest, ALockedWindowKeepsItsPictureButStillRenames) {
    Open("create at_lock ByteImage 4 4", "at_lock");
    struct Holder : Korvane::LockHolder {
        void CloseHolder() override {}
    } holder;
    // The lock makes the new display fail, but Ok carries on to the rename: the factor stays 1
    // while the name changes.
    window_->Lock(holder);
    model_->reduce.value = 4;
    model_->name.text = "at_lock_new";
    model_->Ok();
    EXPECT_EQ(Errors().front(), "pic is locked, operation aborted");
    EXPECT_EQ(window_->GetReduceFactor(), 1);
    EXPECT_EQ(window_->GetImageName(), "at_lock_new%1");
}

TEST_F(AttributesTest, NameScaleAndChannels) {
    Open("create at_misc ByteImage 2 2", "at_misc");
    model_->name.text = "has blank";
    // The blank is reported, but the typed text stays in the box so that it can be corrected.
    model_->NameChanged();
    EXPECT_EQ(Errors().back(), "no spaces allowed in image name");
    EXPECT_EQ(model_->name.text, "has blank");

    // The scale is limited to 0 to 30000 in the window: 40000 becomes 30000 and -3 becomes 0. The
    // ini's upper figure of 100 does not limit it here.
    model_->ScaleChanged(40000);
    EXPECT_EQ(model_->scale.value, 30000);
    EXPECT_EQ(window_->GetPrintScale(), 30000);
    model_->ScaleChanged(-3);
    EXPECT_EQ(window_->GetPrintScale(), 0);

    // Cleared so that the channel request is the first one found below.
    shell_.log.clear();
    model_->channels = "1";
    model_->ChannelsExit();  // sent whether changed or not, then redisplayed
    const auto sent = Requests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "mcsetnrchans at_misc 1");
    EXPECT_EQ(sent[1], "isimage at_misc");

    model_->Cancel();
    EXPECT_TRUE(model_->history.empty());
}

TEST_F(AttributesTest, AServerErrorStopsTheFilling) {
    Exec("create at_err ByteImage 2 2");
    window_->Display("at_err", 1);
    // Deleted behind the window's back: the window still holds the name, so the name field can be
    // filled, but the model's queries to the server then fail. ShowFor reports the error rather
    // than letting it out.
    Exec("delete at_err");
    model_->ShowFor(*window_);
    EXPECT_FALSE(Errors().empty());
    EXPECT_EQ(model_->name.text, "at_err");
    EXPECT_FALSE(model_->lutEnabled);  // the steps after the failing query did not run
    EXPECT_EQ(shell_.depth, 0);
}

}  // namespace
