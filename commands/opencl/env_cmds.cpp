// cl_init, cl_free, the platform and device queries, contexts, queues and events.

#include <new>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "commands/opencl/opencl_cmd_support.h"
#include "commands/opencl/opencl_rows.h"
#include "interpreter/command_args.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// Replaces the current OpenCL environment with a new one for the given vendor and device type. The
// words are checked first, so a malformed command leaves the current environment in place.
void CL_InitCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    QZ_OpenCL::PlatformVendor vendor{};
    QZ_OpenCL::DeviceType type{};
    args >> vendor >> type;
    CheckInput(args, "CL_Init");
    GuardCL("CL_Init", [&] {
        // The old environment goes before the new one is made, because the commands here all reach
        // a single environment through OpenCLEnv.
        ReleaseOpenCLEnv(*ws, "CL_Init");
        QZ_OpenCL::OpenCL_QZ* env = nullptr;
        // The try covers only the creation, so just a bad_alloc from there becomes this message;
        // errors of Init go to GuardCL as they are.
        try {
            env = &NewOpenCLEnv();
        } catch (const std::bad_alloc&) {
            throw Error("CL_Init", "can not initialise OpenCL, possible cause no OpenCL host installed");
        }
        env->Init(vendor, type);
        // The table is indexed by buffer id, and its ids belonged to the released environment.
        // Entries left behind would give their kinds and counts to new buffers with the same ids.
        CL_BufferInfoTab().clear();
    });
}

void CL_FreeCmd(std::istream&, std::ostream&, KorvsysCmdInt* ws) {
    GuardCL("CL_Free", [&] {
        ReleaseOpenCLEnv(*ws, "CL_Free");
        // As in CL_InitCmd, the recorded kinds are dropped together with the environment their
        // buffer ids came from.
        CL_BufferInfoTab().clear();
    });
}

void CL_GetPlatformsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_GetPlatforms";
    const std::string reference = ReadPlainWord(args);
    CheckInput(args, kOperation);
    // The reference is turned into a variable name before OpenCL is asked for anything, so a bad
    // reference fails early and no array is changed.
    const std::string name = QZ_Util::VarRefToName(reference, kOperation);
    GuardCL(kOperation, [&] {
        QZ_OpenCL::OpenCL_QZ& env = OpenCLEnv();
        // Platform ids run from 0 to n - 1. Each gives one text of vendor, name and version with
        // blanks between them; with no platforms the list is empty and the reply is 0.
        const std::int32_t n = env.NrPlatforms();
        std::vector<std::string> list;
        for (std::int32_t i = 0; i < n; ++i)
            list.push_back(env.GetPlatformInfo(i, QZ_OpenCL::PlatformInfo::VENDOR) + " " +
                           env.GetPlatformInfo(i, QZ_OpenCL::PlatformInfo::NAME) + " " +
                           env.GetPlatformInfo(i, QZ_OpenCL::PlatformInfo::VERSION));
        // The array is set in one go once every query has succeeded, so an error halfway leaves
        // the variable as it was.
        ws->SetArray(name, list);
        reply << n;
    });
}

void CL_GetPlatformInfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::int32_t platformId = 0;
    QZ_OpenCL::PlatformInfo word{};
    // Both words are converted while reading, so PlatformInfo is already an enumeration value when
    // CheckInput looks at the stream.
    args >> platformId >> word;
    CheckInput(args, "CL_GetPlatformInfo");
    GuardCL("CL_GetPlatformInfo", [&] { reply << OpenCLEnv().GetPlatformInfo(platformId, word); });
}

void CL_GetDevicesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_GetDevices";
    std::int32_t platformId = 0;
    args >> platformId;
    const std::string reference = ReadPlainWord(args);
    CheckInput(args, kOperation);
    const std::string name = QZ_Util::VarRefToName(reference, kOperation);
    GuardCL(kOperation, [&] {
        QZ_OpenCL::OpenCL_QZ& env = OpenCLEnv();
        // The platform id is passed on unchecked by this handler; the range of the device loop
        // comes from the count reported for that platform.
        const std::int32_t n = env.NrDevices(platformId);
        std::vector<std::string> list;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::string units = env.GetDeviceInfo(platformId, i, QZ_OpenCL::kDeviceInfoMaxComputeUnits);
            const std::string deviceName = env.GetDeviceInfo(platformId, i, QZ_OpenCL::kDeviceInfoName);
            const std::string type = env.GetDeviceInfo(platformId, i, QZ_OpenCL::kDeviceInfoType);
            // The texts are joined in another order than they are fetched: type, name, units. A
            // device name can contain blanks, so a script should take the units from the end of
            // the text instead of counting words.
            list.push_back(type + " " + deviceName + " " + units);
        }
        ws->SetArray(name, list);
        reply << n;
    });
}

// Answers one property of one device; unlike CL_GetDevicesCmd it stores nothing in the workspace
// and replies with the text itself.
void CL_GetDeviceInfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::int32_t platformId = 0, deviceId = 0;
    QZ_OpenCL::DeviceInfo word{};
    args >> platformId >> deviceId >> word;
    CheckInput(args, "CL_GetDeviceInfo");
    GuardCL("CL_GetDeviceInfo", [&] { reply << OpenCLEnv().GetDeviceInfo(platformId, deviceId, word); });
}

// The device is addressed by the pair of platform and device id, since device ids count from 0
// within each platform.
void CL_SupportDoublesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::int32_t platformId = 0, deviceId = 0;
    args >> platformId >> deviceId;
    CheckInput(args, "CL_SupportDoubles");
    GuardCL("CL_SupportDoubles",
            [&] { reply << QZ_Util::BoolToStr(OpenCLEnv().SupportDoubles(platformId, deviceId)); });
}

