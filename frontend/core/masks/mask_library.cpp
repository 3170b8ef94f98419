/*
 * Keeps named masks as lines of the initialisation file, and beside them the sorted names a dialog
 * lists. Each library operation asks Lines for fresh indexes, because insertions and deletions
 * shift them. NameBox never touches the file, so its callers update both.
 */
#include "frontend/core/masks/mask_library.h"

#include <algorithm>
#include <cctype>

#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    // The unsigned char parameters keep characters above 127 from reaching std::tolower as
    // negative values, which it does not allow.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

}  // namespace

std::vector<int> MaskLibrary::Lines(int& header) const {
    std::vector<int> lines;
    header = ini_.FindItem(section_, "masklib");
    if (header < 0) return lines;
    for (int i = header + 1; i < ini_.LineCount() && !ini_.GetLine(i).empty(); ++i) lines.push_back(i);
    return lines;
}

std::vector<std::string> MaskLibrary::Names() const {
    int header = -1;
    std::vector<std::string> names;
    for (const int i : Lines(header)) names.push_back(GetFirstWord(ini_.GetLine(i)));
    return names;
}

std::optional<std::string> MaskLibrary::Find(const std::string& name) const {
    int header = -1;
    for (const int i : Lines(header)) {
        std::string rest = ini_.GetLine(i);
        // Comparing also takes the name off rest, so on a match rest is already the value to
        // return.
        if (RemoveFirstWord(rest) == name) return rest;
    }
    return std::nullopt;
}

void MaskLibrary::Store(const std::string& name, const std::string& line) {
    int header = -1;
    std::vector<int> lines = Lines(header);
    if (header < 0) {
        // The library starts at the end of the section, so no key line follows it.
        const int section = ini_.FindSection(section_);
        if (section < 0) {
            ini_.WriteString(section_, "masklib", "");
        } else {
            int end = section + 1;
            while (end < ini_.LineCount() && !ini_.GetLine(end).empty()) ++end;
            // Here end is the section's closing empty line or the end of the file, so the header
            // lands directly after the last text line.
            ini_.InsertLine(end, "masklib=");
        }
        // The insertion made the earlier indexes stale. If there is still no header, nothing is
        // stored.
        lines = Lines(header);
        if (header < 0) return;
    }
    for (const int i : lines) {
        if (GetFirstWord(ini_.GetLine(i)) == name) {
            ini_.PutLine(i, line);
            return;
        }
    }
    ini_.InsertLine(lines.empty() ? header + 1 : lines.back() + 1, line);
}

bool MaskLibrary::Remove(const std::string& name) {
    int header = -1;
    for (const int i : Lines(header)) {
        if (GetFirstWord(ini_.GetLine(i)) == name) {
            ini_.DeleteLine(i);
            // Leaves the loop at once, since the remaining indexes no longer fit after the
            // deletion.
            return true;
        }
    }
    return false;
}

void NameBox::SetItems(std::vector<std::string> names) {
    // The stable sort keeps names that differ only in case in their file order.
    std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
    items = std::move(names);
}

// The match is exact, although the sort order treats "Blur" and "blur" as equal; hence the linear
// search.
bool NameBox::Has(const std::string& name) const { return std::find(items.begin(), items.end(), name) != items.end(); }

void NameBox::Insert(const std::string& name) {
    // Relies on items being sorted by LessIgnoringCase already. A name equal but for case goes
    // behind the present one: "blur" lands after "Blur".
    items.insert(std::upper_bound(items.begin(), items.end(), name, LessIgnoringCase), name);
}

void NameBox::Erase(const std::string& name) {
    const auto at = std::find(items.begin(), items.end(), name);
    if (at != items.end()) items.erase(at);
}

}  // namespace Korvane
