// The file-drop camera: the next sequence number, the files looked for and taken in a real
// folder, one missing number skipped, one image window following the stream, the script run
// per file with the result variable, the bounded wait for a readable file and the refusals.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "frontend/core/cameras/file_drop.h"
#include "frontend/core/script/script_error.h"
#include "tests/frontend/core/cameras/camera_test_support.h"

namespace file_drop_test {

using namespace Korvane;
using fe_cameras_test::Strings;

// With a positive digit count the next number is padded to that width and starts again at zeros
// once it needs one digit more: 998 gives 999, then 999 gives 000. A count of 0 or less means no
// padding and no wrap at a width, so 99 gives 100.
TEST(NextSequenceNr, PaddingAndWrap) {
    struct Case {
        std::int64_t n;
        int digits;
        const char* next;
    };
    // The long cases guard the arithmetic: 18 nines wrap to 18 zeros, a width of 25 exceeds what a
    // 64-bit number can fill, and INT64_MAX has no successor, so the expected text is 0 instead of
    // an overflow.
    const Case cases[] = {{7, 3, "008"},     {6, 3, "007"}, {998, 3, "999"}, {999, 3, "000"}, {9, 1, "0"},
                          {99, 0, "100"},   {99, -2, "100"}, {5, 6, "000006"},
                          {999999999999999999, 18, "000000000000000000"}, {5, 25, "0000000000000000000000006"},
                          {INT64_MAX, 0, "0"}};
    for (const auto& c : cases) EXPECT_EQ(NextSequenceNr(c.n, c.digits), c.next) << c.n << " " << c.digits;
}

// Records the camera's calls in `events` and keeps in `windows` the names of the images that would
// be open, which is how the camera learns whether to reuse an image.
class FakeDropHost : public FileDropHost {
public:
    explicit FakeDropHost(const Strings& ini) : file(ini) {}
    Shell& GetShell() override { return shell; }
    TInitFile& Ini() override { return file.Ini(); }
    void ReadImage(const std::string& extension, const std::string& fileName, const std::string& image) override {
        // Only the last part of the file's path is recorded, but the image name keeps its folder,
        // so expected texts need the temporary folder just for the image.
        events.push_back("read " + extension + " " + std::filesystem::path(fileName).filename().string() + " " + image);
        windows.insert(image);
    }
    bool ImageWindowExists(const std::string& image) override { return windows.contains(image); }
    void ChangeImageName(const std::string& oldName, const std::string& newName) override {
        // The set follows the rename, so a later ImageWindowExists knows the image by its new name
        // only.
        events.push_back("rename " + oldName + " " + newName);
        windows.erase(oldName);
        windows.insert(newName);
    }
    void ShowScriptImage(const std::string& image) override { events.push_back("show " + image); }
    void RunScript(const ScriptFileRun& run) override {
        events.push_back("script " + run.fileName + " on " + run.currentImage + " (" + run.parameters + ") -> " +
                         run.resultVar);
        // Thrown after the event is recorded, so a failing script still counts as started.
        if (failScript) throw EScript("script not found with name " + run.fileName);
        if (onScript) onScript();
    }
    void SynchroniseImages() override {}
    void ProcessMessages() override {
        ++pumped;
        if (onMessages) onMessages();
    }
    // The events of kind `kind` ("read", "script", ...).
    Strings Of(const std::string& kind) const {
        Strings found;
        for (const auto& e : events) {
            // The blank belongs to the prefix and rfind from position 0 tests only the start, so a
            // kind matches as a whole first word.
            if (e.rfind(kind + " ", 0) == 0) found.push_back(e);
        }
        return found;
    }

    fe_test::RecordingShell shell;
    fe_test::IniLines file;
    Strings events;
    std::set<std::string> windows;
    bool failScript = false;
    int pumped = 0;
    std::function<void()> onMessages, onScript;
};

// The member order matters: `folder_` comes first because the host's initialiser calls Folder(),
// which fills it, and the camera comes last because it is built on the host.
struct Fixture {
    Fixture()
        : host({"[filedropcam]", "filenamebase=" + Folder() + "img", "sequencenr=007", "scriptname=run.qzs",
                "parameters=a b", "result=$res", "nrofdigits=3 0 10", "fileextension=bmp bmp png jpg", ""}) {
        camera.Show();
    }
    ~Fixture() { std::filesystem::remove_all(folder_); }
    std::string Folder() {
        if (folder_.empty()) {
            // A writable array, because mkdtemp puts the chosen letters in place of the Xs. The
            // folder is made on the first call only; later calls return the same name.
            char pattern[] = "/tmp/fe_filedrop_XXXXXX";
            folder_ = std::string(mkdtemp(pattern)) + "/";
        }
        return folder_;
    }
    // Two bytes are enough, since the fake host never decodes a file. The temporary stream closes
    // at the end of the statement, so the file is complete before the next tick.
    void Drop(const std::string& name) { std::ofstream(folder_ + name) << "BM"; }

