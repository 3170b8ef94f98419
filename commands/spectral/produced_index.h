#pragma once
// The producing step of the index commands: the result carries the default display table of
// its own class (not the source's) and the source's history.

#include <memory>
#include <string>
#include <utility>

#include "core/display_lut.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

template <class Img, class Op>
void StoreWithOwnLUT(KorvsysCmdInt& ws, const std::string& sourceName, const std::string& destName, Op&& op) {
    auto result = std::make_unique<Img>();
    {
        const TimerBracket timed(ws);
        std::forward<Op>(op)(*result);
    }
    const DisplayLUT lut = DefaultLUTForImage(*result);
    const std::string history = ws.GetHistory(sourceName);
    ws.InsertImage(destName, std::move(result), lut, history, true);
    ws.AddToHistory(destName);
}

}  // namespace QZ_Korvcore_V3
