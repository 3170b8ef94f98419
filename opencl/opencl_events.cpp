// Event slots, wait lists and the two ways of waiting.

#include "opencl/opencl_qz.h"

namespace QZ_OpenCL {

namespace {
bool ValidEventId(const std::vector<Event>& events, std::int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < events.size();
}
}  // namespace

// Adds a slot with an empty handle and returns its index. The slot holds no OpenCL event until one
// is assigned to it.
std::int32_t OpenCL_QZ::CreateEvent() {
    CheckInitialised("OpenCL_QZ::CreateEvent");
    events.emplace_back();
    return static_cast<std::int32_t>(events.size() - 1);
}

// Id -1 stands for "no event" and gives null; other ids outside the list throw. The pointer leads
// into the vector, so a later CreateEvent may move the slot and leave it dangling.
Event* OpenCL_QZ::ConvEvent(std::int32_t eventId) {
    if (eventId == -1) return nullptr;
    if (!ValidEventId(events, eventId)) throw Error("OpenCL_QZ::ConvEvent", "invalid eventId");
    return &events[static_cast<std::size_t>(eventId)];
}

// Keeps the order and any duplicates. The raw handles are not retained, so the slots must keep
// their events while the list is in use.
std::vector<cl_event> OpenCL_QZ::ConvWaitList(const std::vector<std::int32_t>& eventIds) {
    std::vector<cl_event> list;
    for (std::int32_t id : eventIds) {
        if (!ValidEventId(events, id)) throw Error("OpenCL_QZ::ConvWaitList", "invalid eventId in waitList");
        list.push_back(events[static_cast<std::size_t>(id)].get());
    }
    return list;
}

namespace {
// Polls without yielding until the command is complete; a negative status (the command failed)
// ends the wait as a blocking wait would report it.
void SpinUntilComplete(const OpenCLApi& api, cl_event event) {
    // A command's status counts down from CL_QUEUED (3) to CL_COMPLETE (0), and errors are below
    // zero, so 1 to 3 mean another round.
    for (;;) {
        cl_int status = CL_QUEUED;
        Call(api.clGetEventInfo, event, static_cast<cl_event_info>(CL_EVENT_COMMAND_EXECUTION_STATUS),
             sizeof status, static_cast<void*>(&status), nullptr);
        if (status == CL_COMPLETE) return;
        if (status < 0) throw CLError(CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST, api.clGetEventInfo.name);
    }
}
}  // namespace

void OpenCL_QZ::WaitForEvent(std::int32_t eventId, BlockType block) {
    constexpr const char* kOperation = "OpenCL_QZ::WaitForEvent";
    CheckInitialised(kOperation);
    if (!ValidEventId(events, eventId)) throw Error(kOperation, "invalid eventId");
    const cl_event event = events[static_cast<std::size_t>(eventId)].get();
    if (block == BlockType::Blocking) {
        Call(api->clWaitForEvents, 1u, &event);
    } else {
        SpinUntilComplete(*api, event);
    }
}

// All ids are resolved before any waiting starts, so a bad id throws at once.
void OpenCL_QZ::WaitForEvents(const std::vector<std::int32_t>& eventIds, BlockType block) {
    CheckInitialised("OpenCL_QZ::WaitForEvents");
    const std::vector<cl_event> list = ConvWaitList(eventIds);
    if (block == BlockType::Blocking) {
        // OpenCL rejects a wait on zero events with an error, whereas the polling loop simply does
        // nothing for an empty list.
        if (list.empty()) return;
        Call(api->clWaitForEvents, static_cast<cl_uint>(list.size()), list.data());
    } else {
        // Events are polled one after another. A failed one throws when its turn comes, and those
        // behind it are not waited for.
        for (cl_event event : list) SpinUntilComplete(*api, event);
    }
}

}  // namespace QZ_OpenCL
