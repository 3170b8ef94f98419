#include "frontend/core/server/server_log.h"

#include <algorithm>
#include <climits>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/password_mask.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {
// Lines kept below the limit once it is passed, so trimming happens in steps.
constexpr int kTrimMargin = 10;
// The switch's count: more nested Enable calls than any dialog makes.
constexpr int kSwitchedOff = 1000;
const std::string kRequestMark = ">> ";
}  // namespace

ServerLog::ServerLog(const TInitFile& iniFile) {
    const std::int64_t limit = StrToIntDef(iniFile.ReadString("serveroptions", "loglines"), 1000);
    lineLimit_ = static_cast<int>(std::clamp<std::int64_t>(limit, INT_MIN, INT_MAX));
}

void ServerLog::AddLine(const std::string& text) {
    if (disabled_) return;
    // Whoever logs a request, its password word never reaches the window.
    const std::string shown = text.starts_with(kRequestMark) ? kRequestMark + MaskPassword(text.substr(kRequestMark.size())) : text;
    for (auto& line : SplitLines(shown)) lines_.push_back(std::move(line));
    if (static_cast<std::int64_t>(lines_.size()) > lineLimit_) {
        const std::int64_t keep = std::max<std::int64_t>(std::int64_t{lineLimit_} - kTrimMargin, 0);
        while (static_cast<std::int64_t>(lines_.size()) > keep) {
            lines_.pop_front();
            ++removed_;
        }
    }
}

void ServerLog::Disable() {
    ++counter_;
    disabled_ = counter_ > 0;
}

void ServerLog::Enable() {
    --counter_;
    disabled_ = counter_ > 0;
}

void ServerLog::EnableLogging() {
    counter_ = 0;
    disabled_ = false;
    minimised_ = false;
    caption_ = "Server log";
}

void ServerLog::DisableLogging() {
    counter_ = kSwitchedOff;
    disabled_ = true;
    minimised_ = true;
    caption_ = "Server log disabled";
}

void ServerLog::ApplyOption(const TInitFile& iniFile) {
    if (GetFirstWord(iniFile.ReadString("options", "serverlog")) == "log") {
        EnableLogging();
    } else {
        DisableLogging();
    }
}

}  // namespace Korvane
