#include "commands/opencl/opencl_cmds.h"

#include "commands/opencl/opencl_cmd_support.h"
#include "commands/opencl/opencl_handlers.h"
#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"
#include "opencl/cl_enums.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr CmdIntRow kOpenCLRows[] = {
    {"cl_init", CL_InitCmd, "<platformVendor> <deviceType>"},
    {"cl_free", CL_FreeCmd, ""},
    {"cl_addkernel", CL_AddKernelCmd, "<programId> <kernelName>"},
    {"cl_build", CL_BuildCmd, "<programId> <&$options>"},
    {"cl_createbuffer", CL_CreateBufferCmd, "<contextId> <bufferRWType> <argType> [imageName]|size]"},
    {"cl_pinimage", CL_PinImageCmd, "<queueId> <contextId> <image>"},
    {"cl_unpinImage", CL_UnpinImageCmd, "<queueId> <bufferId> <image>"},
    {"cl_createcontext", CL_CreateContextCmd, "<platformId> <deviceList>"},
    {"cl_createevent", CL_CreateEventCmd, ""},
    {"cl_createimage2d", CL_CreateImage2DCmd, "<contextId> <bufferRWType> <imageType> <height> <width>"},
    {"cl_createprogram", CL_CreateProgramCmd, "<contextId> <&$src>"},
    {"cl_createprogramwithbinary", CL_CreateProgramWithBinaryCmd, "<contextId> <fileName>"},
    {"cl_createqueue", CL_CreateQueueCmd, "<contextId> <deviceId> <qOrder> <qProf>"},
    {"cl_finish", CL_FinishCmd, "<queueId>"},
    {"cl_flush", CL_FlushCmd, "<queueId>"},
    {"cl_getdevices", CL_GetDevicesCmd, "<platformId> <&$tab>"},
    {"cl_getdeviceinfo", CL_GetDeviceInfoCmd, "<platformId> <deviceId> <deviceInfo>"},
    {"cl_getkernelworkgroupinfo", CL_GetKernelWorkGroupInfoCmd, "<platformId> <deviceId> <kernelName> <deviceInfo>"},
    {"cl_getplatforms", CL_GetPlatformsCmd, "<&$tab>"},
    {"cl_getplatforminfo", CL_GetPlatformInfoCmd, "<platformId> <platformInfo>"},
    {"cl_readbuffer", CL_ReadBufferCmd, "<queueId> <bufId> <&$var | imageName> (<waitList>) (<eventId>) <NoWait|Wait>"},
    {"cl_readimage2d", CL_ReadImage2DCmd, "<queueId> <imageId> <imageName> (<waitList>) (<eventId>) <NoWait|Wait>"},
    {"cl_savebinary", CL_SaveBinaryCmd, "<programId> <fileName>"},
    {"cl_setarg", CL_SetArgCmd, "<kernelName> <index> <argType> <value | bufferId>"},
    {"cl_supportdoubles", CL_SupportDoublesCmd, "<platformId> <deviceId>"},
    {"cl_supportatomcounters", CL_SupportAtomCountersCmd, "<platformId> <deviceId>"},
    {"cl_supportextension", CL_SupportExtensionCmd, "<platformId> <deviceId> <ext>"},
    {"cl_run", CL_RunCmd,
     "<queueId> <kernelName> (<offset>) (<global>) (<local>) (<waitList>) (<eventId>) <NoWait|Wait>"},
    {"cl_waitforevent", CL_WaitForEventCmd, "<eventId>"},
    {"cl_waitforevents", CL_WaitForEventsCmd, "(<waitList>)"},
    {"cl_writebuffer", CL_WriteBufferCmd,
     "<queueId> <bufId> <value | imageName> (<waitList>) (<eventId>) <NoWait|Wait>"},
    {"cl_writeimage2d", CL_WriteImage2DCmd, "<queueId> <imageId> <imageName> (<waitList>) (<eventId>) <NoWait|Wait>"},
};
static_assert(std::size(kOpenCLRows) == 32);
constexpr CmdIntFamily kOpenCLFamilies[] = {[] { return CmdIntRows(kOpenCLRows); }};
}  // namespace

void InsertOpenCLCmds(KorvsysCmdInt& ws) {
    QZ_OpenCL::RegisterOpenCLEnumNames();
    NewOpenCLEnv();
    RegisterCommandFamilies(ws, kOpenCLFamilies);
}

}  // namespace QZ_Korvcore_V3