void CL_SupportAtomCountersCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::int32_t platformId = 0, deviceId = 0;
    args >> platformId >> deviceId;
    CheckInput(args, "CL_SupportAtomCounters");
    GuardCL("CL_SupportAtomCounters",
            [&] { reply << QZ_Util::BoolToStr(OpenCLEnv().SupportAtomCounters(platformId, deviceId)); });
}

void CL_SupportExtensionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::int32_t platformId = 0, deviceId = 0;
    args >> platformId >> deviceId;
    // The extension is taken as a single word and handed over as text, so its spelling has to
    // match what the environment compares it with.
    const std::string extension = ReadPlainWord(args);
    CheckInput(args, "CL_SupportExtension");
    GuardCL("CL_SupportExtension",
            [&] { reply << QZ_Util::BoolToStr(OpenCLEnv().SupportExtension(platformId, deviceId, extension)); });
}

void CL_CreateContextCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::int32_t platformId = 0;
    args >> platformId;
    const std::string deviceList = ReadPlainWord(args);
    CheckInput(args, "CL_CreateContext");
    GuardCL("CL_CreateContext", [&] {
        // The bracket lives until the lambda ends, so the time covers splitting the device list as
        // well as creating the context.
        TimerBracket timed(*ws);
        // The list arrives as one word and is split into ids here, inside the guard. The reply is
        // the new context's id, which the queue, buffer and image commands take.
        reply << OpenCLEnv().CreateContext(platformId, QZ_Util::StrToIntVector(deviceList));
    });
}

void CL_CreateQueueCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::int32_t contextId = 0, deviceId = 0;
    QZ_OpenCL::QOutOfOrder order{};
    QZ_OpenCL::QProfiling profiling{};
    args >> contextId >> deviceId >> order >> profiling;
    CheckInput(args, "CL_CreateQueue");
    GuardCL("CL_CreateQueue", [&] {
        TimerBracket timed(*ws);
        // The reply is the id that the transfer, finish and flush commands expect as their
        // queueId.
        reply << OpenCLEnv().CreateQueue(contextId, deviceId, order, profiling);
    });
}

void CL_FinishCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::int32_t queueId = 0;
    args >> queueId;
    CheckInput(args, "CL_Finish");
    GuardCL("CL_Finish", [&] {
        // In OpenCL a finish waits until the queued work is done while a flush only submits it, so
        // the time taken here can include the device's work, unlike that of CL_FlushCmd.
        TimerBracket timed(*ws);
        OpenCLEnv().Finish(queueId);
    });
}

void CL_FlushCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::int32_t queueId = 0;
    args >> queueId;
    CheckInput(args, "CL_Flush");
    GuardCL("CL_Flush", [&] {
        TimerBracket timed(*ws);
        OpenCLEnv().Flush(queueId);
    });
}

// Takes no arguments and is not timed. The reply is an id that can be given to a transfer as its
// event and later named in a wait list.
void CL_CreateEventCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    GuardCL("CL_CreateEvent", [&] { reply << OpenCLEnv().CreateEvent(); });
}

void CL_WaitForEventCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::int32_t eventId = 0;
    QZ_OpenCL::BlockType block{};
    args >> eventId >> block;
    CheckInput(args, "CL_WaitForEvent");
    GuardCL("CL_WaitForEvent", [&] {
        // The bracket surrounds the call, so any time spent waiting for the event is part of the
        // measurement.
        TimerBracket timed(*ws);
        OpenCLEnv().WaitForEvent(eventId, block);
    });
}

void CL_WaitForEventsCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    // The list comes before the block word and is read as one word; its ids are separated only in
    // the guarded call below.
    const std::string waitList = ReadPlainWord(args);
    QZ_OpenCL::BlockType block{};
    args >> block;
    CheckInput(args, "CL_WaitForEvents");
    GuardCL("CL_WaitForEvents", [&] {
        TimerBracket timed(*ws);
        OpenCLEnv().WaitForEvents(QZ_Util::StrToIntVector(waitList), block);
    });
}

}  // namespace

CmdIntRows OpenCLEnvCmdRows() {
    // A static table, so the rows stay valid after the return.
    static constexpr CmdIntRow kRows[] = {
        {"cl_init", CL_InitCmd, "<platformVendor> <deviceType>"},
        {"cl_free", CL_FreeCmd, ""},
        {"cl_createcontext", CL_CreateContextCmd, "<platformId> <deviceList>"},
        {"cl_createevent", CL_CreateEventCmd, ""},
        {"cl_createqueue", CL_CreateQueueCmd, "<contextId> <deviceId> <qOrder> <qProf>"},
        {"cl_finish", CL_FinishCmd, "<queueId>"},
        {"cl_flush", CL_FlushCmd, "<queueId>"},
        {"cl_getdevices", CL_GetDevicesCmd, "<platformId> <&$tab>"},
        {"cl_getdeviceinfo", CL_GetDeviceInfoCmd, "<platformId> <deviceId> <deviceInfo>"},
        {"cl_getplatforms", CL_GetPlatformsCmd, "<&$tab>"},
        {"cl_getplatforminfo", CL_GetPlatformInfoCmd, "<platformId> <platformInfo>"},
        {"cl_supportdoubles", CL_SupportDoublesCmd, "<platformId> <deviceId>"},
        {"cl_supportatomcounters", CL_SupportAtomCountersCmd, "<platformId> <deviceId>"},
        {"cl_supportextension", CL_SupportExtensionCmd, "<platformId> <deviceId> <ext>"},
        {"cl_waitforevent", CL_WaitForEventCmd, "<eventId>"},
        {"cl_waitforevents", CL_WaitForEventsCmd, "(<waitList>)"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
