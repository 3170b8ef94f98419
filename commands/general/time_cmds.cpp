// Time and delay commands, and the process-wide time stamp they share.

#include <cstdint>
#include <ctime>
#include <istream>
#include <ostream>
#include <string>

#include "base/error.h"
#include "base/word_reader.h"
#include "base/word_text.h"
#include "commands/general/general_args.h"
#include "commands/general/general_rows.h"
#include "platform/delay.h"
#include "platform/timer.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {

// Runs from the first registration of the set for the life of the process; nestingCount is
// the number of registrations (the start count).
Timer& TimeStampTimer() {
    // Being a function-local static, the timer is built on the first call and is the same object
    // for each caller. It does not belong to a workspace, so a reset through one workspace is seen
    // by the others in the process.
    static Timer timer;
    return timer;
}

// Elapsed time is computed afresh from the start stamp instead of being added up, so frequent
// calls gather no error: start 1000 and now 1750 give 750 ticks. With a start count of 0 there is
// no valid start stamp, and the old value is kept.
void UpdateTimeStamp() {
    Timer& timer = TimeStampTimer();
    if (timer.nestingCount > 0) {
        std::int64_t now = 0;
        GetTimeStamp(now);
        timer.elapsedTicks = static_cast<std::uint64_t>(now - timer.startStamp);
    }
}

std::int32_t ReadCount(std::istream& args, const char* operation) {
    std::int32_t count = 0;
    args >> count;
    // A number beyond 32 bits fails the extraction just like missing text, so 3000000000 is
    // refused and does not wrap round.
    if (args.fail()) throw Error(operation, "input error");
    return count;
}

// A target that could not be read (also one beyond the 32-bit range) returns at once. The
// readings saturate at the largest 32-bit value, so every readable target is reached.
template <class Reading>
void WaitForTimeStamp(std::istream& args, Reading reading) {
    std::int32_t target = 0;
    args >> target;
    if (args.fail()) return;
    // Polls without sleeping. The update comes first because elapsedTicks is only as fresh as the
    // last update; a target already reached ends after one pass. The timer must have been started,
    // since with a start count of 0 the reading would never advance.
    do {
        UpdateTimeStamp();
    } while (reading(TimeStampTimer()) < target);
}

void MicroDelayCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    QZ_OS_Specific::MicroDelay(ReadCount(args, "MicroDelayCmd"));
}

void MilliDelayCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    QZ_OS_Specific::MilliDelay(ReadCount(args, "MilliDelayCmd"));
}

void DelayCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    QZ_OS_Specific::Delay(ReadCount(args, "DelayCmd"));
}

void TimerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string word;
    ReadNameWord(args, word);
    if (args.fail()) throw Error("Timer", "input error");
    if (word == "reset") {
        ws->ResetTimer();
    } else if (word == "lastValue") {
        reply << QZ_Util::FirstWord(ws->GetTimerValue());
    } else if (word == "accumulate") {
        ws->SetTimerAccumulate(true);
    } else {
        // Reached by "single" and by any word not matched above, including one in different case
        // such as "Reset". Unlike "accumulate", which leaves the measured value alone, this branch
        // also resets the timer.
        ws->SetTimerAccumulate(false);
        ws->ResetTimer();
    }
}

void TimeCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    const std::time_t now = std::time(nullptr);
    char text[32] = {};  // ctime_r needs at least 26
    if (ctime_r(&now, text) == nullptr) return;
    std::string line(text);
    // ctime_r ends its text with a newline, which is removed so that the reply holds just the date
    // and time.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    reply << line;
}

void ResetTimeStampCmd(std::istream&, std::ostream&, KorvsysCmdInt*) {
    Timer& timer = TimeStampTimer();
    timer.elapsedTicks = 0;
    // Sets the count to 1 whatever it was, so this also starts a timer that was never started. A
    // later registration then merely counts up and does not disturb the new start stamp.
    timer.nestingCount = 1;
    GetTimeStamp(timer.startStamp);
}

void MicroTimeStampCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    UpdateTimeStamp();
    reply << TimeStampTimer().MicroSeconds();
}

void MilliTimeStampCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    UpdateTimeStamp();
    reply << TimeStampTimer().MilliSeconds();
}

void WaitMicroTimeStampCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    WaitForTimeStamp(args, [](const Timer& timer) { return timer.MicroSeconds(); });
}

void WaitMilliTimeStampCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    WaitForTimeStamp(args, [](const Timer& timer) { return timer.MilliSeconds(); });
}

void GetLastTimeCmd(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) { reply << ws->GetLastTime(); }

}  // namespace

void StartTimeStampTimer() {
    Timer& timer = TimeStampTimer();
    // The post-increment lets only the call that finds 0 take the start stamp; later calls raise
    // the count and leave the running time stamps untouched.
    if (timer.nestingCount++ == 0) GetTimeStamp(timer.startStamp);
}

CmdIntRows TimeCmdRows() {
    static constexpr CmdIntRow kRows[] = {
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
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
