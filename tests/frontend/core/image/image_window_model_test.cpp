// An image window's rules against a real korvhost: fills, captions and marks, the lock, the
// overlays, zoom, close, renames, mouse routing, saving and the print layout.

#include <filesystem>
#include <functional>

#include "frontend/core/util/words.h"
#include "tests/frontend/core/image/image_test_support.h"

namespace {

using namespace fe_image_test;
using Korvane::DisplayBlock;
using Korvane::EServerInterface;
using Korvane::ImageMark;
using Korvane::ImageWindowModel;

// Lock holder that notes what the window passes to it. Given a window, it releases the lock when
// told to close; without one it just records the call and the lock stays.
class RecordingHolder : public Korvane::LockHolder {
public:
    explicit RecordingHolder(ImageWindowModel* window = nullptr) : window_(window) {}
    void CloseHolder() override {
        calls.push_back("close");
        // Runs inside the window's Close, so the lock is released while the window is still
        // closing.
        if (window_ != nullptr) window_->Unlock(*this);
    }
    void PressAt(std::int32_t x, std::int32_t y) override { Add("press", {x, y}); }
    void HoverAt(std::int32_t x, std::int32_t y) override { Add("hover", {x, y}); }
    // Rows come before columns here, unlike PressAt and HoverAt, which take x first.
    void DragRectangle(std::int32_t top, std::int32_t left, std::int32_t height, std::int32_t width) override {
        Add("drag", {top, left, height, width});
    }
    std::vector<std::string> calls;

private:
    void Add(const char* what, std::initializer_list<std::int32_t> values) {
        std::string text = what;
        for (const auto v : values) text += " " + std::to_string(v);
        calls.push_back(text);
    }
    ImageWindowModel* window_;
};

class ImageWindowModelTest : public ServerFixture {
protected:
    void SetUp() override {
        // The base starts the server and makes the link that the window is built on.
        ServerFixture::SetUp();
        window_ = std::make_unique<ImageWindowModel>(*link_, canvas_, host_, numbers_, Korvane::IniPrintScale(*ini_));
    }
    void TearDown() override {
        // The window goes first because it was built on the link that the base then takes down.
        window_.reset();
        ServerFixture::TearDown();
    }
    RecordingCanvas canvas_;
    RecordingHost host_;
    Korvane::ImageNumbers numbers_;
    std::unique_ptr<ImageWindowModel> window_;
};

TEST_F(ImageWindowModelTest, FillSizesThePictureAndBuildsTheCaption) {
    // A window without an image counts as detached; the first fill ends that.
    EXPECT_TRUE(window_->Detached());
    Exec("create wm_fill ByteImage 5 5");
    EXPECT_TRUE(window_->Display("wm_fill", 2));
    // 5 / 2 = 2.5 rounds up to 3 on both sides.
    EXPECT_EQ(canvas_.picture.height, 3);
    EXPECT_EQ(canvas_.picture.width, 3);
    EXPECT_EQ(canvas_.caption, "wm_fill (ByteImage Stretch) R=2");
    EXPECT_FALSE(window_->Detached());
    EXPECT_EQ(window_->GetPrintScale(), 4);
    EXPECT_TRUE(window_->Redisplay());  // a second fill is no first fill
    // On each fill the host hears of the activation before the fill itself, and the "first" flag
    // is given once.
    EXPECT_EQ(host_.events, (std::vector<std::string>{"activate ByteImage", "filled first", "activate ByteImage",
                                                     "filled"}));
    // The channel query leaves the status panel as it was.
    EXPECT_EQ(shell_.statuses.back(), "");

    // The channel count is read again at a fill, so "MC" appears in the caption after Redisplay
    // and not at the moment of the change.
    Exec("mcsetnrchans wm_fill 5");
    window_->Redisplay();
    EXPECT_EQ(canvas_.caption, "wm_fill (MC ByteImage Stretch) R=2");
}

TEST_F(ImageWindowModelTest, AFaultyBlockChangesNothing) {
    Exec("create wm_ok Int16Image 4 4");
    window_->Display("wm_ok", 1);
    DisplayBlock bad;
    bad.imageType = "ByteImage";
    bad.lutName = "Default";
    bad.height = 4;
    bad.width = 4;
    // A 4x4 grey block needs 16 bytes. One too few must fail before the name, the type or the
    // canvas is touched, or the window would show one image under the name of another.
    bad.bytes.assign(15, 0);
    EXPECT_THROW(window_->SetImage("other", bad), EServerInterface);
    EXPECT_EQ(window_->GetImageName(), "wm_ok");
    EXPECT_EQ(window_->GetImageType(), "Int16Image");
    EXPECT_EQ(canvas_.picture.pixels.size(), 16u);
}

TEST_F(ImageWindowModelTest, RedisplayOfAGoneImageSendsOnlyTheQuery) {
    Exec("create wm_gone ByteImage 2 2");
    window_->Display("wm_gone", 1);
    Exec("delete wm_gone");
    shell_.log.clear();
    EXPECT_FALSE(window_->Redisplay());
    // The existence query comes first and its answer ends the redisplay, so no block is fetched
    // for a deleted image.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"isimage wm_gone"}));
}

TEST_F(ImageWindowModelTest, MarksComeBackInTheirOrderOnEveryFill) {
    Exec("create wm_mark FloatImage 2 3");
    window_->Display("wm_mark", 1);
    // Mark puts its prefix at the front of the caption, so the mark set last stands first: "3rd
    // 2nd *S". The redisplay below gives another order because a fill sets the marks again in a
    // fixed one: 2nd, 3rd, then *S, each going to the front.
    window_->Mark(ImageMark::Script);
    window_->Mark(ImageMark::Second);
    window_->Mark(ImageMark::Third);
    EXPECT_EQ(canvas_.caption, "3rd 2nd *S wm_mark (FloatImage FloatLog) R=1");
    host_.events.clear();
    window_->Redisplay();
    EXPECT_EQ(canvas_.caption, "*S 3rd 2nd wm_mark (FloatImage FloatLog) R=1");
    // A mark is forgotten and then selected again, and this is done for the three marks before the
    // window reports its activation.
    EXPECT_EQ(host_.events, (std::vector<std::string>{"forget 2nd ", "select 2nd ", "forget 3rd ", "select 3rd ",
                                                     "forget *S ", "select *S ", "activate FloatImage", "filled"}));
    // A rename drops the prefixes from the caption; the marks stay and return with the next fill.
    window_->ChangeImageName("wm_mark2");
    EXPECT_EQ(canvas_.caption, "wm_mark2 (FloatImage FloatLog) R=1");
    EXPECT_TRUE(window_->Marked(ImageMark::Second));
    window_->Redisplay();
    EXPECT_EQ(canvas_.caption, "*S 3rd 2nd wm_mark2 (FloatImage FloatLog) R=1");
    // Takes out just its own prefix; the others keep their order.
    window_->Unmark(ImageMark::Third);
    EXPECT_EQ(canvas_.caption, "*S 2nd wm_mark2 (FloatImage FloatLog) R=1");
    EXPECT_FALSE(window_->Marked(ImageMark::Third));
}

TEST_F(ImageWindowModelTest, RenamesAndTheirFailures) {
    Exec("create wm_ren ByteImage 2 2");
    window_->Display("wm_ren", 1);
    // RenameUnique adds a number to the given name and renames the image on the server as well.
    window_->RenameUnique("lena.qz");
    EXPECT_EQ(window_->GetImageName(), "lena.qz%1");
    EXPECT_TRUE(ServerHolds("lena.qz%1"));
    // Renames the image on the server behind the window's back. SetImageName then brings the
    // window's own name into line and asks for the channel count, which the caption needs.
    Exec("changeimagename lena.qz%1 wm_local");
    shell_.log.clear();
    window_->SetImageName("wm_local");  // no rename is sent
    EXPECT_EQ(Requests(), (std::vector<std::string>{"mcgetnrchans wm_local"}));
    Exec("delete wm_local");
    // The image is gone, so the server refuses. The window shows the error, does not throw, and
    // keeps both its old name and the link.
    window_->ChangeImageName("wm_other");  // the server refuses: the window keeps its name
    EXPECT_EQ(window_->GetImageName(), "wm_local");
    EXPECT_FALSE(Errors().empty());
    EXPECT_TRUE(link_->IsConnected());
}

TEST_F(ImageWindowModelTest, TheLockKeepsThePictureAndRefusesZoom) {
    Exec("create wm_lock ByteImage 8 8");
    window_->Display("wm_lock", 2);
    const Korvane::Picture before = canvas_.picture;
    // Only first knows the window, and only it takes the lock; second is there to be refused.
    RecordingHolder first(window_.get()), second;
    EXPECT_TRUE(window_->Lock(first));
    EXPECT_FALSE(window_->Lock(second));
    // The lock does not nest: a second request fails even from its holder.
    EXPECT_FALSE(window_->Lock(first));  // the holder itself too
    EXPECT_EQ(Errors(), (std::vector<std::string>{"image is locked, operation aborted",
                                                      "image is locked, operation aborted"}));
    // A refused zoom is shown as an error, the third so far, while a direct Redisplay throws.
    // Callers of Redisplay must therefore expect an exception on a locked window.
    window_->ZoomOut();
    EXPECT_EQ(window_->GetReduceFactor(), 2);
    EXPECT_EQ(Errors().size(), 3u);
    EXPECT_THROW(window_->Redisplay(), EServerInterface);

    canvas_.calls.clear();
    window_->DrawLine(0, 0, 4, 4);  // restores first
    // Repainting the picture saved at the lock wipes the previous overlay, so a line being dragged
    // leaves no trail. At factor 2 the end (4, 4) is drawn at (2, 2).
    EXPECT_EQ(canvas_.calls, (std::vector<std::string>{"restore", "invert w3 0,0 2,2"}));
    EXPECT_EQ(canvas_.drawnOver, before);

    canvas_.calls.clear();
    window_->Unlock(second);  // not the holder: nothing happens
    EXPECT_TRUE(canvas_.calls.empty());
    EXPECT_TRUE(window_->IsLocked());
    // Releasing the lock repaints the saved picture, which removes the last overlay.
    window_->Unlock(first);
    EXPECT_EQ(canvas_.calls, (std::vector<std::string>{"restore"}));
    EXPECT_FALSE(window_->IsLocked());
    window_->ZoomIn();
    EXPECT_EQ(window_->GetReduceFactor(), 1);
}

TEST_F(ImageWindowModelTest, AFillWhileLockedBecomesThePictureTheUnlockRestores) {
    Exec("create wm_refill ByteImage 2 2");
    window_->Display("wm_refill", 1);
    RecordingHolder holder;
    window_->Lock(holder);
    Exec("create wm_refill2 ByteImage 3 3");
    // SetImage goes through while the window is locked, unlike Redisplay. It must also replace the
    // saved picture, or Unlock would paint the old 2x2 image over the new 3x3 one.
    window_->SetImage("wm_refill2", link_->FetchDisplayBlock("wm_refill2", 1));
    window_->Unlock(holder);
    EXPECT_EQ(canvas_.drawnOver.height, 3);
    EXPECT_EQ(canvas_.drawnOver, canvas_.picture);
}

TEST_F(ImageWindowModelTest, DestinationWindowsForCopiesAndOriginals) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next one reads it.
    std::ofstream(folder_ + "ops.ini") << "[a]\nsource=copy\n\n[b]\nsource=original\n\n[c]\nsource=none\n\n[d]\n";
    const Korvane::TInitFile ops(folder_, "ops.ini");
    // A source of copy or original asks for a window; none and a missing entry do not.
    EXPECT_TRUE(Korvane::PreparesDestinationWindow(ops, "a"));
    EXPECT_TRUE(Korvane::PreparesDestinationWindow(ops, "b"));
    EXPECT_FALSE(Korvane::PreparesDestinationWindow(ops, "c"));
    EXPECT_FALSE(Korvane::PreparesDestinationWindow(ops, "d"));
    // The size is taken as window pixels and just the factor is stored with it. Type and table are
    // set to the colour defaults without any image from the server.
    window_->SetEmptyImage("dest", 10, 10, 3);
    EXPECT_EQ(canvas_.picture.height, 10);  // not divided by the factor
    EXPECT_EQ(window_->GetReduceFactor(), 3);
    EXPECT_EQ(window_->GetImageType(), "RGB888Image");
    EXPECT_EQ(window_->GetLUTName(), "Default");
}

