/*
 * Mirrors the server's script variables as a list and turns the user's edits into text commands.
 * Changes go out through Send and are followed by Refresh, which rebuilds the list from the
 * server's answer, so what is shown comes from the server and not from the edit. ShowEntry sets
 * the name and the array flag that a later Update reads to decide whether to write. The open flag
 * lives in the shared EditorState, and Refresh depends on it.
 */
#include "frontend/core/editor/vars_window.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

std::string ListedVariable(const std::string& line) {
    constexpr std::size_t kLongest = 1000;
    if (line.size() <= kLongest) return line;
    const std::size_t equals = line.find('=');
    const std::size_t p = equals == std::string::npos ? 0 : equals + 1;
    // A line of 1200 characters with "=" at index 5 gives p = 6 and kept = 984, so 7 + 12 + 984 =
    // 1003 characters. The test keeps the unsigned difference from wrapping when "=" lies beyond
    // 990.
    const std::size_t kept = 990 > p ? 990 - p : 0;
    // The min matters when "=" is the last character: p + 1 would then exceed the size and substr
    // would throw.
    return line.substr(0, p + 1) + "<truncated> " + line.substr(std::min(p + 1, line.size()), kept);
}

VarsWindow::VarsWindow(Shell& shell, ScriptServer& server, EditorState& state)
    : shell_(shell), server_(server), state_(state) {}

VarsWindow::~VarsWindow() { state_.varsWindowOpen = false; }

// The flag must be set first, or Refresh returns at once. The empty name makes Update skip its
// write and only reload.
void VarsWindow::Open() {
    state_.varsWindowOpen = true;
    isArray = false;
    name.clear();
    Update();
}

void VarsWindow::Close() { state_.varsWindowOpen = false; }

// The error ends here, so callers go on to reload the list even after a failed request.
void VarsWindow::Send(const std::string& request) {
    const BusyBracket busy(shell_, true);
    try {
        server_.ExecCmd(request, false);
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
    }
}

void VarsWindow::Refresh() {
    if (!state_.varsWindowOpen) return;
    items.clear();
    name.clear();
    value.clear();
    updateEnabled = false;
    isArray = false;
    grid.clear();
    const BusyBracket busy(shell_, true);
    try {
        std::string answer = server_.ExecCmd("listallvars", false);
        while (!Trim(answer).empty()) {
            const std::string line = RemoveFirstLine(answer);
            if (!line.empty()) items.push_back(ListedVariable(line));
        }
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
    }
}

void VarsWindow::Update() {
    if (!name.empty() && !isArray) Send("setvar &$" + name + " " + value);
    Refresh();
}

void VarsWindow::Remove(int item) {
    if (item < 0 || item >= static_cast<int>(items.size())) return;
    Send("removevar &$" + GetFirstWord(items[item]));
    name.clear();
    Refresh();
}

void VarsWindow::RemoveAll() {
    Send("removeallvars ");
    name.clear();
    Refresh();
}

void VarsWindow::ShowEntry(int item) {
    if (item < 0 || item >= static_cast<int>(items.size())) return;
    std::string entry = items[item];
    name = GetFirstWord(entry);
    if (GetNthWord(3, entry).find("array(") == std::string::npos) {
        updateEnabled = true;
        isArray = false;
        grid.clear();
        RemoveNWords(entry, 2);
        value = TrimLeft(entry);
        return;
    }
    // Set before the request: if it throws, the grid is empty and isArray already keeps Update
    // from writing.
    updateEnabled = false;
    isArray = true;
    grid.clear();
    std::string answer = server_.ExecCmd("getarraystr &$" + name, false);
    const std::string countText = RemoveFirstLineRaw(answer);
    constexpr std::int64_t kNotANumber = INT64_MIN;
    const std::int64_t count = StrToIntDef(Trim(countText), kNotANumber);
    if (count == kNotANumber) {
        throw std::invalid_argument("'" + countText + "' is not a valid integer value");
    }
    // The count comes from the peer: it must match the lines that follow.
    const auto lines = static_cast<std::int64_t>(std::count(answer.begin(), answer.end(), '\n'));
    // Bounds the loop below by the "\n" characters left in the answer; surplus lines are ignored.
    if (count < 0 || count > lines) {
        throw std::out_of_range("array count " + Trim(countText) + " does not match the elements sent");
    }
    grid.emplace_back("index", "value");
    for (std::int64_t i = 0; i < count; ++i) grid.emplace_back(std::to_string(i), RemoveFirstLineRaw(answer));
}

}  // namespace Korvane
