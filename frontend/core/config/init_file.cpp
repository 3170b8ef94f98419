/*
 * Keeps an initialisation file as a list of lines, so lines that are not changed stay as they are
 * and in their order. A section runs from its [name] line to the next empty line or the end of the
 * file, and its items have the form key=value. The control methods turn a model into one value and
 * back through ReadString and WriteString. Changes stay in memory until Save is called.
 * InstallMenus walks the same lines and hands sections with a menu item to the host.
 */
#include "frontend/core/config/init_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Whether `line` holds `key`; the empty key is held by no line.
bool Holds(const std::string& line, const std::string& key) { return !key.empty() && line.find(key) != std::string::npos; }

int IndexIgnoringCase(const std::vector<std::string>& items, const std::string& word) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (SameIgnoringCase(items[i], word)) return static_cast<int>(i);
    }
    return -1;
}

bool IsComponentName(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A number outside int counts as unreadable and gives the fallback instead of being cut:
// 3000000000 with fallback 0 gives 0.
int IntWord(const std::string& word, int fallback) {
    const std::int64_t value = StrToIntDef(word, fallback);
    return value < INT_MIN || value > INT_MAX ? fallback : static_cast<int>(value);
}

}  // namespace

// The position in the list, counted from 1, is the result: "RGBImage" gives 5, "Script" 9, and a
// word not listed 0. Case matters here. The loop's limit has to follow the length of the list.
int MenuClassOf(const std::string& word) {
    static const char* const kClasses[] = {"NumImage", "OrdImage", "IntImage", "FloatImage", "RGBImage",
                                           "HSVImage", "YUVImage", "ComplexImage", "Script"};
    for (int i = 0; i < 9; ++i) {
        if (word == kClasses[i]) return i + 1;
    }
    return 0;
}

// Folder and file name are joined as they are, so the folder has to bring its own separator at the
// end. A file that cannot be opened throws std::system_error.
TInitFile::TInitFile(const std::string& folder, const std::string& fileName) : path_(folder + fileName) {
    std::ifstream file(path_, std::ios::binary);
    if (!file) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "Cannot open file \"" + path_ + "\"");
    // Lines end at a line feed; a carriage return before it belongs to the line end, as the
    // file may have been written on Windows.
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
}

int TInitFile::FindHeaderIgnoringCase(const std::string& section) const {
    const std::string header = "[" + section + "]";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (SameIgnoringCase(lines_[i], header)) return static_cast<int>(i);
    }
    return -1;
}

// Looks just at the first header that matches with case ignored and accepts it if the case matches
// too: with [Main] in the file, "Main" is found and "main" gives -1.
int TInitFile::FindSection(const std::string& section) const {
    const int h = FindHeaderIgnoringCase(section);
    return h >= 0 && lines_[static_cast<std::size_t>(h)] == "[" + section + "]" ? h : -1;
}

// Stops at the first line that is empty or holds the key, or at the last line of the file without
// testing it. The index alone does not tell a hit, so callers test the line with Holds again.
// `from` must be an existing line.
int TInitFile::ScanSection(int from, const std::string& key) const {
    const int last = LineCount() - 1;
    int i = from;
    while (i < last && !lines_[static_cast<std::size_t>(i)].empty() && !Holds(lines_[static_cast<std::size_t>(i)], key)) ++i;
    return i;
}

int TInitFile::FindItem(const std::string& section, const std::string& key) const {
    const int h = FindSection(section);
    if (h < 0 || h + 1 >= LineCount()) return -1;  // a header on the last line has no items
    const int i = ScanSection(h + 1, key);
    return Holds(lines_[static_cast<std::size_t>(i)], key) ? i : -1;
}

// A missing section or key gives kItemNotFound, not an error. The value begins after the first
// equals sign, so "a=b=c" gives "b=c"; a line without one is returned whole.
std::string TInitFile::ReadString(const std::string& section, const std::string& key) const {
    const int i = FindItem(section, key);
    if (i < 0) return kItemNotFound;
    const std::string& line = lines_[static_cast<std::size_t>(i)];
    const auto equals = line.find('=');
    return equals == std::string::npos ? line : line.substr(equals + 1);
}

void TInitFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    const std::string item = key + "=" + value;
    const int h = FindHeaderIgnoringCase(section);
    if (h < 0) {
        lines_.push_back("[" + section + "]");
        lines_.push_back(item);
        // The empty line ends the new section, so a search in it does not run on into a section
        // added later.
        lines_.push_back("");
        return;
    }
    if (h + 1 >= LineCount()) {
        lines_.push_back(item);
        return;
    }
    const int i = ScanSection(h + 1, key);
    if (Holds(lines_[static_cast<std::size_t>(i)], key)) {
        lines_[static_cast<std::size_t>(i)] = item;
    } else {
        // Where the scan stopped at the empty line that ends the section, the item goes in just
        // before it and stays part of the section.
        lines_.insert(lines_.begin() + i, item);
    }
}

void TInitFile::ReadCheckBox(CheckBoxModel& box, const std::string& section, const std::string& key) const {
    box.checked = ReadString(section, key) == "checked";
}

void TInitFile::WriteCheckBox(const CheckBoxModel& box, const std::string& section, const std::string& key) {
    WriteString(section, key, box.checked ? "checked" : "not_checked");
}

// The first word is the selection and the rest are the items: "yes no yes" gives the items no and
// yes with index 1. A selection that is not among the items falls back to the first item.
void TInitFile::ReadComboBox(ComboBoxModel& box, const std::string& section, const std::string& key) const {
    box = ComboBoxModel{};
    std::string value = ReadString(section, key);
    const std::string selection = RemoveFirstWord(value);
    if (selection == "none") {
        box.visible = false;
        return;
    }
    box.items = WordsToStringList(value);
    if (box.items.empty()) return;
    box.itemIndex = std::max(IndexIgnoringCase(box.items, selection), 0);
    box.text = box.items[static_cast<std::size_t>(box.itemIndex)];
}