TEST_F(ImageWindowModelTest, ZoomInAtFactorOneDoesNothingEvenWhenLocked) {
    Exec("create wm_one ByteImage 4 4");
    window_->Display("wm_one", 1);
    RecordingHolder holder;
    window_->Lock(holder);
    shell_.log.clear();
    // At factor 1 there is nothing to zoom, and this is decided before the lock is looked at. That
    // is why no lock error appears.
    window_->ZoomIn();
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Requests().empty());
}

TEST_F(ImageWindowModelTest, ZoomOutIsBoundedByTheImage) {
    Exec("create wm_zoom ByteImage 3 500");
    window_->Display("wm_zoom", 2);
    shell_.log.clear();
    // Doubling 2 would give 4, but the height of 3 limits the factor to 3. The display is then 3 /
    // 3 = 1 row by 500 / 3 = 166.67, rounded to 167 columns.
    window_->ZoomOut();
    // The order of a redisplay: does the image exist, fetch its block at the new factor, then ask
    // for the channel count for the caption.
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"isimage wm_zoom", "*displayimage wm_zoom 3", "mcgetnrchans wm_zoom"}));
    EXPECT_EQ(window_->GetReduceFactor(), 3);
    EXPECT_EQ(canvas_.picture.height, 1);
    EXPECT_EQ(canvas_.picture.width, 167);
    // Halving 3 drops the remainder and gives 1, so a zoom in need not return to the factor before
    // the zoom out.
    window_->ZoomIn();
    EXPECT_EQ(window_->GetReduceFactor(), 1);
    EXPECT_EQ(canvas_.picture.width, 500);
    // Keys and the wheel.
    struct Case {
        std::function<void()> step;
        std::int32_t factor;
    };
    // The steps build on one another, starting at factor 1: "-" gives 2, the unknown key leaves
    // it, the wheel stops at 3 because of the height, "+" gives 1 and the last turn stays there.
    const Case cases[] = {
        {[&] { window_->KeyPressed('-'); }, 2},       {[&] { window_->KeyPressed('x'); }, 2},
        {[&] { window_->WheelTurned(false); }, 3},    {[&] { window_->KeyPressed('+'); }, 1},
        {[&] { window_->WheelTurned(true); }, 1},
    };
    for (const Case& c : cases) {
        c.step();
        EXPECT_EQ(window_->GetReduceFactor(), c.factor);
    }
}

