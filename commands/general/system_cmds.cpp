// System, environment and file-system commands.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/enum_registry.h"
#include "base/error.h"
#include "base/word_reader.h"
#include "base/word_text.h"
#include "commands/general/general_args.h"
#include "commands/general/general_rows.h"
#include "parallel/op_code.h"
#include "platform/directories.h"
#include "platform/file_names.h"
#include "platform/host_name.h"
#include "platform/process_priority.h"
#include "platform/system_command.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/request_modes.h"

namespace QZ_Korvcore_V3 {

namespace {

// Prints each hand-written name beside the text EnumToStr finds for its code, for example "Scharr
// Scharr" when they agree. Nothing is compared, so a difference has to be spotted by the reader.
// The output goes to std::cout and the reply stays empty.
void OpCodeTestCmd(std::istream&, std::ostream&, KorvsysCmdInt*) {
    struct Probe {
        const char* name;
        OpCode code;
    };
    // Shows that the name table and the code values are in step.
    static constexpr Probe kProbes[] = {
        {"Convolution", OpCode::Convolution},
        {"LinePattern", OpCode::LinePattern},
        {"OpticalCorrectionBilinear", OpCode::OpticalCorrectionBilinear},
        {"Scharr", OpCode::Scharr},
        {"TransitionsColumns", OpCode::TransitionsColumns},
        {"ZoomNearest", OpCode::ZoomNearest},
    };
    std::cout << "\nOpcode test\n";
    for (const Probe& probe : kProbes) std::cout << probe.name << " " << QZ_Util::EnumToStr<OpCode>(probe.code) << "\n";
    std::cout.flush();
}

void VersionCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    constexpr int kMajor = 3;
    constexpr int kMinor = 47;
    // The minor number is padded to two digits: 47 gives "V3.47", and 5 would give "V3.05". The
    // blank and the line end after it are part of the reply.
    reply << "V" << kMajor << "." << (kMinor < 10 ? "0" : "") << kMinor << " " << std::endl;
}

// Fixed text, not something asked of the build or the host. The processor and operating system
// replies below are constants too, so a port has to edit them by hand.
void CompilerCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << "GCC"; }

void ProcessorCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << "x64"; }

void OperatingSystemCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << "LINUX64"; }

void HostNameCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << QZ_OS_Specific::GetHostName(); }

void SetLogModeCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    LogMode mode = LogMode::LogNormal;
    args >> mode;
    ws->logMode = mode;
}

void GetLogModeCmd(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << QZ_Util::EnumToStr<LogMode>(ws->logMode) << std::endl;
}

void PwdCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << QZ_OS_Specific::GetCurrentDir(); }

void CwdCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    std::string dir;
    // The directory is the whole rest of the line, so it may contain blanks; only the blanks
    // before it are skipped. With nothing left to read, getline sets the fail state that is tested
    // next.
    args >> std::ws;
    std::getline(args, dir);
    CheckInput(args, "cwd");
    // getline removes the '\n' but not the '\r' of a CRLF line end, which would otherwise become
    // part of the name: "data\r" is cut to "data".
    if (!dir.empty() && dir.back() == '\r') dir.pop_back();
    if (!QZ_OS_Specific::ChangeDir(dir)) throw Error("cwd", "invalid directory");
}

void ResetFileCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "ResetFile";
    std::string fileName;
    ReadNameWord(args, fileName);
    CheckInput(args, kOperation);
    // Opening with trunc does all the work: an existing file is emptied and a missing one is
    // created. Nothing is written, and the destructor closes the file.
    std::ofstream file(fileName, std::ios::out | std::ios::trunc);
    if (!file) throw Error(kOperation, "can not open file:" + fileName);
}

void FileNamesInDirCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string fileSpec;
    std::string reference;
    ReadNameWord(args, fileSpec);
    // Without a second word the reference stays empty, and the length test below turns that into
    // the reference message.
    args >> reference;
    // The reference is judged before the stream: a bare command gets the reference message.
    if (reference.size() <= 2 || reference.compare(0, 2, "&$") != 0) {
        throw Error("FileNamesInDir", "expected a reference to a var (starts with &$)");
    }
    CheckInput(args, "FileNamesInDir");
    std::vector<std::string> names;
    const int count = QZ_OS_Specific::FileNamesInDir(fileSpec, names);
    // Cuts off the "&$", so "&$files" fills the array "files". The length test above guarantees at
    // least one character of name here, since "&$" alone is refused. The array is stored before
    // the count is written, so a failure in storing it leaves no count in the reply.
    ws->SetArray(reference.substr(2), names);
    reply << count;
}

void GetPrecisionCmd(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) { reply << ws->precision; }

void SetPrecisionCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    // Read into a local first, because a failed number conversion stores 0 in its target. Reading
    // straight into the workspace would lose the old precision before the input test could refuse
    // the request.
    int precision = 0;
    args >> precision;
    CheckInput(args, "SetPrecision");
    ws->precision = precision;
}

void SystemCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    std::string command;
    std::getline(args, command);
    command = QZ_Util::Trim(command);
    // One pair of quotes around the whole command is taken off, so a quoted "ls -l" runs as ls -l.
    // The length test leaves a bare pair of quotes alone, as there is nothing between them.
    if (command.size() > 2 && command.front() == '"' && command.back() == '"') {
        command = QZ_Util::RemoveQuotes(command);
    }
    if (!QZ_OS_Specific::SystemCommand(command)) throw Error("System", "error in executing system commmand");
}

void GetProcessPriorityCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    reply << QZ_Util::EnumToStr<QZ_OS_Specific::ProcessPriority>(QZ_OS_Specific::GetProcessPriority());
}

void SetProcessPriorityCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    QZ_OS_Specific::ProcessPriority priority = QZ_OS_Specific::Normal;
    args >> priority;
    // The call returns the former priority, and this becomes the reply in the same text form that
    // getprocesspriority uses. A script can keep it to restore the priority later.
    const QZ_OS_Specific::ProcessPriority previous = QZ_OS_Specific::SetProcessPriority(priority);
    reply << QZ_Util::EnumToStr<QZ_OS_Specific::ProcessPriority>(previous);
}

}  // namespace

CmdIntRows SystemCmdRows() {
    // The words lpwd, lcwd and lfilenamesindir use the same handlers as the words without the "l",
    // so a change to such a handler affects both.
    static constexpr CmdIntRow kRows[] = {
        {"opcodetest", OpCodeTestCmd, ""},
        {"version", VersionCmd, ""},
        {"compiler", CompilerCmd, ""},
        {"processor", ProcessorCmd, ""},
        {"operatingsystem", OperatingSystemCmd, ""},
        {"hostname", HostNameCmd, ""},
        {"setlogmode", SetLogModeCmd, "<LogNormal>|<LogCSV>"},
        {"getlogmode", GetLogModeCmd, ""},
        {"pwd", PwdCmd, ""},
        {"lpwd", PwdCmd, ""},
        {"cwd", CwdCmd, "<directory name>"},
        {"lcwd", CwdCmd, "<directory name>"},
        {"resetfile", ResetFileCmd, "<fileName>"},
        {"filenamesindir", FileNamesInDirCmd, "<fileSpec> <&arrayName>"},
        {"lfilenamesindir", FileNamesInDirCmd, "<fileSpec> <&arrayName>"},
        {"getprecision", GetPrecisionCmd, ""},
        {"setprecision", SetPrecisionCmd, "<precision>"},
        {"system", SystemCmd, "<DOS command>"},
        {"getprocesspriority", GetProcessPriorityCmd, ""},
        {"setprocesspriority", SetProcessPriorityCmd, "<priority>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
