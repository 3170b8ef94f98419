#include "commands/trigger/trigger_cmds.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "plugins/plugin_camera.h"
#include "plugins/plugin_image.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// The thread's one call; what it throws ends there.
void TriggerOnce(KV_TriggerableCamera* camera) {
    try {
        camera->trigger();
    } catch (...) {
        std::fputs("warning: trigger command failed\n", stderr);
    }
}

// Every thread is joined, also when one join fails; the first failure is raised afterwards.
void JoinAll(std::vector<std::thread>& threads) {
    std::exception_ptr failure;
    for (std::thread& thread : threads) {
        try {
            if (thread.joinable()) thread.join();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    threads.clear();
    if (failure) std::rethrow_exception(failure);
}

// The triggerable plug-in camera of that name; never null. Other cameras are refused.
KV_TriggerableCamera* trigger_getcamera(const std::string& cameraName, KorvsysCmdInt* workspace) {
    CameraBase* camera = workspace->GetCamera(cameraName);
    if (camera == nullptr) throw Error("[trigger_getcamera] no such camera");
    const auto* pluginCamera = dynamic_cast<QZ_PLUGIN_ENV::PluginCamera*>(camera);
    if (pluginCamera == nullptr) throw Error("[trigger_getcamera] legacy camera (non-plugin) cannot support triggering");
    KV_TriggerableCamera* triggerable = pluginCamera->GetTriggerableCamera();
    if (triggerable == nullptr) throw Error("[trigger_getcamera] camera does not support triggering");
    return triggerable;
}

void trigger_enable(std::istream& args, std::ostream&, KorvsysCmdInt* workspace) {
    std::string cameraName;
    if (!(args >> cameraName)) throw Error("[trigger_enable] expected camera name");
    trigger_getcamera(cameraName, workspace)->enableTrigger();
}

void trigger_disable(std::istream& args, std::ostream&, KorvsysCmdInt* workspace) {
    std::string cameraName;
    if (!(args >> cameraName)) throw Error("[trigger_disable] expected camera name");
    trigger_getcamera(cameraName, workspace)->disableTrigger();
}

// Every name is resolved as it is read, so a bad one fires no camera. The answer is the
// microseconds from the first start to the last join. A trigger that throws only writes
// "warning: trigger command failed" on standard error.
void trigger_set(std::istream& args, std::ostream& reply, KorvsysCmdInt* workspace) {
    const TimerBracket timed(*workspace);
    std::vector<KV_TriggerableCamera*> cameras;
    for (std::string cameraName; args >> cameraName;) cameras.push_back(trigger_getcamera(cameraName, workspace));
    if (cameras.empty()) throw Error("[trigger_set] expected at least 1 camera name");

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.reserve(cameras.size());
    try {
        for (KV_TriggerableCamera* camera : cameras) threads.emplace_back(TriggerOnce, camera);
    } catch (...) {
        JoinAll(threads);  // a thread that cannot start leaves none running
        throw;
    }
    JoinAll(threads);
    const std::int64_t nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    reply << nanoseconds / 1000;
}

// "True" with the frame stored under the image name, or "False" when there is none to take.
// The frame is the host's once getFrame returned it: a handle that holds no frame of the
// plug-in's own, or an image without pixels, is freed and answered "False".
void trigger_getframe(std::istream& args, std::ostream& reply, KorvsysCmdInt* workspace) {
    std::string cameraName;
    std::string imageName;
    if (!(args >> cameraName >> imageName)) throw Error("[trigger_getframe] expected camera name and image name");
    KV_TriggerableCamera* camera = trigger_getcamera(cameraName, workspace);
    std::unique_ptr<Image> frame;
    try {
        if (KV_Image* handle = camera->getFrame()) frame = QZ_PLUGIN_ENV::TakeHostImage(handle, "trigger_getframe");
    } catch (...) {
        frame.reset();
    }
    if (!frame || !frame->IsInitialised()) {
        reply << "False";
        return;
    }
    workspace->InsertImage(imageName, std::move(frame), DisplayLUT::Default, "", true);
    reply << "True";
}

CmdIntRows TriggerCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"trigger_enable", trigger_enable, "<cameraname:string>"},
        {"trigger_disable", trigger_disable, "<cameraname:string>"},
        {"trigger_set", trigger_set, "<cameraname:string> [cameraname2:string] ... [cameranameN:string]"},
        {"trigger_getframe", trigger_getframe, "<cameraname:string> <resultname:string>"},
    };
    return kRows;
}

constexpr CmdIntFamily kFamilies[] = {TriggerCmdRows};
}  // namespace

void InsertTriggerCmds(KorvsysCmdInt& workspace) { RegisterCommandFamilies(workspace, kFamilies); }

}  // namespace QZ_Korvcore_V3