TEST_F(ImageWindowModelTest, OverlaysInWindowCoordinates) {
    window_->SetEmptyImage("wm_draw", 20, 30, 2);
    EXPECT_EQ(canvas_.caption, "wm_draw (RGB888Image Default) R=2");
    const double pi = std::acos(-1.0);
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::vector<std::string> calls;
    };
    // Coordinates are divided by 2 with ties to even, and overlays that span the image end at 30 /
    // 2 = 15 and 20 / 2 = 10. The cross at row 5 and column 7 lands on 2 and 4. The rectangle
    // takes x, y, height, width: x runs from 2 / 2 = 1 to 8 / 2 = 4 and y from 3 / 2 = 2 to 7 / 2
    // = 4. The circle spans 7 to 13, which gives 4 to 6.
    const Case cases[] = {
        {"cross: row first, ties to even", [&] { window_->DrawCross(5, 7); },
         {"invert w1 0,2 15,2", "invert w1 4,0 4,10"}},
        {"rectangle", [&] { window_->DrawRectangle(2, 3, 4, 6); },
         {"invert w1 1,2 1,4 4,4 4,2 1,2"}},
        {"line", [&] { window_->DrawLineXor(1, 3, 9, 11); }, {"invert w3 0,2 4,6"}},
        {"circle", [&] { window_->DrawCircle(10, 10, 3); }, {"ellipse dotted 4,4 6,6"}},
        {"vertical polar line", [&] { window_->DrawPolarLine(false, 6, 0); }, {"invert w3 3,0 3,10"}},
        {"horizontal polar line", [&] { window_->DrawPolarLine(true, 5, pi / 2); }, {"invert w3 0,2 15,2"}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a call left by the previous one cannot match.
        canvas_.calls.clear();
        c.draw();
        EXPECT_EQ(canvas_.calls, c.calls) << c.what;  // no saved picture: nothing restored
    }
}

