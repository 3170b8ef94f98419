#pragma once
// The handlers of the OpenCL commands, grouped by the file that holds them.

#include <istream>
#include <ostream>

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

#define KORV_OPENCL_HANDLER(Name) void Name(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws)

// Set-up, queries, contexts, queues and events.
KORV_OPENCL_HANDLER(CL_InitCmd);
KORV_OPENCL_HANDLER(CL_FreeCmd);
KORV_OPENCL_HANDLER(CL_GetPlatformsCmd);
KORV_OPENCL_HANDLER(CL_GetPlatformInfoCmd);
KORV_OPENCL_HANDLER(CL_GetDevicesCmd);
KORV_OPENCL_HANDLER(CL_GetDeviceInfoCmd);
KORV_OPENCL_HANDLER(CL_SupportDoublesCmd);
KORV_OPENCL_HANDLER(CL_SupportAtomCountersCmd);
KORV_OPENCL_HANDLER(CL_SupportExtensionCmd);
KORV_OPENCL_HANDLER(CL_CreateContextCmd);
KORV_OPENCL_HANDLER(CL_CreateQueueCmd);
KORV_OPENCL_HANDLER(CL_FinishCmd);
KORV_OPENCL_HANDLER(CL_FlushCmd);
KORV_OPENCL_HANDLER(CL_CreateEventCmd);
KORV_OPENCL_HANDLER(CL_WaitForEventCmd);
KORV_OPENCL_HANDLER(CL_WaitForEventsCmd);

// Programs, kernels, arguments and runs.
KORV_OPENCL_HANDLER(CL_CreateProgramCmd);
KORV_OPENCL_HANDLER(CL_CreateProgramWithBinaryCmd);
KORV_OPENCL_HANDLER(CL_BuildCmd);
KORV_OPENCL_HANDLER(CL_SaveBinaryCmd);
KORV_OPENCL_HANDLER(CL_AddKernelCmd);
KORV_OPENCL_HANDLER(CL_GetKernelWorkGroupInfoCmd);
KORV_OPENCL_HANDLER(CL_SetArgCmd);
KORV_OPENCL_HANDLER(CL_RunCmd);

// Memory objects, transfers and pinned images.
KORV_OPENCL_HANDLER(CL_CreateBufferCmd);
KORV_OPENCL_HANDLER(CL_CreateImage2DCmd);
KORV_OPENCL_HANDLER(CL_ReadBufferCmd);
KORV_OPENCL_HANDLER(CL_WriteBufferCmd);
KORV_OPENCL_HANDLER(CL_ReadImage2DCmd);
KORV_OPENCL_HANDLER(CL_WriteImage2DCmd);
KORV_OPENCL_HANDLER(CL_PinImageCmd);
KORV_OPENCL_HANDLER(CL_UnpinImageCmd);

#undef KORV_OPENCL_HANDLER

}  // namespace QZ_Korvcore_V3
