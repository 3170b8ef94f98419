/*
 * Sets up the command workspace and keeps its timing state. The constructor initialises the
 * library, measures what an empty timer bracket costs, then registers the commands and installs
 * the fonts; an exception from these last two steps is printed and passed on. Later brackets
 * subtract the measured cost, and one accumulate flag decides both whether a start clears the
 * timer and whether reading it does.
 */
#include <algorithm>
#include <array>
#include <iostream>

#include <omp.h>

#include "base/enum_registry.h"
#include "base/number_text.h"
#include "core/library_init.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"
#include "base/system_texts.h"

namespace QZ_Korvcore_V3 {

KorvsysCmdInt::KorvsysCmdInt(const CmdIntCallBackCmd& callBack, int maxHistorySize, EchoMode echoMode, bool debug,
                             std::span<const CommandSetRegistration> commandSets, FontInstaller installFonts)
    : callBack(callBack.Clone()), echoMode(echoMode), debug(debug), maxHistorySize(maxHistorySize) {
    InitLibrary();
    CalibrateTimerOverhead();
    std::cout << "EchoMode: " << QZ_Util::EnumToStr<EchoMode>(echoMode) << std::endl;
    RegisterCommandSets(commandSets, installFonts);
}

KorvsysCmdInt::~KorvsysCmdInt() {
    imageTable.clear();
    cameraTable.clear();
    lastAnswer.clear();
    currentRequest.clear();
    // The members then go in reverse order: the interpreter, the tables, the callback.
}

// The median cost of an empty bracket, taken off every measurement.
void KorvsysCmdInt::CalibrateTimerOverhead() {
    const bool wasAccumulating = accumulate;
    // Each round has to start from zero; with accumulation the 31 readings would be running sums,
    // not single costs.
    accumulate = false;
    std::array<std::uint64_t, 31> ticks{};
    for (auto& t : ticks) {
        StartTimer();
        StopTimer();
        t = timer.elapsedTicks;
    }
    // This puts the 16th smallest of 31 readings at index 15, so a few slow rounds do not raise
    // the result.
    std::nth_element(ticks.begin(), ticks.begin() + 15, ticks.end());
    timerOverhead = static_cast<std::int64_t>(std::min<std::uint64_t>(ticks[15], INT64_MAX));
    // The last empty bracket would otherwise show as the first request's time.
    timer.Reset();
    accumulate = wasAccumulating;
}

void KorvsysCmdInt::RegisterCommandSets(std::span<const CommandSetRegistration> commandSets,
                                        FontInstaller installFonts) {
    try {
        // While this is false InsertCmd adds commands silently; once it is true each added name is
        // printed.
        userCmdMode = false;
        for (const CommandSetRegistration registration : commandSets) registration(*this);
        userCmdMode = true;
        InstallFontsOneThread(installFonts);
    } catch (const std::exception& e) {
        std::cout << e.what() << std::endl << "KorvsysCmdInt initialisation aborted" << std::endl;
        // Rethrowing makes the constructor fail, so the workspace's own destructor does not run,
        // only those of members already built.
        throw;
    } catch (...) {
        std::cout << "unknown exception caught, KorvsysCmdInt initialisation aborted" << std::endl;
        throw;
    }
}

// The installer's operations run on one thread; the caller's thread count comes back also
// when the installation fails.
void KorvsysCmdInt::InstallFontsOneThread(FontInstaller installFonts) {
    struct OneThread {
        // Read before the constructor body sets 1, so a caller's count of 8 comes back as 8.
        int previous = omp_get_max_threads();
        OneThread() { omp_set_num_threads(1); }
        ~OneThread() { omp_set_num_threads(previous); }
    } oneThread;
    installFonts(kFontListFileName);
}

void KorvsysCmdInt::InsertCmd(const std::string& name, const CmdInterpreter::Command& command,
                              const std::string& usage, bool replace) {
    if (userCmdMode) std::cout << name << ' ' << std::flush;
    cmdInt.Insert(name, command, usage, replace);
}

void KorvsysCmdInt::StartTimer() { StartTimerBracket(timer, accumulate); }

void KorvsysCmdInt::StopTimer() { StopTimerBracket(timer, timerOverhead); }

void KorvsysCmdInt::CancelTimer() { CancelTimerBracket(timer); }

void KorvsysCmdInt::ResetTimer() { timer.Reset(); }

bool KorvsysCmdInt::SetTimerAccumulate(bool newAccumulate) {
    const bool previous = accumulate;
    accumulate = newAccumulate;
    return previous;
}

std::string KorvsysCmdInt::GetTimerValue() {
    const std::string value = QZ_Util::IntToStr(timer.MicroSeconds());
    // The text is taken before the reset; without accumulation a second read shows the cleared
    // timer.
    if (!accumulate) timer.Reset();
    return value;
}

std::string KorvsysCmdInt::GetLastTime() const { return QZ_Util::IntToStr(lastTime); }

// 41 gives 42, while INT32_MAX gives 0, since adding 1 there would overflow; numbers can therefore
// come round again.
std::int32_t NextLocalVarNr(std::int32_t current) { return current == INT32_MAX ? 0 : current + 1; }

int KorvsysCmdInt::GetNewLocalVarNr() {
    localVarNr = NextLocalVarNr(localVarNr);
    return localVarNr;
}

}  // namespace QZ_Korvcore_V3
