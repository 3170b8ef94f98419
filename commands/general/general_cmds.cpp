#include "commands/general/general_cmds.h"
#include "commands/general/general_groups.h"

#include "commands/general/general_handlers.h"
#include "commands/general/word_args.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {

// In the order of the set's listing; the table is ordered by name, so only help shows names.
constexpr CmdIntRow kGeneralCmds[] = {
    {"opcodetest", OpCodeTestCmd, ""},
    {"version", VersionCmd, ""},
    {"compiler", CompilerCmd, ""},
    {"processor", ProcessorCmd, ""},
    {"operatingsystem", OperatingSystemCmd, ""},
    {"hostname", HostNameCmd, ""},
    {"display", DisplayCmd, "<imageName>"},
    {"info", InfoCmd, "<imageName>"},
    {"imageclassinfo", ImageClassInfoCmd, ""},
    {"isimage", IsImageCmd, "<imageName>"},
    {"issamesizeimage", IsSameSizeImageCmd, "<imageName1><imageName2>"},
    {"list", ListCmd, ""},
    {"changeimagename", ChangeImageNameCmd, "<oldName><newName>"},
    {"setlogmode", SetLogModeCmd, "<LogNormal>|<LogCSV>"},
    {"getlogmode", GetLogModeCmd, ""},
    {"pwd", PwdCmd, ""},
    {"lpwd", PwdCmd, ""},
    {"cwd", CwdCmd, "<directory name>"},
    {"lcwd", CwdCmd, "<directory name>"},
    {"resetfile", ResetFileCmd, "<fileName>"},
    {"filenamesindir", FileNamesInDirCmd, "<fileSpec> <&arrayName>"},
    {"lfilenamesindir", FileNamesInDirCmd, "<fileSpec> <&arrayName>"},
    {"microdelay", MicroDelayCmd, "<us>"},
    {"millidelay", MilliDelayCmd, "<ms>"},
    {"delay", DelayCmd, "<secs>"},
    {"timer", TimerCmd, "<accumulate> | <single> | <reset> | <lastValue>"},
    {"time", TimeCmd, ""},
    {"resettimestamp", ResetTimeStampCmd, ""},
    {"microtimestamp", MicroTimeStampCmd, ""},
    {"millitimestamp", MilliTimeStampCmd, ""},
    {"waitmicrotimestamp", WaitMicroTimeStampCmd, "<time stamp"},
    {"waitmillitimestamp", WaitMilliTimeStampCmd, "<time stamp"},
    {"getlasttime", GetLastTimeCmd, ""},
    {"", NoOpCmd, ""},
    {"//", NoOpCmd, ""},
    {"break", NoOpCmd, ""},
    {"getprecision", GetPrecisionCmd, ""},
    {"setprecision", SetPrecisionCmd, "<precision>"},
    {"system", SystemCmd, "<DOS command>"},
    {"getprocesspriority", GetProcessPriorityCmd, ""},
    {"setprocesspriority", SetProcessPriorityCmd, "<priority>"},
    {"nop", NoOpCmd, ""},
    {"create", CreateCmd, "<imageName> <imageType> <height> <width>"},
    {"delete", DeleteCmd, "<imageName>"},
    {"deleteall", DeleteAllCmd, ""},
    {"write", WriteCmd, "<imageName> <fileName>"},
    {"writeascii", WriteAsciiCmd, "<imageName> <fileName>"},
    {"lwrite", WriteCmd, "<imageName> <fileName>"},
    {"read", ReadCmd, "<imageName> <fileName>"},
    {"readascii", ReadAsciiCmd, "<imageName> <fileName>"},
    {"lread", ReadCmd, "<imageName> <fileName>"},
    {"read_bmp", ReadBMPCmd, "<imageName> <fileName>"},
    {"write_bmp", WriteBMPCmd, "<imageName> <fileName>"},
    {"read_png", ReadPNGCmd, "<imageName> <fileName>"},
    {"write_png", WritePNGCmd, "<imageName> <fileName>"},
    {"copy", CopyCmd, "<orgImage> <newImage>"},
    {"convert", ConvertCmd, "<source> <dest> <newtype>"},
    {"gettype", GetTypeCmd, "<imageName>"},
    {"getheight", GetHeightCmd, "<imageName>"},
    {"getwidth", GetWidthCmd, "<imageName>"},
    {"mcgetnrchans", GetNrChansCmd, "<image>"},
    {"gethistory", GetHistoryCmd, "<imageName>"},
    {"getlut", GetLUTCmd, "<imageName>"},
    {"setlut", SetLUTCmd, "<imageName> <lut>"},
    {"setdefaultlut", SetDefaultLUTCmd, "<imageType> <lut>"},
    {"setscript", NoOpCmd, "<scriptName> <script>"},
    {"setscriptx", NoOpCmd, "<scriptName> <password> <script>"},
    {"icall", NoOpCmd, "<scriptName> <%p1> .. <%pn>"},
    {"call", NoOpCmd, "<fileName> <%p1> .. <%pn>"},
    {"callx", NoOpCmd, "<fileName> <password> <%p1> .. <%pn>"},
    {"lcall", NoOpCmd, "<fileName> <%p1> .. <%pn>"},
    {"lcallx", NoOpCmd, "<fileName> <password> <%p1> .. <%pn>"},
    {"encryptscript", NoOpCmd, "<pasword> <script>"},
};

}  // namespace

void NoOpCmd(std::istream&, std::ostream&, KorvsysCmdInt*) {}

CmdIntRows GeneralCmdRows() { return kGeneralCmds; }

void InsertGeneralCmds(KorvsysCmdInt& workspace) {
    static constexpr CmdIntFamily kFamilies[] = {
        GeneralCmdRows, ScriptCmdRows, WordCmdRows, VarCmdRows, CompareCmdRows, MathCmdRows,
    };
    StartTimeStampTimer();
    RegisterCommandFamilies(workspace, kFamilies);
}

}  // namespace QZ_Korvcore_V3