TEST_F(ImageWindowModelTest, MouseEventsReachTheHolderInImageCoordinates) {
    // Factor 3 makes the conversion visible: the window multiplies mouse positions by 3 before it
    // passes them on, so (2, 3) reaches the holder as "hover 6 9".
    window_->SetEmptyImage("wm_mouse", 40, 40, 3);
    RecordingHolder holder;
    window_->MouseMove(1, 1);  // no holder: nothing
    window_->Lock(holder);
    window_->MouseMove(2, 3);
    // The first flag stands for the left button and the second for a double click. Neither of
    // these two presses reaches the holder or starts a drag.
    window_->MouseDown(4, 5, false, false);          // not the left button
    window_->MouseDown(4, 5, true, true);            // part of a double click
    window_->MouseDown(4, 5, true, false);
    // With the button down a move is a drag. From (4, 5) to (6, 9) the end pixel is counted too,
    // so the height is (9 - 5 + 1) * 3 = 15 and the width (6 - 4 + 1) * 3 = 9, from top 15 and
    // left 12. A press at the new point, (18, 27), follows the drag.
    window_->MouseMove(6, 9);
    window_->MouseUp();
    // After the release a move counts as hovering again.
    window_->MouseMove(7, 7);
    EXPECT_EQ(holder.calls, (std::vector<std::string>{"hover 6 9", "press 12 15", "drag 15 12 15 9", "press 18 27",
                                                     "hover 21 21"}));
    // The press position is kept in window pixels, not multiplied by the factor, and outlasts the
    // release.
    EXPECT_EQ(window_->MouseDownX(), 4);
    EXPECT_EQ(window_->MouseDownY(), 5);
}

