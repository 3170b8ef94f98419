#include <algorithm>
#include <iostream>
#include <sstream>

#include "base/scratch_memory.h"
#include "base/word_text.h"
#include "interpreter/script_crypt.h"
#include "platform/heap_info.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/request_hooks.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::FirstWord;
using QZ_Util::PopFirstWord;
using QZ_Util::ToLower;

namespace {
bool IsComment(const std::string& request) {
    const std::string word = ToLower(FirstWord(request));
    return word.size() >= 2 && word.starts_with("//");
}

// The precision given to the reply stream; the workspace keeps the value as it was set. No
// double has an exact decimal expansion of more than 767 significant digits, and the general
// notation drops trailing zeros, so from 800 on every real number is written exactly as with
// any larger value: the bound loses no digit, but spares the formatting a buffer of the
// precision's size (2^31 - 1 digits for the largest). Values below 1 pass unchanged.
constexpr int kMaxAppliedPrecision = 800;
}  // namespace

std::string KorvsysCmdInt::ExecRequest(const std::string& request) {
    if (!callBack->Run()) throw Error("[KorvsysCmdInt::ExecRequest] terminated by script callback procedure");
    // What the request left in the operations' scratch memory goes once it is above the bound.
    struct ScratchCheck {
        ~ScratchCheck() { ReleaseScratchAboveBound(); }
    } scratchCheck;
    try {
        return AnswerOf(request);
    } catch (const std::exception& e) {
        std::cout << "<< " << e.what() << std::endl;
        throw;
    } catch (...) {
        std::cout << "<< [KorvsysCmdInt::ExecRequest] Unknown exception" << std::endl;
        throw;
    }
}

std::string KorvsysCmdInt::AnswerOf(const std::string& request) {
    if (echoMode == EchoMode::EchoOn) std::cout << ">> " << MaskPasswords(request) << std::endl;
    std::ostringstream reply;
    reply.precision(std::min(precision, kMaxAppliedPrecision));
    currentRequest = request;
    if (!IsComment(request)) RunRequest(request, reply);

    std::string answer = reply.str();
    if (logMode == LogMode::LogCSV && request.compare(0, 10, "gethistory") != 0) answer = QZ_Util::ToCSV(answer);
    if (!answer.empty() && FirstWord(request) != "listallvars") {
        lastAnswer = QZ_Util::Trim(QZ_Util::ReplaceAll(answer, "\n", " "));
    }
    lastTime = timer.MicroSeconds();
    const std::string timeText = timer.ToStr();
    if (!accumulate) timer.Reset();
    answer += "{" + timeText + "}\n";
    if (debug) answer += QZ_OS_Specific::GetHeapInfo() + "\n";
    if (echoMode == EchoMode::EchoOn) std::cout << "<< " << answer << std::flush;
    return answer;
}

void KorvsysCmdInt::RunRequest(const std::string& request, std::ostringstream& reply) {
    if (const RequestHook hook = FindDefinitionRequest(FirstWord(request))) {
        std::istringstream whole(request + "\n");
        hook(whole, reply, *this);
        return;
    }
    // "$name = call ..." stores the call's whole output in the variable.
    std::string rest = request;
    std::string target;
    if (FirstWord(rest).starts_with('$') && QZ_Util::NthWord(rest, 2) == "=") {
        target = PopFirstWord(rest).substr(1);
        PopFirstWord(rest);
    }
    const std::string commandWord = ToLower(PopFirstWord(rest));
    if (const RequestHook hook = FindCallRequest(commandWord)) {
        std::istringstream args(rest + "\n");
        hook(args, reply, *this);
        if (!target.empty()) SetVar(target, reply.str());
        return;
    }
    std::istringstream line(request + "\n");
    cmdInt.Execute(line, reply);
}

std::string StripElapsedTime(const std::string& answer) { return answer.substr(0, answer.find('{')); }

}  // namespace QZ_Korvcore_V3
