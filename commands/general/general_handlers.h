#pragma once
// Handlers of the general command set, shared between their files and the registration.

#include <iosfwd>

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

#define KORV_GENERAL_HANDLER(name) void name(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws)

// Does nothing: names the request handler or the line reader deal with before the table.
KORV_GENERAL_HANDLER(NoOpCmd);

// System, environment and file system.
KORV_GENERAL_HANDLER(OpCodeTestCmd);
KORV_GENERAL_HANDLER(VersionCmd);
KORV_GENERAL_HANDLER(CompilerCmd);
KORV_GENERAL_HANDLER(ProcessorCmd);
KORV_GENERAL_HANDLER(OperatingSystemCmd);
KORV_GENERAL_HANDLER(HostNameCmd);
KORV_GENERAL_HANDLER(SetLogModeCmd);
KORV_GENERAL_HANDLER(GetLogModeCmd);
KORV_GENERAL_HANDLER(PwdCmd);
KORV_GENERAL_HANDLER(CwdCmd);
KORV_GENERAL_HANDLER(ResetFileCmd);
KORV_GENERAL_HANDLER(FileNamesInDirCmd);
KORV_GENERAL_HANDLER(GetPrecisionCmd);
KORV_GENERAL_HANDLER(SetPrecisionCmd);
KORV_GENERAL_HANDLER(SystemCmd);
KORV_GENERAL_HANDLER(GetProcessPriorityCmd);
KORV_GENERAL_HANDLER(SetProcessPriorityCmd);

// Time and delays.
KORV_GENERAL_HANDLER(MicroDelayCmd);
KORV_GENERAL_HANDLER(MilliDelayCmd);
KORV_GENERAL_HANDLER(DelayCmd);
KORV_GENERAL_HANDLER(TimerCmd);
KORV_GENERAL_HANDLER(TimeCmd);
KORV_GENERAL_HANDLER(ResetTimeStampCmd);
KORV_GENERAL_HANDLER(MicroTimeStampCmd);
KORV_GENERAL_HANDLER(MilliTimeStampCmd);
KORV_GENERAL_HANDLER(WaitMicroTimeStampCmd);
KORV_GENERAL_HANDLER(WaitMilliTimeStampCmd);
KORV_GENERAL_HANDLER(GetLastTimeCmd);

// Image table: reporting and changing the table.
KORV_GENERAL_HANDLER(DisplayCmd);
KORV_GENERAL_HANDLER(InfoCmd);
KORV_GENERAL_HANDLER(ImageClassInfoCmd);
KORV_GENERAL_HANDLER(IsImageCmd);
KORV_GENERAL_HANDLER(IsSameSizeImageCmd);
KORV_GENERAL_HANDLER(ListCmd);
KORV_GENERAL_HANDLER(ChangeImageNameCmd);
KORV_GENERAL_HANDLER(CreateCmd);
KORV_GENERAL_HANDLER(DeleteCmd);
KORV_GENERAL_HANDLER(DeleteAllCmd);
KORV_GENERAL_HANDLER(CopyCmd);
KORV_GENERAL_HANDLER(ConvertCmd);
KORV_GENERAL_HANDLER(GetTypeCmd);
KORV_GENERAL_HANDLER(GetHeightCmd);
KORV_GENERAL_HANDLER(GetWidthCmd);
KORV_GENERAL_HANDLER(GetNrChansCmd);
KORV_GENERAL_HANDLER(GetHistoryCmd);
KORV_GENERAL_HANDLER(GetLUTCmd);
KORV_GENERAL_HANDLER(SetLUTCmd);
KORV_GENERAL_HANDLER(SetDefaultLUTCmd);

// Image table: files.
KORV_GENERAL_HANDLER(WriteCmd);
KORV_GENERAL_HANDLER(WriteAsciiCmd);
KORV_GENERAL_HANDLER(ReadCmd);
KORV_GENERAL_HANDLER(ReadAsciiCmd);
KORV_GENERAL_HANDLER(ReadBMPCmd);
KORV_GENERAL_HANDLER(WriteBMPCmd);
KORV_GENERAL_HANDLER(ReadPNGCmd);
KORV_GENERAL_HANDLER(WritePNGCmd);

#undef KORV_GENERAL_HANDLER

// The process-wide time stamp: started by the first registration of the set.
void StartTimeStampTimer();

}  // namespace QZ_Korvcore_V3