TEST_F(ImageWindowModelTest, CloseDeletesTheServerImageUnlessDetached) {
    RecordingCanvas otherCanvas;
    // Has no image yet, so closing it must send no delete request.
    ImageWindowModel unfilled(*link_, otherCanvas, host_, numbers_);
    shell_.log.clear();
    unfilled.Close();
    EXPECT_TRUE(Requests().empty());

    Exec("create wm_keep ByteImage 2 2");
    Exec("create wm_del ByteImage 2 2");
    ImageWindowModel detached(*link_, otherCanvas, host_, numbers_);
    detached.Display("wm_keep", 1);
    // Detaching cuts the tie between window and server image: Close then leaves the image on the
    // server.
    detached.Detach();
    detached.Close();
    EXPECT_TRUE(ServerHolds("wm_keep"));

    window_->Display("wm_del", 1);
    window_->Mark(ImageMark::Third);
    // Needs the window pointer, because the lock is released by the holder when Close calls it.
    RecordingHolder holder(window_.get());
    window_->Lock(holder);
    host_.events.clear();
    // Close tells the holder, drops the marks at the host before reporting "closed", and deletes
    // the image on the server. A host that still held the mark afterwards would refer to a closed
    // window.
    window_->Close();
    EXPECT_EQ(holder.calls, (std::vector<std::string>{"close"}));
    EXPECT_FALSE(window_->IsLocked());
    EXPECT_EQ(host_.events, (std::vector<std::string>{"forget 3rd ", "closed"}));
    EXPECT_FALSE(ServerHolds("wm_del"));
}

