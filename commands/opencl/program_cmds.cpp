// Programs from source or from a binary file, builds, kernels, their arguments and runs.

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

// The command line carries a reference to a variable, not the source text itself, which could not
// pass as one blank-delimited word.
void CL_CreateProgramCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_CreateProgram";
    std::int32_t contextId = 0;
    args >> contextId;
    const std::string reference = ReadPlainWord(args);
    // One check after the last read is enough: once an extraction fails, the stream stays failed
    // and later reads do nothing.
    CheckInput(args, kOperation);
    // The text is fetched before the timer starts, so the measured time covers the program's
    // creation and not the lookup.
    const std::string source = ws->GetVar(QZ_Util::VarRefToName(reference, kOperation));
    GuardCL(kOperation, [&] {
        TimerBracket timed(*ws);
        reply << OpenCLEnv().CreateProgram(contextId, source);
    });
}

void CL_CreateProgramWithBinaryCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_CreateProgramWithBinary";
    std::int32_t contextId = 0;
    args >> contextId;
    // The word ends at the first blank, so a file name with blanks cannot be given here.
    const std::string fileName = ReadPlainWord(args);
    CheckInput(args, kOperation);
    GuardCL(kOperation, [&] {
        TimerBracket timed(*ws);
        reply << OpenCLEnv().CreateProgramWithBinary(contextId, fileName);
    });
}

// Build stands outside GuardCL because one error code, the failed compilation, needs the
// compiler's log in its answer; other codes take the usual way through RaiseCLError.
void CL_BuildCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_Build";
    std::int32_t programId = 0;
    args >> programId;
    const std::string reference = ReadPlainWord(args);
    CheckInput(args, kOperation);
    // Three characters are the least that can work: the prefix and a name of one letter. The
    // search from position 0 matches just a prefix, so "&$opt" passes and "x&$opt" does not.
    if (reference.size() < 3 || reference.rfind("&$", 0) != 0)
        throw Error(kOperation, "options: expected a reference to a var (starts with &$)");
    // Dropping two characters leaves the bare name: "&$opt" becomes "opt".
    const std::string options = ws->GetVar(reference.substr(2));
    QZ_OpenCL::OpenCL_QZ& env = OpenCLEnv();
    try {
        env.Build(programId, options);
    } catch (const QZ_OpenCL::CLError& error) {
        // RaiseCLError does not return, so the lines below run for a failed compilation alone.
        if (error.Code() != CL_BUILD_PROGRAM_FAILURE) RaiseCLError(kOperation, error);
        // An exception thrown inside a handler is not caught by the same try block, so a CLError
        // from the log query needs this guard of its own.
        const std::string log = GuardCL(kOperation, [&] { return env.BuildInfo(programId); });
        // CL_BUILD_PROGRAM_FAILURE is -11, so the answer starts with the call name and "(-11)",
        // followed by the log on lines of its own.
        throw Error(kOperation, error.CallName() + "(" + QZ_Util::IntToStr(error.Code()) + ")\n" +
                                    "OpenCL compilation error: \n" + log + "\n");
    }
}

// Success leaves the reply empty; the result is the file.
void CL_SaveBinaryCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    constexpr const char* kOperation = "CL_SaveBinary";
    std::int32_t programId = 0;
    args >> programId;
    const std::string fileName = ReadPlainWord(args);
    CheckInput(args, kOperation);
    GuardCL(kOperation, [&] { OpenCLEnv().SaveBinary(programId, fileName); });
}

// The kernel is added under its name, and CL_SetArgCmd and CL_RunCmd refer to kernels by name
// rather than by id.
void CL_AddKernelCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    constexpr const char* kOperation = "CL_AddKernel";
    std::int32_t programId = 0;
    args >> programId;
    const std::string name = ReadPlainWord(args);
    CheckInput(args, kOperation);
    GuardCL(kOperation, [&] { OpenCLEnv().AddKernel(programId, name); });
}

void CL_GetKernelWorkGroupInfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    constexpr const char* kOperation = "CL_GetKernelWorkGroupInfo";
    std::int32_t platformId = 0, deviceId = 0;
    args >> platformId >> deviceId;
    const std::string name = ReadPlainWord(args);
    QZ_OpenCL::KernelWorkGroupInfo word{};
    // The option words must be registered before this read can recognise one, which
    // InsertOpenCLCmds does ahead of registering the commands.
    args >> word;
    CheckInput(args, kOperation);
    GuardCL(kOperation, [&] { reply << OpenCLEnv().GetKernelWorkGroupInfo(platformId, deviceId, name, word); });
}

