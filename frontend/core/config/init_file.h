#pragma once
// Korvane.ini in memory: a list of lines kept verbatim, read by section and key, changed in
// memory and written back only by Save. A section runs from its header "[name]" to the first
// empty line; a key's line is the first line of the section that contains the key's text
// anywhere, so the order of keys in a section matters. List blocks (the server list, the
// parameter lines of an operation) are plain lines read by position.

#include <string>
#include <vector>

#include "frontend/core/config/controls.h"

namespace Korvane {

// What the menu scan gives the main window for each operation section with a `menu` key.
struct MenuItemSpec {
    std::string name;      // the section's name, also the item's component name
    std::string caption;
    int helpContext = 0;
    std::string shortcut;  // shortcut text: modifier names and a key name
    int group = 0;         // MenuClassOf(class)
    std::string menu;      // the menu the item goes into
    std::string paramForm; // how the item is run
};

class MenuHost {
public:
    virtual ~MenuHost() = default;
    virtual void AddMenuItem(const MenuItemSpec& item) = 0;
};

// "NumImage" 1, "OrdImage" 2, "IntImage" 3, "FloatImage" 4, "RGBImage" 5, "HSVImage" 6,
// "YUVImage" 7, "ComplexImage" 8, "Script" 9; anything else 0.
int MenuClassOf(const std::string& word);

class TInitFile {
public:
    static constexpr const char* kItemNotFound = "item not found";

    // Loads folder + fileName; a missing or unreadable file raises std::system_error.
    TInitFile(const std::string& folder, const std::string& fileName);

    const std::string& Path() const { return path_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }

    // The header's line index, -1 when the first header matching without case is not
    // spelled exactly so.
    int FindSection(const std::string& section) const;
    // The key's line index, or -1.
    int FindItem(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

    void ReadCheckBox(CheckBoxModel& box, const std::string& section, const std::string& key) const;
    void WriteCheckBox(const CheckBoxModel& box, const std::string& section, const std::string& key);
    void ReadComboBox(ComboBoxModel& box, const std::string& section, const std::string& key) const;
    void WriteComboBox(const ComboBoxModel& box, const std::string& section, const std::string& key);
    void ReadSpinEdit(SpinEditModel& edit, const std::string& section, const std::string& key) const;
    void WriteSpinEdit(const SpinEditModel& edit, const std::string& section, const std::string& key);
    void ReadEdit(EditModel& edit, const std::string& section, const std::string& key) const;
    void WriteEdit(const EditModel& edit, const std::string& section, const std::string& key);
    void ReadCheckListBox(CheckListBoxModel& list, const std::string& section, const std::string& key) const;
    void WriteCheckListBox(const CheckListBoxModel& list, const std::string& section, const std::string& key);

    // Writes every line to the file, replacing it.
    void Save() const;

    // Direct access by line index; an index out of range raises std::out_of_range.
    const std::string& GetLine(int index) const;
    void PutLine(int index, const std::string& text);
    void InsertLine(int index, const std::string& text);  // index may be LineCount(): appends
    void DeleteLine(int index);

    // Hands every section that has a `menu` key to the host, in file order. A section name
    // that is not a valid or not a unique component name raises std::invalid_argument.
    void InstallMenus(MenuHost& host) const;

private:
    // The first line index at or after `from`, below the last line, that is empty or holds
    // `key`; the last line's index when none is.
    int ScanSection(int from, const std::string& key) const;
    int FindHeaderIgnoringCase(const std::string& section) const;
    void CheckIndex(int index, int limit) const;

    std::string path_;
    std::vector<std::string> lines_;
};

}  // namespace Korvane
