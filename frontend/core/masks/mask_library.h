#pragma once
// A dialog's library of named masks: the lines of its section that follow the "masklib" line,
// up to the first empty line, one mask per line, its first word the mask's name (compared
// exactly). Changes go into the initialisation file's lines at once.

#include <optional>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"

namespace Korvane {

class MaskLibrary {
public:
    MaskLibrary(TInitFile& ini, std::string section) : ini_(ini), section_(std::move(section)) {}

    // The first words of the library lines, in file order.
    std::vector<std::string> Names() const;
    // The words after the name of the first line of that name.
    std::optional<std::string> Find(const std::string& name) const;
    // Replaces the line of that name, or puts the line last in the library. A section without
    // a library gets a "masklib=" line at its end first.
    void Store(const std::string& name, const std::string& line);
    // Deletes the first line of that name; false when there is none.
    bool Remove(const std::string& name);

private:
    // The indexes of the library lines; the header's index in `header` (-1 without a library).
    std::vector<int> Lines(int& header) const;

    TInitFile& ini_;
    std::string section_;
};

// A name box of the dialogs: its items kept sorted without regard to case, its typed text.
struct NameBox {
    std::vector<std::string> items;
    std::string text;
    void SetItems(std::vector<std::string> names);
    bool Has(const std::string& name) const;
    void Insert(const std::string& name);
    void Erase(const std::string& name);
};

}  // namespace Korvane