// The value is kept as text until the kind is known, because the kind decides both how the text is
// parsed and which setter receives it.
void CL_SetArgCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    constexpr const char* kOperation = "CL_SetArg";
    const std::string name = ReadPlainWord(args);
    std::int32_t index = 0;
    args >> index;
    CL_ArgType kind{};
    args >> kind;
    const std::string value = ReadPlainWord(args);
    CheckInput(args, kOperation);
    QZ_OpenCL::OpenCL_QZ& env = OpenCLEnv();
    GuardCL(kOperation, [&] {
        using QZ_Util::StrToFloat;
        using QZ_Util::StrToInt;
        switch (kind) {
            case CL_ArgType::Buffer:
            case CL_ArgType::ImageBuffer:
                // For memory objects the value is the id of the object, not its content.
                return env.SetArgBuf(name, index, StrToInt(value));
            case CL_ArgType::Image2D:
                return env.SetArgImage2D(name, index, StrToInt(value));
            case CL_ArgType::LocalBuffer:
                return env.SetArgLocalBuf(name, index, StrToInt(value));
            case CL_ArgType::Char:
            case CL_ArgType::UChar:
                // Signed and unsigned kinds share a branch because the kernel gets the same bits:
                // 200 for UChar is stored as -56, which is 0xC8 either way. The cast also fixes
                // the argument's size, which OpenCL compares with the kernel's parameter.
                return env.SetArg(name, index, static_cast<std::int8_t>(StrToInt(value)));
            case CL_ArgType::Short:
            case CL_ArgType::UShort:
                return env.SetArg(name, index, static_cast<std::int16_t>(StrToInt(value)));
            case CL_ArgType::Int:
            case CL_ArgType::UInt:
                // Parsed as long long so that the upper half of the UInt range can be read:
                // 4294967295 does not fit 32 signed bits, but narrowed it becomes -1 with the same
                // bits, 0xFFFFFFFF.
                return env.SetArg(name, index, static_cast<std::int32_t>(StrToInt<long long>(value)));
            case CL_ArgType::Long:
            case CL_ArgType::ULong:
                return env.SetArg(name, index, static_cast<std::int64_t>(StrToInt<long long>(value)));
            case CL_ArgType::Float:
                // Narrowed to four bytes here, since a float parameter does not accept an argument
                // of a double's size.
                return env.SetArg(name, index, static_cast<float>(StrToFloat(value)));
            case CL_ArgType::Double:
                return env.SetArg(name, index, StrToFloat(value));
            default:
                // An array goes to a kernel as the buffer that holds it.
                throw Error(kOperation, "invalid argType");
        }
    });
}

void CL_RunCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_Run";
    std::int32_t queueId = 0;
    args >> queueId;
    const std::string name = ReadPlainWord(args);
    // Each list is taken as a single word, so a blank inside the parentheses would split it and
    // shift every word after it.
    const std::string offsetText = ReadPlainWord(args);
    const std::string globalText = ReadPlainWord(args);
    const std::string localText = ReadPlainWord(args);
    const std::string waitText = ReadPlainWord(args);
    const std::string eventText = ReadPlainWord(args);
    QZ_OpenCL::WaitType wait{};
    args >> wait;
    CheckInput(args, kOperation);
    // Checked before the guard and the timer, so a list with two events fails before anything is
    // queued.
    const std::int32_t eventId = SingleEventId(eventText, kOperation);
    GuardCL(kOperation, [&] {
        TimerBracket timed(*ws);
        // The texts are parsed inside the timer bracket, so their cost counts towards the measured
        // time. If several ranges are malformed, the order here decides which one is reported:
        // local, then global, then offset.
        const std::vector<int> waitIds = QZ_Util::StrToIntVector(waitText);
        const QZ_OpenCL::NDRange local = QZ_OpenCL::StrToNDRange(localText);
        const QZ_OpenCL::NDRange global = QZ_OpenCL::StrToNDRange(globalText);
        const QZ_OpenCL::NDRange offset = QZ_OpenCL::StrToNDRange(offsetText);
        // The ranges go on in the order of the command line: offset, global, local.
        OpenCLEnv().Run(queueId, name, offset, global, local, waitIds, eventId, wait);
    });
}

}  // namespace

CmdIntRows OpenCLProgramCmdRows() {
    // Static storage keeps the rows alive after the function has returned.
    static constexpr CmdIntRow kRows[] = {
        {"cl_addkernel", CL_AddKernelCmd, "<programId> <kernelName>"},
        {"cl_build", CL_BuildCmd, "<programId> <&$options>"},
        {"cl_createprogram", CL_CreateProgramCmd, "<contextId> <&$src>"},
        {"cl_createprogramwithbinary", CL_CreateProgramWithBinaryCmd, "<contextId> <fileName>"},
        {"cl_getkernelworkgroupinfo", CL_GetKernelWorkGroupInfoCmd, "<platformId> <deviceId> <kernelName> <deviceInfo>"},
        {"cl_savebinary", CL_SaveBinaryCmd, "<programId> <fileName>"},
        {"cl_setarg", CL_SetArgCmd, "<kernelName> <index> <argType> <value | bufferId>"},
        {"cl_run", CL_RunCmd,
         "<queueId> <kernelName> (<offset>) (<global>) (<local>) (<waitList>) (<eventId>) <NoWait|Wait>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
