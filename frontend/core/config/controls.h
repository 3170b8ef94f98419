#pragma once
// The state of the dialog controls whose settings live in the initialisation file. The Qt
// views show these models; the rules for reading and writing them are the core's.

#include <climits>
#include <string>
#include <vector>

namespace Korvane {

struct CheckBoxModel {
    bool checked = false;
};

struct ComboBoxModel {
    std::vector<std::string> items;
    int itemIndex = -1;  // the selected item, -1 for none
    std::string text;    // the selected item's text
    bool visible = true;
};

struct SpinEditModel {
    int value = 0;
    int minValue = 0;
    int maxValue = 0;
};

struct EditModel {
    std::string text;
};

struct CheckListBoxModel {
    std::vector<std::string> items;
    std::vector<bool> checked;  // one flag per item
    bool visible = true;
};

}  // namespace Korvane
