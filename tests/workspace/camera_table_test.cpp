/*
 * Checks how a workspace registers camera factories under type names and how it installs, finds,
 * replaces and deletes the cameras they make. The factory used here builds a camera that appends
 * its number to a global log when made and when deleted, so a test can compare the order of events
 * as one string. The log and the counter are shared by all tests, and the fixture resets them
 * before each of its own.
 */
#include <gtest/gtest.h>

#include "tests/interpreter/interpreter_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ConsoleCapture;
using korv_test::ErrorOf;
using korv_test::MakeWorkspace;

// Cameras that log their birth and death, numbered in order of creation.
std::string cameraLog;
int camerasMade = 0;

class LoggingCamera : public CameraBase {
public:
    // Inside the initialiser list the moved name is the parameter, not the member. The number is
    // fixed here, so the make and delete entries of one camera always agree.
    explicit LoggingCamera(std::string setting) : number(++camerasMade), setting(std::move(setting)) {
        cameraLog += "make " + std::to_string(number) + ";";
    }
    ~LoggingCamera() override { cameraLog += "delete " + std::to_string(number) + ";"; }
    Image* SnapShot(int) override { return nullptr; }
    std::vector<Image*> SnapShotROIs() override { return {}; }
    std::string GetImageType() const override { return "ByteImage"; }
    const int number;
    const std::string setting;
};

// Reads one setting word from the initialisation arguments and greets on the reply.
CamInstallCmd LoggingCameraType(const std::string& greeting) {
    // The greeting is captured by copy because the returned command outlives the reference passed
    // in.
    return CamInstallCmd([greeting](std::istream& args, std::ostream& reply) -> std::unique_ptr<CameraBase> {
        std::string setting;
        args >> setting;
        // Thrown before the greeting and before construction, so a failed installation adds no
        // make entry to the log.
        if (setting == "broken") throw QZ_Korvcore_V3::Error("[LoggingCamera] cannot open");
        reply << greeting;
        return std::make_unique<LoggingCamera>(setting);
    });
}

class CameraTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Needed because the workspace of the previous test deletes its remaining cameras after
        // that test's body, which writes to the log again.
        cameraLog.clear();
        camerasMade = 0;
        // Swallows the announcement that registering prints, so it does not clutter the test
        // output.
        ConsoleCapture quiet;
        ws->RegisterCamera("FileCam", LoggingCameraType("file"));
    }
    CameraBase* Install(const std::string& name, const std::string& type, const std::string& args) {
        std::istringstream in(args);
        // Drops the greeting of an earlier installation, so the reply holds just the latest one.
        // The returned pointer does not own the camera; the workspace does.
        reply.str("");
        return ws->InstallCamera(name, type, in, reply);
    }
    std::unique_ptr<KorvsysCmdInt> ws = MakeWorkspace();
    std::ostringstream reply;
};

TEST_F(CameraTableTest, RegisteringAgainReplacesTheFactoryAndAnnouncesIt) {
    ConsoleCapture console;
    ws->RegisterCamera("FileCam", LoggingCameraType("second"));
    ws->RegisterCamera("MFCam", LoggingCameraType("mf"));
    EXPECT_EQ(console.Text(), "\nregister camera: FileCam\n\nregister camera: MFCam\n");
    EXPECT_EQ(ws->GetRegisteredCameras(), "FileCam MFCam ");
    // The fixture registered this type with the greeting "file", so reading "second" proves that
    // the later factory ran.
    Install("cam1", "FileCam", "s");
    EXPECT_EQ(reply.str(), "second");
}

TEST_F(CameraTableTest, InstallingAgainDeletesTheOldCameraFirst) {
    CameraBase* first = Install("cam1", "FileCam", "a");
    EXPECT_EQ(ws->GetCamera("cam1"), first);
    EXPECT_EQ(reply.str(), "file");
    CameraBase* second = Install("cam1", "FileCam", "b");
    // The old camera goes before the factory runs, so two cameras never exist under one name. From
    // here on the first pointer dangles.
    EXPECT_EQ(cameraLog, "make 1;delete 1;make 2;");
    EXPECT_EQ(ws->GetCamera("cam1"), second);
    EXPECT_EQ(static_cast<LoggingCamera*>(second)->setting, "b");
}

TEST_F(CameraTableTest, UnknownTypeLeavesTheInstalledCamera) {
    CameraBase* cam = Install("cam1", "FileCam", "a");
    // The type is looked up before the old camera is touched, so a misspelt type costs nothing,
    // unlike a factory that fails later.
    EXPECT_EQ(ErrorOf<std::exception>([&] { Install("cam1", "NoCam", "a"); }), "[KorvsysCmdInt::InstallCamera] unknown camera type: NoCam");
    EXPECT_EQ(ws->GetCamera("cam1"), cam);
}

TEST_F(CameraTableTest, FailingFactoryLeavesTheNameAbsent) {
    Install("cam1", "FileCam", "a");
    EXPECT_EQ(ErrorOf<std::exception>([&] { Install("cam1", "FileCam", "broken"); }), "[LoggingCamera] cannot open");
    EXPECT_EQ(cameraLog, "make 1;delete 1;");
    // The old camera was already deleted when the factory threw, so the name now leads nowhere
    // rather than to a dead object.
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->GetCamera("cam1"); }), "[KorvsysCmdInt::GetCamera] unknown camera name: cam1");

    ConsoleCapture quiet;
    ws->RegisterCamera("Empty", CamInstallCmd());
    ws->RegisterCamera("Null", CamInstallCmd([](std::istream&, std::ostream&) { return std::unique_ptr<CameraBase>(); }));
    // An empty command holds no function to call, which surfaces as the standard library's
    // exception. A factory returning null gets the workspace's own error instead, and neither
    // leaves an entry.
    EXPECT_THROW(Install("cam2", "Empty", ""), std::bad_function_call);
    EXPECT_EQ(ErrorOf<std::exception>([&] { Install("cam2", "Null", ""); }),
              "[KorvsysCmdInt::InstallCamera] no camera made by camera type: Null");
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->GetCamera("cam2"); }), "[KorvsysCmdInt::GetCamera] unknown camera name: cam2");
}

TEST_F(CameraTableTest, RemovalAndWorkspaceEndDeleteCameras) {
    Install("cam1", "FileCam", "a");
    Install("cam2", "FileCam", "b");
    ws->RemoveCamera("cam1");
    EXPECT_EQ(cameraLog, "make 1;make 2;delete 1;");
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->RemoveCamera("cam1"); }), "[KorvsysCmdInt::RemoveCamera] unknown camera name: cam1");
    // The workspace owns what is still installed: cam2 goes with it, while cam1, already removed,
    // is not deleted twice.
    ws.reset();
    EXPECT_EQ(cameraLog, "make 1;make 2;delete 1;delete 2;");
}

TEST(CamInstallCmd, CloneKeepsTheFactory) {
    const CamInstallCmd type = LoggingCameraType("cloned");
    const auto clone = type.Clone();
    std::istringstream args("x");
    std::ostringstream reply;
    // The greeting can reach the reply only through the function that the clone carries.
    const auto camera = clone->Run(args, reply);
    EXPECT_NE(camera, nullptr);
    EXPECT_EQ(reply.str(), "cloned");
}

}  // namespace
