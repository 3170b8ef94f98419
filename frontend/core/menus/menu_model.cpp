/*
 * Owns the operation items and indexes them twice, by menu for display and lookup and by class for
 * enabling. AddMenuItem fills both, and the lookups hand out pointers to the same item states, so
 * a flag changed through a class list shows in the menu and on a tool button as well.
 */
#include "frontend/core/menus/menu_model.h"

#include <algorithm>

#include "frontend/core/menus/dialog_windows.h"
#include "frontend/core/util/words.h"

namespace Korvane {

const std::vector<std::string>& OperationMenuNames() {
    static const std::vector<std::string> names = {
        "FileMenu",         "OperatorMenu",     "AnalyseMenu",       "BinaryMorphologyMenu", "CameraMenu",
        "ColorMenu",        "ComplexMenu",      "EdgeDetectionMenu", "FilterMenu",           "GeometryMenu",
        "HSIMenu",          "ImageMathMenu",    "LabelMenu",         "MathMenu",             "PointMenu",
        "PythonMenu",       "ClassLexiconMenu", "SegmentationMenu",  "TransformMenu",        "ScriptMenu",
        "User1Menu",        "User2Menu",        "User3Menu",         "User4Menu",            "OpenCLMenu",
        "VarsMenu",         "SystemMenu",       "SyntheticMenu",     "ServerMenu",           "ClassifierMenu",
        "GeneticAlgorithmMenu", "CFSMenu",      "CISMenu",           "PatternMatchingMenu"};
    return names;
}

bool MenuModel::FindMenu(const std::string& name) const {
    const auto& names = OperationMenuNames();
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    shell_.MessageBox("Menu name: " + name + " not found", "Korvane");
    return false;
}

void MenuModel::AddMenuItem(const MenuItemSpec& item) {
    // A group outside 0 to 10, such as -1 or 11, falls into list 0. MenuState switches lists from
    // 1 up, so items there keep their initial state.
    const int menuClass = item.group >= 0 && item.group < kClassLists ? item.group : 0;
    const bool available = WindowBuilt(WindowOfParamForm(item.paramForm));
    // Each item has its own allocation, so the pointers kept in class lists and tool buttons stay
    // valid when items_ grows.
    items_.push_back(std::make_unique<MenuItemState>(MenuItemState{item, available, available}));
    classLists_[static_cast<std::size_t>(menuClass)].push_back(items_.back().get());
    // Pushed for every item, even under an unknown menu, because itemMenus_ and items_ share their
    // indexes. Such an item is still reached through its class list and FindItem.
    itemMenus_.push_back(FindMenu(item.menu) ? item.menu : std::string());
}

std::vector<const MenuItemState*> MenuModel::ItemsOfMenu(const std::string& menu) const {
    std::vector<const MenuItemState*> found;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Items without a menu are stored under "", so an empty name must not match them.
        if (!menu.empty() && itemMenus_[i] == menu) found.push_back(items_[i].get());
    }
    return found;
}

std::vector<MenuItemState*> MenuModel::ClassList(int menuClass) const {
    if (menuClass < 0 || menuClass >= kClassLists) return {};
    return classLists_[static_cast<std::size_t>(menuClass)];
}

MenuItemState* MenuModel::FindMenuItemByCaption(const std::string& menu, const std::string& caption) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Only the item's caption is stripped, so the caller passes one without "&". The first
        // match in order of adding wins.
        if (!menu.empty() && itemMenus_[i] == menu && StripAmpersand(items_[i]->spec.caption) == caption) {
            return items_[i].get();
        }
    }
    return nullptr;
}

MenuItemState* MenuModel::FindItem(const std::string& name) const {
    for (const auto& item : items_) {
        if (item->spec.name == name) return item.get();
    }
    return nullptr;
}

}  // namespace Korvane
