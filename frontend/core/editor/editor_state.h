#pragma once
// State shared by the script editor windows and the variables window of one Korvane process;
// it belongs to the application state object, so each test starts fresh.

#include <cstdint>

#include "frontend/core/editor/command_edit.h"

namespace Korvane {

struct EditorState {
    // Numbers the captions of new script windows.
    std::int32_t scriptWindowCount = 0;
    // The variables window exists; its reload does nothing otherwise.
    bool varsWindowOpen = false;
    // The operator words of the dialogs that build several commands.
    CommandFormTable commandForms;
};

}  // namespace Korvane
