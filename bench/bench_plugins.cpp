// Plug-ins, which OpenCV has nothing alike for: a request served by a command of the fixture
// plug-ins (version 2, legacy, and one that runs a request through the host interface) beside a
// built-in command doing the same, in a workspace started in a folder laid with the fixture
// plug-ins; and trigger_set of 1, 4 and 8 of their cameras (the size column counts them) beside
// a plain start and join of as many threads that do nothing.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_table.h"
#include "commands/cameras/file_cam_cmds.h"
#include "commands/command_sets.h"
#include "commands/trigger/trigger_cmds.h"
#include "ops/text/fonts.h"
#include "tests/plugins/support/plugin_folder.h"
#include "workspace/korvsys_cmd_int.h"

namespace korv_bench {
namespace {

using namespace QZ_Korvcore_V3;

bool Allow() { return true; }

// One workspace for the program, started in a folder of its own with the fixture plug-ins.
class PluginWorkspace {
public:
    PluginWorkspace() {
        folder_ = std::filesystem::temp_directory_path() / ("korv_bench_plugins_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        korv_test::LayPluginFolder(folder_.string(), korv_test::PluginLayout::Full);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        std::ostringstream quiet;
        std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
        ws_ = std::make_unique<KorvsysCmdInt>(DefaultCallBackCmd(Allow), 0, EchoMode::EchoOff, false,
                                              BuiltInCommandSets(), InstallFonts);
        InsertTriggerCmds(*ws_);
        InsertFileCamCmds(*ws_);
        Request("create img ByteImage 480 640");
        for (int i = 0; i < 8; ++i) Request("camera install c" + std::to_string(i) + " KVCam");
        Request("kvtrigger_expect 1");
        std::cout.rdbuf(old);
    }
    ~PluginWorkspace() {
        ws_.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    void Request(const std::string& request) {
        const std::string answer = ws_->ExecRequest(request);
        if (answer.starts_with("[")) throw std::runtime_error(request + ": " + answer);
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
    std::unique_ptr<KorvsysCmdInt> ws_;
};

PluginWorkspace& Workspace() {
    static PluginWorkspace workspace;
    return workspace;
}

Side Requests(const std::string& name, const std::string& request) {
    return {name, nullptr, [request](int, int) -> Body { return [request] { Workspace().Request(request); }; }};
}

void CompareCommands(const std::string& operation, const std::string& plugIn, const std::string& builtIn) {
    Compare(operation, "request", Requests("ours", plugIn), {Requests("built-in " + builtIn, builtIn)}, {0}, {1});
}

std::string CameraNames(int count) {
    std::string names;
    for (int i = 0; i < count; ++i) names += " c" + std::to_string(i);
    return names;
}

void Register() {
    CompareCommands("plug-in command, no work", "kvempty", "nop");
    CompareCommands("legacy command, no work", "legacy_none", "nop");
    CompareCommands("plug-in command running a request", "kvexec getwidth img", "getwidth img");

    auto fire = [](int cameras, int) -> Body {
        const std::string request = "trigger_set" + CameraNames(cameras);
        return [request] { Workspace().Request(request); };
    };
    auto plain = [](int count, int) -> Body {
        return [count] {
            std::vector<std::thread> threads;
            threads.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) threads.emplace_back([] {});
            for (std::thread& t : threads) t.join();
        };
    };
    Compare("trigger_set", "cameras", {"ours", nullptr, fire}, {{"start and join of std::thread", nullptr, plain}},
            {1, 4, 8}, {1});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    setenv("KORV_PLUGIN_FIXTURES", KORV_PLUGIN_FIXTURES_PATH, 0);
    korv_bench::Register();
    return korv_bench::Main(argc, argv);
}
