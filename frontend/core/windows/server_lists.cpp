/*
 * Keeps the rows of a server list together with one selected index and runs the user's actions on
 * them. The base class handles the rows, the selection, the busy state and the error display,
 * while the derived classes supply the server commands and the way a row is opened. Rows change
 * locally only after the server call has returned without an error.
 */
#include "frontend/core/windows/server_lists.h"

#include "frontend/core/util/words.h"

namespace Korvane {

std::vector<std::string> ImageListLines(std::string answer) {
    std::vector<std::string> lines;
    // The answer is taken by value because each pass cuts its first line off; the loop ends when
    // nothing is left.
    while (!answer.empty()) {
        std::string line = RemoveFirstLine(answer);
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> ScriptListLines(std::string answer) {
    std::vector<std::string> lines;
    while (!answer.empty()) {
        std::string word = RemoveFirstWord(answer);
        if (!word.empty()) lines.push_back(std::move(word));
    }
    return lines;
}

std::string ServerList::Exec(const std::string& command) {
    std::string answer;
    link_.ExecCmd(command, true, answer);
    return answer;
}

void ServerList::Fill() {
    // Cleared before the request, so a failure cannot leave old rows or an index into them.
    lines_.clear();
    selected_ = -1;
    try {
        lines_ = Request();
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
    }
}

bool ServerList::Delete() {
    if (!HasSelection()) return false;
    BusyBracket busy(shell_, true);
    try {
        // An empty row names nothing on the server, so it is only removed from the list.
        if (!SelectedLine().empty()) DeleteOnServer(SelectedLine());
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
        return false;
    }
    lines_.erase(lines_.begin() + selected_);
    // The old index would now name the following row, or lie past the end.
    selected_ = -1;
    return true;
}

void ServerList::DeleteAll() {
    while (!lines_.empty()) {
        selected_ = 0;
        // Stopping at the first failure keeps the loop from retrying the same top row forever.
        if (!Delete()) return;
    }
}

std::vector<std::string> ImageList::Request() { return ImageListLines(Exec("list *")); }

void ImageList::Open() {
    if (!HasSelection()) return;
    BusyBracket busy(shell_, true);
    try {
        opener_.DisplayImage(GetFirstWord(SelectedLine()));
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
    }
}

void ImageList::DeleteOnServer(const std::string& line) {
    const std::string name = GetFirstWord(line);
    if (!name.empty()) link_.DeleteImage(name);
}

std::vector<std::string> ScriptList::Request() { return ScriptListLines(Exec("listallscripts")); }

void ScriptList::Open() {
    if (!HasSelection()) return;
    BusyBracket busy(shell_, true);
    try {
        const std::string name = SelectedLine();
        const std::string text = TrimLeft(Exec("getscript " + name));
        opener_.OpenScript(name, text);
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
    }
}

void ScriptList::DeleteOnServer(const std::string& line) { Exec("removescript " + line); }

}  // namespace Korvane
