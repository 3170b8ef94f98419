/*
 * Turns text commands into reads and changes of the one shared object mcpCalib; only the two core
 * counts bypass it. A handler with arguments pulls its words from args, checks the input before it
 * touches any setting, then applies the change and writes its answer, if it has one, to reply. The
 * calibration commands drive benchmarks that must be installed beforehand, so InsertMCPCmds does
 * that before it registers the row table. The handlers leave their workspace argument unused and
 * take it only to fit the signature the rows share.
 */
#include "commands/multicore/mcp_command_set.h"

#include <omp.h>

#include <cstdint>
#include <ios>
#include <sstream>
#include <string>

#include "base/error.h"
#include "base/number_text.h"
#include "calibration/benchmarks.h"
#include "interpreter/command_args.h"
#include "parallel/mcp_calib.h"
#include "parallel/op_code_name.h"
#include "platform/affinity.h"
#include "platform/processor_info.h"
#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {
namespace {

// An operation word: unknown names (and NrOfOpCodes) fail as they are read.
OpCode ReadOpCode(std::istream& args) {
    // The word stays empty when the input has run out, so the name lookup sees it before the
    // caller's CheckInput does.
    std::string word;
    args >> word;
    return OpCodeFromName(word);
}

// An on/off word: anything but "true" or "false" fails as it is read.
bool ReadBool(std::istream& args) {
    std::string word;
    args >> word;
    return QZ_Util::StrToBool(word);
}

// A file name, which may be given in double quotes.
std::string ReadFileName(std::istream& args, const char* operation) {
    const std::string fileName = ReadNameWord(args);
    CheckInput(args, operation);
    return fileName;
}

// The prefix is written as plain text, so std::uppercase touches only the digits: 255 gives "0xFF"
// and 0 gives "0x0".
std::string MaskText(std::uint64_t mask) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << mask;
    return text.str();
}

void WriteOpVals(std::ostream& reply, OpCode op) {
    // The operation indexes the table directly, so it has to come from ReadOpCode, as it does in
    // both callers.
    const MCPOpVals& entry = mcpCalib.calibTab[op];
    reply << entry.best << ' ' << entry.last << ' ' << entry.defaultVal;
}

void CalibMCPOp(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const OpCode op = ReadOpCode(args);
    CheckInput(args, "CalibMCPOp");
    // The measurement runs first and its result goes through SetOp; the reply then reads the table
    // entry back, so it shows what was stored rather than the raw measurement.
    mcpCalib.SetOp(op, mcpCalib.CalibOp(op));
    WriteOpVals(reply, op);
}

void CalibAutoMCP(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << mcpCalib.CalibAutoMCP(); }

void DefaultMCPCalib(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    // The reset comes before the output, so the reply is the table already back at its defaults.
    mcpCalib.SetDefaultCalibTab();
    reply << mcpCalib.calibTab;
}

// Not a pure query: it replaces the recorded mask text, including one left by SetAffinityMaskCmd,
// with the mask the system reports now, and then answers from that record.
void GetAffinityMask(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    mcpCalib.SetAffinityMaskText(MaskText(QZ_OS_Specific::GetAffinityMask()));
    reply << mcpCalib.affinityMask;
}

void GetAutoMultiCore(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    reply << QZ_Util::BoolToStr(mcpCalib.autoMultiCore);
}

void GetMCPCalibTab(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << mcpCalib.calibTab; }

void GetMCPCalibOp(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const OpCode op = ReadOpCode(args);
    CheckInput(args, "GetMCPCalibOp");
    WriteOpVals(reply, op);
}

void GetMCPGain(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << mcpCalib.gain; }
void GetMCPImageSize(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << mcpCalib.imageSize; }
void GetMCPThreshold(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << mcpCalib.threshold; }

void GetNestedParallel(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    reply << QZ_Util::BoolToStr(mcpCalib.GetNestedParallel());
}

// OpenMP counts the processors available to the program, which can include hardware threads, so
// this may exceed the answer of NrOfPhysicalCores.
void GetNrCores(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << omp_get_num_procs(); }
void GetNrThreads(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << mcpCalib.GetNrOfThreads(); }

void NrOfPhysicalCores(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    reply << QZ_OS_Specific::GetNrOfPhysicalCores();
}

void ReadMCPCalibTabFromFile(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    // The table is printed after loading, so the caller sees the values now in force.
    mcpCalib.ReadFromFile(ReadFileName(args, "ReadMCPCalibTabFromFile"));
    reply << mcpCalib.calibTab;
}

// The requested mask is recorded as asked; the process gets it AND the system's mask.
void SetAffinityMaskCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::uint64_t mask = 0;
    // With std::hex the word is read in base 16 with or without the prefix: "10" means 16, and
    // "FF" and "0xFF" both mean 255.
    args >> std::hex >> mask;
    CheckInput(args, "SetAffinityMaskCmd");
    mcpCalib.SetAffinityMaskText(MaskText(mask));
    // The reply is the mask returned by the system call, which can have fewer bits than the one
    // recorded on the line before.
    reply << MaskText(QZ_OS_Specific::SetAffinityMask(mask));
}

void SetAutoMultiCoreCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const bool on = ReadBool(args);
    CheckInput(args, "SetAutoMultiCoreCmd");
    // The reply is written before the assignment, so it carries the previous setting; switching
    // from off to on answers with the text for false.
    reply << QZ_Util::BoolToStr(mcpCalib.autoMultiCore);
    mcpCalib.autoMultiCore = on;
}

void SetMCPGainCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    double gain = 0.0;
    args >> gain;
    CheckInput(args, "SetMCPGainCmd");
    // The gain goes through a setter, while the image size and the threshold below are assigned
    // straight to their fields.
    mcpCalib.SetGain(gain);
}

void SetMCPImageSizeCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    std::int32_t size = 0;
    args >> size;
    CheckInput(args, "SetMCPImageSizeCmd");
    mcpCalib.imageSize = size;
}

void SetMCPThresholdCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    std::int32_t value = 0;
    args >> value;
    CheckInput(args, "SetMCPThresholdCmd");
    mcpCalib.threshold = value;
}

void SetMCPCalibOpVals(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    const OpCode op = ReadOpCode(args);
    double best = 0.0, last = 0.0, defaultVal = 0.0;
    // The three numbers come in the order WriteOpVals prints them, so a reply of getmcpop can be
    // given back after the operation word.
    args >> best >> last >> defaultVal;
    CheckInput(args, "SetMCPCalibOpVals");
    mcpCalib.SetOpVals(op, best, last, defaultVal);
}

void SetMCPCalibOp(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    const OpCode op = ReadOpCode(args);
    double value = 0.0;
    args >> value;
    CheckInput(args, "SetMCPCalibOp");
    // This is the same SetOp that CalibMCPOp uses for a measured value, so a value given by hand
    // enters the table the same way.
    mcpCalib.SetOp(op, value);
}

void SetNestedParallelCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    const bool on = ReadBool(args);
    CheckInput(args, "SetNestedParallelCmd");
    mcpCalib.SetNestedParallel(on);
}

void SetNrThreads(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    int nr = 0;
    args >> nr;
    CheckInput(args, "SetNrThreads");
    // The old count has to be written before the change: with 4 threads in force, a request for 2
    // replies 4.
    reply << mcpCalib.GetNrOfThreads();
    mcpCalib.SetNrOfThreads(nr);
}

void WriteMCPCalibTabToFile(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    // ReadFileName checks the input before it returns, so a missing name is reported before any
    // file is written.
    mcpCalib.WriteToFile(ReadFileName(args, "WriteMCPCalibTabToFile"));
}

CmdIntRows McpCmdRows() {
    // The array is static, so the rows outlive this call whatever the returned CmdIntRows keeps of
    // them. Each row holds the command word, its handler and the text of its arguments.
    static constexpr CmdIntRow kRows[] = {
        {"calibmcpop", CalibMCPOp, "<op>"},
        {"calibautomcp", CalibAutoMCP, ""},
        {"defaultmcpcalib", DefaultMCPCalib, ""},
        {"getaffinitymask", GetAffinityMask, ""},
        {"getautomulticore", GetAutoMultiCore, ""},
        {"getmcpcalibtab", GetMCPCalibTab, ""},
        {"getmcpop", GetMCPCalibOp, "<op>"},
        {"getmcpgain", GetMCPGain, ""},
        {"getmcpimagesize", GetMCPImageSize, ""},
        {"getmcpthreshold", GetMCPThreshold, ""},
        {"getnestedparallel", GetNestedParallel, ""},
        {"getnrcores", GetNrCores, ""},
        {"getnrthreads", GetNrThreads, ""},
        {"nrofphysicalcores", NrOfPhysicalCores, ""},
        {"readmcpcalibtabfromfile", ReadMCPCalibTabFromFile, "<fileName>"},
        {"Setaffinitymask", SetAffinityMaskCmd, "<mask>"},
        {"setautomulticore", SetAutoMultiCoreCmd, "<bool>"},
        {"setmcpgain", SetMCPGainCmd, "<gain>"},
        {"setmcpimagesize", SetMCPImageSizeCmd, "<size>"},
        {"setmcpthreshold", SetMCPThresholdCmd, "<val>"},
        {"setmcpopvals", SetMCPCalibOpVals, "<op> <best> <last> <default>"},
        {"setmcpop", SetMCPCalibOp, "<op> <value>"},
        {"setnestedparallel", SetNestedParallelCmd, "<bool>"},
        {"setnrthreads", SetNrThreads, "<nr>"},
        {"writemcpcalibtabtofile", WriteMCPCalibTabToFile, "<fileName>"},
    };
    return kRows;
}

// A family is a function that returns a row table; a further table takes part in the registration
// once its function is listed here.
constexpr CmdIntFamily kFamilies[] = {McpCmdRows};

}  // namespace

void InsertMCPCmds(KorvsysCmdInt& workspace) {
    InstallBenchmarks();
    RegisterCommandFamilies(workspace, kFamilies);
}

}  // namespace QZ_Korvcore_V3
