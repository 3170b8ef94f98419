/*
 * Carries a region's fields as unparsed words between the settings, a script line and the dialog.
 * Show loads the settings first and lets a set line override them; OkClicked builds the new line
 * and stores the fields; GetNewCmdLine then hands the line over once.
 */
#include "frontend/core/masks/roi_script_dialog.h"

#include "frontend/core/masks/mask_values.h"
#include "frontend/core/util/words.h"

namespace Korvane {

std::string RoiScriptDialog::GetNewCmdLine() {
    std::string line;
    // The swap leaves the member empty, so a second call returns an empty line and a later Show
    // uses the settings alone.
    line.swap(cmdLine_);
    return line;
}

void RoiScriptDialog::Show() {
    helpContext_ = IntWordOr(ini_.ReadString(kSection, "help"), 0);
    x_ = GetFirstWord(ini_.ReadString(kSection, "x"));
    y_ = GetFirstWord(ini_.ReadString(kSection, "y"));
    height_ = GetFirstWord(ini_.ReadString(kSection, "height"));
    width_ = GetFirstWord(ini_.ReadString(kSection, "width"));
    if (cmdLine_.empty()) return;
    std::string rest = cmdLine_;
    RemoveFirstWord(rest);
    source_ = RemoveFirstWord(rest);
    dest_ = RemoveFirstWord(rest);
    x_ = RemoveFirstWord(rest);
    y_ = RemoveFirstWord(rest);
    height_ = RemoveFirstWord(rest);
    width_ = RemoveFirstWord(rest);
}

void RoiScriptDialog::WriteFirstWord(const char* key, const std::string& value) {
    // A key that is missing has no further words to keep.
    std::string rest = ini_.FindItem(kSection, key) >= 0 ? ini_.ReadString(kSection, key) : std::string();
    // Only the first word is replaced: a key holding "12 0 500" given 40 starts with 40 and keeps
    // 0 and 500 behind it.
    RemoveFirstWord(rest);
    ini_.WriteString(kSection, key, rest.empty() ? value : value + " " + rest);
}

void RoiScriptDialog::OkClicked() {
    cmdLine_ = ini_.ReadString(kSection, "command") + " " + source_ + " " + dest_ + " " + x_ + " " + y_ + " " +
               height_ + " " + width_;
    WriteFirstWord("x", x_);
    WriteFirstWord("y", y_);
    WriteFirstWord("height", height_);
    WriteFirstWord("width", width_);
}

}  // namespace Korvane
