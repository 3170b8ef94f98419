// The trigger commands over the cameras of the fixture plug-in kvcam.so, in a workspace started
// in a folder laid with the fixture plug-ins: the threads they fire from, the warnings of
// triggers that throw, and the frames that triggers take on their threads. This program also
// runs in the thread-checked build (the tsan preset).

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands/all_types/all_type_cmds.h"
#include "commands/cameras/camera_cmds.h"
#include "commands/cameras/file_cam_cmds.h"
#include "commands/general/general_cmds.h"
#include "commands/trigger/trigger_cmds.h"
#include "ops/text/fonts.h"
#include "plugins/plugin_loader.h"
#include "tests/plugins/support/plugin_folder.h"
#include "workspace/korvsys_cmd_int.h"

namespace {

using namespace QZ_Korvcore_V3;

// Fires several plug-in cameras with one request and checks that the calls overlap on threads of
// their own, away from the request thread. A test installs cameras, announces the number of calls
// with kvtrigger_expect, fires with trigger_set and reads the plug-in's tally with
// kvtrigger_report. SetUp makes the plug-in folder the current one before it builds the workspace,
// and TearDown undoes this in reverse. Errors are captured at the descriptor, so the warnings
// about throwing triggers can be compared as text.
bool Allow() { return true; }

// What the process writes on standard error while the capture lives.
class ErrorCapture {
public:
    ErrorCapture() : file(std::tmpfile()), saved(dup(STDERR_FILENO)) {
        // Text still buffered belongs to the old target and has to leave before the descriptor is
        // switched.
        std::fflush(stderr);
        dup2(fileno(file), STDERR_FILENO);
    }
    ~ErrorCapture() {
        Restore();
        std::fclose(file);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // Ends the capture before reading, so the buffered rest is in the file and later errors go to
    // the console again.
    std::string Text() {
        Restore();
        std::rewind(file);
        std::string text;
        // The int keeps EOF apart from a byte of 0xFF, which a char could not.
        for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    void Restore() {
        // Text and the destructor both come here; -1 marks the descriptor as already put back, so
        // it is not closed twice.
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        saved = -1;
    }
    std::FILE* file;
    int saved;
};

class TriggerCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique ending into this string, so folder can be set only after the
        // call.
        std::string pattern = (std::filesystem::temp_directory_path() / "korv_trigger_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        previous = std::filesystem::current_path();
        korv_test::LayPluginFolder(folder.string(), korv_test::PluginLayout::Full);
        std::filesystem::current_path(folder);
        static constexpr CommandSetRegistration kSets[] = {InsertGeneralCmds, InsertAllImageCmds, InsertCameraCmds,
                                                           QZ_PLUGIN_ENV::InsertPlugInCmds};
        std::ostringstream quiet;
        std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
        {
            // Its text is not read: errors written during start-up go away with the temporary
            // file.
            const ErrorCapture framedErrors;
            ws = std::make_unique<KorvsysCmdInt>(DefaultCallBackCmd(Allow), 0, EchoMode::EchoOff, false, kSets,
                                                 InstallFonts);
            InsertTriggerCmds(*ws);
            InsertFileCamCmds(*ws);
        }
        std::cout.rdbuf(old);
    }
    void TearDown() override {
        // The workspace goes while the folder with its plug-ins still exists, and the process
        // steps out of the folder before it is removed.
        ws.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    std::string Request(const std::string& request) {
        std::ostringstream quiet;
        std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
        std::string answer;
        try {
            answer = StripElapsedTime(ws->ExecRequest(request));
        } catch (const std::exception& e) {
            answer = e.what();
        }
        std::cout.rdbuf(old);
        return answer;
    }
    void Install(const std::string& name, const std::string& words = "") {
        ASSERT_EQ(Request("camera install " + name + " KVCam " + words), "KVCam: a test camera of 480 x 640 pixels");
    }
    // trigger_set's answer, which must be a count of microseconds.
    void Fire(const std::string& names) {
        const std::string answer = Request("trigger_set " + names);
        ASSERT_FALSE(answer.empty());
        // An error text contains letters or brackets, so a failed request is caught here too.
        EXPECT_EQ(answer.find_first_not_of("0123456789"), std::string::npos) << answer;
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
    std::unique_ptr<KorvsysCmdInt> ws;
};

TEST_F(TriggerCommands, CamerasFireTogetherOffTheRequestThread) {
    Install("a");
    Install("b");
    Request("kvtrigger_expect 2");
    Fire("a b");
    EXPECT_EQ(Request("kvtrigger_report"), "calls=2 threads=2 requestThread=no overlap=yes");
    Request("kvtrigger_expect 2");
    // A name given twice fires twice, on two threads: the calls are counted by name given, not by
    // camera.
    Fire("b b");
    EXPECT_EQ(Request("kvtrigger_report"), "calls=2 threads=2 requestThread=no overlap=yes");
}

TEST_F(TriggerCommands, EveryFailingTriggerWarnsOnce) {
    Install("a");
    Install("t", "throwing");
    Request("kvtrigger_expect 3");
    ErrorCapture errors;
    // The two throws of t give two warnings, while the call of a still runs and trigger_set still
    // answers its time.
    Fire("t a t");
    EXPECT_EQ(errors.Text(), "warning: trigger command failed\nwarning: trigger command failed\n");
    EXPECT_EQ(Request("kvtrigger_report"), "calls=3 threads=3 requestThread=no overlap=yes");
}

TEST_F(TriggerCommands, FramesTakenOnTheThreadsReachTheWorkspace) {
    const std::vector<std::string> names = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"};
    std::string all;
    for (const std::string& name : names) {
        Install(name);
        EXPECT_EQ(Request("trigger_enable " + name), "");
        all += name + " ";
    }
    Request("kvtrigger_expect 8");
    Fire(all);
    EXPECT_EQ(Request("kvtrigger_report"), "calls=8 threads=8 requestThread=no overlap=yes");
    for (const std::string& name : names) {
        EXPECT_EQ(Request("trigger_getframe " + name + " frame_" + name), "True");
        EXPECT_EQ(Request("getpixel frame_" + name + " 63 47"), "200");
        // A frame is handed out once: the second request without a new trigger finds none.
        EXPECT_EQ(Request("trigger_getframe " + name + " frame_" + name), "False");
    }
    EXPECT_EQ(Request("trigger_disable c0"), "");
    Request("kvtrigger_expect 1");
    // The earlier frame of c0 has been taken, so a True below could come only from this trigger,
    // fired while the camera is disabled.
    Fire("c0");
    EXPECT_EQ(Request("trigger_getframe c0 again"), "False");
}

TEST_F(TriggerCommands, NoCameraFiresWhenANameFails) {
    Install("a");
    Request("create g ByteImage 2 2");
    Request("write g g.qz");
    std::ofstream("list.txt") << "g.qz\n";
    ASSERT_EQ(Request("camera install files FileCam ByteImage list.txt"), "");
    Request("kvtrigger_expect 1");
    // The first name is valid, yet the report below counts no calls: the names are resolved before
    // the first trigger fires.
    EXPECT_EQ(Request("trigger_set a files"),
              "[trigger_getcamera] legacy camera (non-plugin) cannot support triggering");
    // The quotes are not stripped but looked up as part of the name.
    EXPECT_EQ(Request("trigger_set a \"a\""), "[KorvsysCmdInt::GetCamera] unknown camera name: \"a\"");
    EXPECT_EQ(Request("kvtrigger_report"), "calls=0 threads=0 requestThread=no overlap=no");
}

}  // namespace