TEST_F(ImageWindowModelTest, DoubleClickChecksTheImageStillExists) {
    Exec("create wm_dbl ByteImage 2 2");
    window_->Display("wm_dbl", 1);
    EXPECT_TRUE(window_->DoubleClick());
    Exec("delete wm_dbl");
    // The window still shows the image, so the answer has to come from the server.
    EXPECT_FALSE(window_->DoubleClick());
    EXPECT_EQ(Errors().back(), "image wm_dbl does not exits (anymore ?)");
}

TEST_F(ImageWindowModelTest, SavingWritesByKindAndNamesTheImageAfterTheFile) {
    Exec("create wm_save Int16Image 6 4");
    Exec("setpixel wm_save 1 1 300");
    window_->Display("wm_save", 2);
    const std::string stream = folder_ + "saved.qz";
    window_->SaveImageAs(stream);
    EXPECT_TRUE(std::filesystem::exists(stream));
    // The new name is the file name without its folder, with a number from the window's name
    // counter.
    EXPECT_EQ(window_->GetImageName(), "saved.qz%1");

    canvas_.calls.clear();
    // The window shows the image at factor 2, yet the file gets the full 6 rows by 4 columns. The
    // canvas list holds just the file write, so the picture on screen is not replaced for it.
    window_->SaveImageAs(folder_ + "shown.bmp");  // the display at factor 1, written by the canvas
    EXPECT_EQ(canvas_.calls, (std::vector<std::string>{"bmp " + folder_ + "shown.bmp 6x4"}));
    EXPECT_EQ(window_->GetImageName(), "shown.bmp%2");

    // A refused stream write is shown and the rename still follows.
    window_->SaveImageAs("/no/such/folder/x.qz");
    EXPECT_FALSE(Errors().empty());
    // The number goes on to 3 although the write failed, since the rename takes place either way.
    EXPECT_EQ(window_->GetImageName(), "x.qz%3");
}

TEST_F(ImageWindowModelTest, PrintLayoutHasNameLinePictureAndHistory) {
    Exec("create wm_print ByteImage 3 5");
    Exec("setpixel wm_print 0 0 9");
    window_->Display("wm_print", 1);
    const Korvane::PrintLayout layout = window_->PrintLayoutFor(10);
    // With print scale 4 the picture of 3 rows by 5 columns is 12 high and 20 wide, so it runs
    // from 20 down to 32.
    EXPECT_EQ(layout.top, 20);
    EXPECT_EQ(layout.right, 20);
    EXPECT_EQ(layout.bottom, 32);
    ASSERT_GE(layout.texts.size(), 2u);
    EXPECT_EQ(layout.texts[0].text, "wm_print ByteImage (3x5) ");
    // The text after the name line starts 30 below the picture's bottom edge: 32 + 30 = 62.
    EXPECT_EQ(layout.texts[1].y, 62);
    // Later texts follow 10 apart, the value passed in. Two is subtracted because the first entry
    // is the name line and the second already stands at 62.
    EXPECT_EQ(layout.texts.back().y, 62 + 10 * static_cast<int>(layout.texts.size() - 2));
}

}  // namespace