    std::string folder_;
    FakeDropHost host;
    FileDropCamera camera{host};
};

TEST(FileDrop, TakesEveryFileThatArrivedThenWaits) {
    Fixture f;
    f.Drop("img007.bmp");
    f.Drop("img008.bmp");
    f.camera.StartClicked();
    EXPECT_EQ(f.camera.ResultVariable(), "res");
    EXPECT_TRUE(f.camera.TimerEnabled());
    f.camera.Tick();
    const std::string base = f.folder_ + "img";
    EXPECT_EQ(f.host.Of("read"), (Strings{"read bmp img007.bmp " + base + "007", "read bmp img008.bmp " + base + "007"}))
        << "the second file goes into the first file's image";
    // One image follows the stream: 007 opens it, 008 is read into it under the old name, and only
    // then is it renamed, before the script runs on base008.
    EXPECT_EQ(f.host.Of("rename"), Strings{"rename " + base + "007 " + base + "008"});
    EXPECT_EQ(f.host.Of("script"), (Strings{"script run.qzs on " + base + "007 (a b) -> res",
                                            "script run.qzs on " + base + "008 (a b) -> res"}));
    EXPECT_EQ(f.camera.sequenceNr.text, "009");
    EXPECT_EQ(f.camera.searching.text, base + "009.bmp") << "the last file looked for";
    EXPECT_TRUE(f.camera.TimerEnabled());
    EXPECT_FALSE(f.camera.StartEnabled());
    // The next tick finds nothing new, then 009 arrives.
    f.camera.Tick();
    EXPECT_EQ(f.host.Of("read").size(), 2u);
    f.Drop("img009.bmp");
    f.camera.Tick();
    // The image still has the name of the last file taken, 008, when 009 is read into it; the
    // rename to 009 follows.
    EXPECT_EQ(f.host.Of("read").back(), "read bmp img009.bmp " + base + "008");
    EXPECT_EQ(f.camera.PreviousImage(), base + "009");
}

TEST(FileDrop, OneMissingNumberIsSkipped) {
    Fixture f;
    f.Drop("img008.bmp");
    f.Drop("img010.bmp");
    f.camera.StartClicked();
    f.camera.Tick();
    // 007 missing: 008 taken; 009 missing: 010 taken; 011 and 012 missing: the tick ends.
    EXPECT_EQ(f.host.Of("read").size(), 2u);
    EXPECT_EQ(f.host.Of("show").front(), "show " + f.folder_ + "img008");
    // The number stays at the first one missing, 011, although 012 was looked for too, so a late
    // 011 can still be taken.
    EXPECT_EQ(f.camera.sequenceNr.text, "011");
}

// With three digits 999 is followed by 000, so both files go in one tick and the number ends at
// 001.
TEST(FileDrop, TheNumberWrapsAfterItsLastDigit) {
    Fixture f;
    f.camera.sequenceNr.text = "999";
    f.Drop("img999.bmp");
    f.Drop("img000.bmp");
    f.camera.StartClicked();
    f.camera.Tick();
    EXPECT_EQ(f.host.Of("read").size(), 2u);
    EXPECT_EQ(f.camera.sequenceNr.text, "001");
}

TEST(FileDrop, ReadersByExtensionAndBlanksInTheName) {
    Fixture f;
    f.camera.fileNameBase.text = f.folder_ + "my img";
    f.camera.fileExtension.text = "png";
    f.Drop("my img007.png");
    f.camera.StartClicked();
    f.camera.Tick();
    // The blank stays in the file name but becomes an underscore in the image name, and the
    // extension chooses the reader.
    EXPECT_EQ(f.host.Of("read"), Strings{"read png my img007.png " + f.folder_ + "my_img007"});
}

// A text without the leading $ is refused before the watch starts, so the timer stays off. An
// empty box is allowed and means no result variable.
TEST(FileDrop, TheResultBoxMustNameAVariable) {
    Fixture f;
    f.camera.result.text = "res";
    f.camera.StartClicked();
    EXPECT_EQ(f.host.shell.errors, Strings{"Result var should start with a $"});
    EXPECT_TRUE(f.camera.StartEnabled());
    EXPECT_FALSE(f.camera.TimerEnabled());
    f.camera.result.text = "";
    f.camera.StartClicked();
    EXPECT_EQ(f.camera.ResultVariable(), "");
    EXPECT_FALSE(f.camera.StartEnabled());
}

TEST(FileDrop, AScriptErrorEndsTheWatch) {
    Fixture f;
    f.Drop("img007.bmp");
    f.Drop("img008.bmp");
    f.host.failScript = true;
    f.camera.StartClicked();
    f.camera.Tick();
    EXPECT_EQ(f.host.shell.errors, Strings{"script not found with name run.qzs"});
    EXPECT_TRUE(f.camera.StartEnabled());
    // The script fails after 007 has been read, so the count is 1 and 008 stays untouched, in this
    // tick and in the next.
    EXPECT_EQ(f.host.Of("read").size(), 1u);
    EXPECT_TRUE(f.camera.TimerEnabled()) << "the timer runs again, its ticks do nothing";
    f.camera.Tick();
    EXPECT_EQ(f.host.Of("read").size(), 1u);
}

TEST(FileDrop, ASequenceNumberThatIsNoNumberEndsTheWatch) {
    Fixture f;
    f.camera.sequenceNr.text = "x7";
    f.camera.StartClicked();
    f.camera.Tick();
    EXPECT_EQ(f.host.shell.errors, Strings{"'x7' is not a valid integer value"});
    EXPECT_TRUE(f.camera.StartEnabled());
}

TEST(FileDrop, StopIsSeenBetweenFiles) {
    Fixture f;
    f.Drop("img007.bmp");
    f.Drop("img008.bmp");
    f.Drop("img009.bmp");
    f.camera.StartClicked();
    // Stop arrives from inside RunScript, while Tick is still running, as a click handled during a
    // script would.
    f.host.onScript = [&] { f.camera.StopClicked(); };
    f.camera.Tick();
    EXPECT_EQ(f.host.Of("read").size(), 1u) << "the file in hand is finished, then the watch ends";
    // The number has already moved past the finished file 007, and 008 and 009 are left unread.
    EXPECT_EQ(f.camera.sequenceNr.text, "008");
    EXPECT_TRUE(f.camera.StartEnabled());
}

TEST(FileDrop, AFileThatStaysUnreadableIsLookedForAgain) {
    Fixture f;
    // A socket is there but cannot be opened, for root too.
    const std::string file = f.folder_ + "img007.bmp";
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array. The strict comparison leaves room for the closing zero, which the
    // zero-initialised address supplies.
    ASSERT_LT(file.size(), sizeof address.sun_path);
    std::copy(file.begin(), file.end(), address.sun_path);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    f.camera.StartClicked();
    f.camera.Tick();
    EXPECT_EQ(f.host.shell.errors, Strings{"file " + file + " can not be opened for reading"});
    // The wait within one tick is bounded: after 100 sleeps the error is shown and the tick ends
    // without a read, leaving the number at 007.
    EXPECT_EQ(f.host.shell.Of("sleep").size(), 100u);
    EXPECT_TRUE(f.host.Of("read").empty());
    EXPECT_FALSE(f.camera.StartEnabled()) << "still watching";
    EXPECT_EQ(f.camera.sequenceNr.text, "007");
    // Readable now: the next tick takes it.
    close(s);
    // Closing a socket leaves its entry in the folder, so it has to be removed before Drop can
    // create a plain file of that name.
    std::filesystem::remove(file);
    f.Drop("img007.bmp");
    f.camera.Tick();
    EXPECT_EQ(f.host.Of("read").size(), 1u);
}

TEST(FileDrop, ClosingWritesTheBoxesButNotThePassword) {
    Fixture f;
    f.camera.password.text = "secret";
    f.camera.sequenceNr.text = "042";
    f.camera.digits.value = 4;
    f.camera.Closing();
    EXPECT_EQ(f.host.file.Ini().ReadString("filedropcam", "sequencenr"), "042");
    // Only the value in front changes from 3 to 4; the limits 0 and 10 are written back as they
    // were.
    EXPECT_EQ(f.host.file.Ini().ReadString("filedropcam", "nrofdigits"), "4 0 10");
    EXPECT_EQ(f.host.file.Ini().ReadString("filedropcam", "fileextension"), "bmp bmp png jpg");
    // Looks through the whole file rather than one key, so the password would be found under any
    // item or section.
    for (int i = 0; i < f.host.file.Ini().LineCount(); ++i) {
        EXPECT_EQ(f.host.file.Ini().GetLine(i).find("secret"), std::string::npos);
    }
}

}  // namespace file_drop_test