void TInitFile::WriteComboBox(const ComboBoxModel& box, const std::string& section, const std::string& key) {
    if (!box.visible) return WriteString(section, key, "none");
    std::string value = box.text;
    for (const auto& item : box.items) value += " " + item;
    WriteString(section, key, value);
}

void TInitFile::ReadSpinEdit(SpinEditModel& edit, const std::string& section, const std::string& key) const {
    const std::string value = ReadString(section, key);
    edit.minValue = IntWord(GetNthWord(2, value), -INT_MAX);
    edit.maxValue = IntWord(GetNthWord(3, value), INT_MAX);
    // std::clamp needs an upper bound not below the lower one, hence the std::max: "5 8 3" gives
    // the value 8.
    edit.value = std::clamp(IntWord(GetNthWord(1, value), 0), edit.minValue, std::max(edit.minValue, edit.maxValue));
}

void TInitFile::WriteSpinEdit(const SpinEditModel& edit, const std::string& section, const std::string& key) {
    WriteString(section, key,
                std::to_string(edit.value) + " " + std::to_string(edit.minValue) + " " + std::to_string(edit.maxValue));
}

void TInitFile::ReadEdit(EditModel& edit, const std::string& section, const std::string& key) const {
    edit.text = ReadString(section, key);
}

void TInitFile::WriteEdit(const EditModel& edit, const std::string& section, const std::string& key) {
    WriteString(section, key, edit.text);
}

// The value holds the checked names, a bar and then the items: "a c | a b c" gives three items
// with a and c checked. A checked name that is no item is dropped.
void TInitFile::ReadCheckListBox(CheckListBoxModel& list, const std::string& section, const std::string& key) const {
    list = CheckListBoxModel{};
    std::string value = ReadString(section, key);
    std::vector<std::string> checkedNames;
    bool pastBar = false;
    while (!value.empty()) {
        const std::string word = RemoveFirstWord(value);
        if (!pastBar && word == "|") {
            pastBar = true;
        } else if (pastBar) {
            list.items.push_back(word);
        } else {
            checkedNames.push_back(word);
        }
    }
    list.checked.assign(list.items.size(), false);
    for (const auto& name : checkedNames) {
        const int i = IndexIgnoringCase(list.items, name);
        if (i >= 0) list.checked[static_cast<std::size_t>(i)] = true;
    }
}

void TInitFile::WriteCheckListBox(const CheckListBoxModel& list, const std::string& section, const std::string& key) {
    std::string value;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        // A list with fewer flags than items counts the missing flags as unchecked.
        if (i < list.checked.size() && list.checked[i]) value += " " + list.items[i];
    }
    value += " |";
    for (const auto& item : list.items) value += " " + item;
    WriteString(section, key, value);
}

void TInitFile::Save() const {
    // Written beside the file and renamed over it, so a failed write never leaves half a file.
    const std::string temporary = path_ + ".tmp";
    {
        // The inner block closes the stream before the rename. The flush comes before the test so
        // that a write error still held back by the buffer is noticed.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines_) file << line << '\n';
        file.flush();
        if (!file) throw std::system_error(errno ? errno : EIO, std::generic_category(), "Cannot write file \"" + path_ + "\"");
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        // Kept before std::remove, which may set errno itself.
        const int error = errno;
        std::remove(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "Cannot write file \"" + path_ + "\"");
    }
}

void TInitFile::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TInitFile::GetLine(int index) const {
    CheckIndex(index, LineCount());
    return lines_[static_cast<std::size_t>(index)];
}

void TInitFile::PutLine(int index, const std::string& text) {
    CheckIndex(index, LineCount());
    lines_[static_cast<std::size_t>(index)] = text;
}

void TInitFile::InsertLine(int index, const std::string& text) {
    // The limit is one more than for the other line methods, so an index equal to the line count
    // appends.
    CheckIndex(index, LineCount() + 1);
    lines_.insert(lines_.begin() + index, text);
}

void TInitFile::DeleteLine(int index) {
    CheckIndex(index, LineCount());
    lines_.erase(lines_.begin() + index);
}

// Takes the sections in file order. The host gets each item at once, so an exception for a bad or
// repeated name leaves the earlier items added.
void TInitFile::InstallMenus(MenuHost& host) const {
    std::set<std::string> installed;
    for (const auto& line : lines_) {
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        const auto open = line.find('[');
        const auto close = line.find(']');
        if (open == std::string::npos || close == std::string::npos) continue;
        // "[open]" has its closing bracket at 5, so four characters from index 1 give "open". The
        // test keeps close - 1 from wrapping round when the line starts with the closing bracket.
        const std::string name = close >= 1 ? line.substr(1, close - 1) : "";
        if (FindItem(name, "menu") < 0) continue;
        if (!IsComponentName(name)) throw std::invalid_argument("'" + name + "' is not a valid component name");
        if (!installed.insert(name).second) throw std::invalid_argument("A component named " + name + " already exists");
        MenuItemSpec item;
        item.name = name;
        item.caption = ReadString(name, "caption");
        item.helpContext = IntWord(ReadString(name, "help"), 0);
        item.shortcut = ReadString(name, "shortcut");
        item.group = MenuClassOf(ReadString(name, "class"));
        item.menu = ReadString(name, "menu");
        item.paramForm = ReadString(name, "paramform");
        host.AddMenuItem(item);
    }
}

}  // namespace Korvane
