// Which window shows an image: its own, the active one in the in-place mode, or a new one; and
// the redisplay of every window against a real korvhost.

#include <algorithm>

#include "frontend/core/image/image_windows.h"
#include "tests/frontend/core/image/image_test_support.h"

namespace {

using namespace fe_image_test;
using Korvane::ImageWindowModel;

// Windows with recording canvases; the last made or chosen one is active.
class FakeWindows : public Korvane::ImageWindowList {
public:
    FakeWindows(Korvane::TServerInterface& link, Korvane::ImageWindowHost& host) : link_(link), host_(host) {}
    // The pointers stay owned by entries_ and follow the order of creation; one dangles as soon as
    // CloseImageWindow has run for its window.
    std::vector<ImageWindowModel*> ImageWindows() override {
        std::vector<ImageWindowModel*> all;
        for (auto& entry : entries_) all.push_back(entry->model.get());
        return all;
    }
    ImageWindowModel* ActiveImageWindow() override { return active; }
    ImageWindowModel& NewImageWindow() override {
        auto entry = std::make_unique<Entry>();
        // The canvas sits in the heap-allocated Entry, so the reference passed here keeps its
        // address when entries_ grows and moves its unique_ptrs.
        entry->model = std::make_unique<ImageWindowModel>(link_, entry->canvas, host_, numbers_);
        entries_.push_back(std::move(entry));
        active = entries_.back()->model.get();
        return *active;
    }
    // The argument refers to a model that the erase below destroys, so Close and the comparison
    // with active must come first. Clearing active keeps it from pointing at a destroyed window.
    void CloseImageWindow(ImageWindowModel& window) override {
        window.Close();
        if (active == &window) active = nullptr;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [&](const auto& entry) { return entry->model.get() == &window; }),
                       entries_.end());
    }
    std::size_t Count() const { return entries_.size(); }
    ImageWindowModel* active = nullptr;

private:
    // Members are destroyed in reverse order, so the model goes before the canvas it was built on.
    struct Entry {
        RecordingCanvas canvas;
        std::unique_ptr<ImageWindowModel> model;
    };
    Korvane::TServerInterface& link_;
    Korvane::ImageWindowHost& host_;
    Korvane::ImageNumbers numbers_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

class ImageWindowsTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // FakeWindows binds a reference to *link_, so the link has to exist by now; this is why
        // the base SetUp runs first.
        windows_ = std::make_unique<FakeWindows>(*link_, host_);
    }
    void TearDown() override {
        // The windows hold references to the link, so they are destroyed before the base fixture
        // is torn down.
        windows_.reset();
        ServerFixture::TearDown();
    }
    RecordingHost host_;
    std::unique_ptr<FakeWindows> windows_;
};

TEST_F(ImageWindowsTest, AnImageShownAlreadyIsRedisplayedInItsWindow) {
    Exec("create iw_a ByteImage 8 8");
    ImageWindowModel& first = Korvane::DisplayImage(*link_, *windows_, "iw_a", 2, false);
    EXPECT_EQ(first.GetReduceFactor(), 2);
    // Without this, the requests of the first display would come first and the indices checked
    // below would be wrong.
    shell_.log.clear();
    ImageWindowModel& again = Korvane::DisplayImage(*link_, *windows_, "iw_a", 1, false);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(windows_->Count(), 1u);
    const auto sent = Requests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "isimage iw_a");
    EXPECT_EQ(sent[1], "*displayimage iw_a 2");  // the window's factor, not the one asked
}

TEST_F(ImageWindowsTest, InPlaceReusesTheActiveUnlockedWindowAndDeletesItsImage) {
    Exec("create iw_old ByteImage 2 2");
    Exec("create iw_new ByteImage 3 3");
    Exec("create iw_third ByteImage 4 4");
    ImageWindowModel& window = Korvane::DisplayImage(*link_, *windows_, "iw_old", 1, true);  // none active yet
    // iw_new has no window yet and the active one is unlocked, so that window changes its image,
    // and the server loses iw_old.
    ImageWindowModel& reused = Korvane::DisplayImage(*link_, *windows_, "iw_new", 1, true);
    EXPECT_EQ(&reused, &window);
    EXPECT_EQ(window.GetImageName(), "iw_new");
    EXPECT_FALSE(ServerHolds("iw_old"));

    struct Holder : Korvane::LockHolder {
        void CloseHolder() override {}
    } holder;
    window.Lock(holder);  // a locked window is not reused
    ImageWindowModel& other = Korvane::DisplayImage(*link_, *windows_, "iw_third", 1, true);
    EXPECT_NE(&other, &window);
    EXPECT_EQ(windows_->Count(), 2u);
    // The image of the locked window survives, since iw_third went to a window of its own.
    EXPECT_TRUE(ServerHolds("iw_new"));
    // The holder is a local that dies with this test body, while the window lives on until
    // TearDown, so the lock is given back here.
    window.Unlock(holder);

    windows_->active = nullptr;  // not in place: always a new window
    Exec("create iw_fourth ByteImage 1 1");
    Korvane::DisplayImage(*link_, *windows_, "iw_fourth", 1, false);
    EXPECT_EQ(windows_->Count(), 3u);
}

TEST_F(ImageWindowsTest, RedisplayAllClosesWindowsOfGoneImagesWithoutDeleting) {
    Exec("create iw_stays ByteImage 2 2");
    Exec("create iw_goes ByteImage 2 2");
    Exec("create iw_locked ByteImage 2 2");
    Korvane::DisplayImage(*link_, *windows_, "iw_stays", 1, false);
    Korvane::DisplayImage(*link_, *windows_, "iw_goes", 1, false);
    // This reference survives the closing of iw_goes: the erase moves unique_ptrs, not the models
    // they own.
    ImageWindowModel& locked = Korvane::DisplayImage(*link_, *windows_, "iw_locked", 1, false);
    struct Holder : Korvane::LockHolder {
        void CloseHolder() override {}
    } holder;
    locked.Lock(holder);
    // The image is deleted by a direct request, so its window is still listed when RedisplayAll
    // starts.
    Exec("delete iw_goes");
    shell_.log.clear();
    Korvane::RedisplayAll(*link_, *windows_);
    EXPECT_EQ(windows_->Count(), 2u);
    EXPECT_EQ(Korvane::FindImageWindow(*windows_, "iw_goes"), nullptr);
    // rfind with position 0 matches only at the start of the request. The test's own delete was
    // sent before the log was cleared and does not count.
    for (const auto& request : Requests()) EXPECT_EQ(request.rfind("delete", 0), std::string::npos) << request;
    // The locked window's refusal is shown and the others are done.
    EXPECT_EQ(shell_.Of("box"), (std::vector<std::string>{
                                    "Korvane: Can not redisplay/synchronize due to locked image iw_locked, advice: "
                                    "unlock image and use synchronise in server menu"}));
    locked.Unlock(holder);
}

}  // namespace
