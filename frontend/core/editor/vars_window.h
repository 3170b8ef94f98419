#pragma once
// The variables window's model: the server's script variables as a list, one entry shown as
// a value or as an array table, and setting, removing and removing all of them. At most one
// window exists; its reload does nothing while it is closed.

#include <string>
#include <utility>
#include <vector>

#include "frontend/core/editor/editor_state.h"
#include "frontend/core/script/script_server.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

// A listing line as the list shows it: lines over 1000 characters are cut after their "=" and
// a blank and marked "<truncated> " (1003 characters in all).
std::string ListedVariable(const std::string& line);

class VarsWindow {
public:
    VarsWindow(Shell& shell, ScriptServer& server, EditorState& state);
    ~VarsWindow();
    VarsWindow(const VarsWindow&) = delete;
    VarsWindow& operator=(const VarsWindow&) = delete;

    // Creation and showing: the window exists and its list is loaded.
    void Open();
    void Close();
    bool IsOpen() const { return state_.varsWindowOpen; }

    // Reloads the list from "listallvars"; nothing while closed.
    void Refresh();
    // Writes `value` to the variable `name` (nothing for an array or an empty name), reloads.
    void Update();
    void Remove(int item);
    void RemoveAll();
    // Shows one list entry: a value in the edits, or an array's elements in the grid. A server
    // error or a count that is not a number raises.
    void ShowEntry(int item);

    // What the view shows; the view writes `name` and `value` as the user edits them.
    std::vector<std::string> items;
    std::string name;
    std::string value;
    bool isArray = false;
    bool updateEnabled = false;
    // The grid, heading row first; shown only for an array.
    std::vector<std::pair<std::string, std::string>> grid;

private:
    // A request within busy; a server error is shown.
    void Send(const std::string& request);

    Shell& shell_;
    ScriptServer& server_;
    EditorState& state_;
};

}  // namespace Korvane
