#pragma once
// The lists of the images and of the internal scripts the server holds, from which the user
// displays, edits or deletes them. A failing request is shown and leaves its line in the list;
// the busy state always ends.

#include <string>
#include <vector>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/shell/shell.h"
#include "frontend/core/windows/window_opener.h"

namespace Korvane {

// The non-empty lines of the answer to "list *".
std::vector<std::string> ImageListLines(std::string answer);
// The words of the answer to "listallscripts".
std::vector<std::string> ScriptListLines(std::string answer);

class ServerList {
public:
    ServerList(Shell& shell, TServerInterface& link, WindowOpener& opener)
        : shell_(shell), link_(link), opener_(opener) {}
    virtual ~ServerList() = default;

    // Asks the server and fills the list; an error is shown and leaves it empty.
    void Fill();
    // Display (images) or Edit (scripts) of the selected line.
    virtual void Open() = 0;
    // Deletes the selected line's image or script; false when nothing was selected or the
    // server refused (the line then stays).
    bool Delete();
    // Deletes from the top until the list is empty or a deletion fails.
    void DeleteAll();
    // The window closed: the next opening fills the list anew.
    void Close() { lines_.clear(), selected_ = -1; }

    const std::vector<std::string>& Lines() const { return lines_; }
    int Selected() const { return selected_; }
    void Select(int index) { selected_ = index >= 0 && index < static_cast<int>(lines_.size()) ? index : -1; }

protected:
    virtual std::vector<std::string> Request() = 0;
    virtual void DeleteOnServer(const std::string& line) = 0;
    bool HasSelection() const { return selected_ >= 0; }
    const std::string& SelectedLine() const { return lines_[static_cast<std::size_t>(selected_)]; }
    std::string Exec(const std::string& command);

    Shell& shell_;
    TServerInterface& link_;
    WindowOpener& opener_;

private:
    std::vector<std::string> lines_;
    int selected_ = -1;
};

class ImageList : public ServerList {
public:
    using ServerList::ServerList;
    void Open() override;

private:
    std::vector<std::string> Request() override;
    void DeleteOnServer(const std::string& line) override;
};

class ScriptList : public ServerList {
public:
    using ServerList::ServerList;
    void Open() override;

private:
    std::vector<std::string> Request() override;
    void DeleteOnServer(const std::string& line) override;
};

}  // namespace Korvane
