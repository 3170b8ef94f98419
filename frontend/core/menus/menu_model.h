#pragma once
// The operation items of the main window's menus: each section of the initialisation file
// with a `menu` key becomes an item of a named menu and of the list of its menu class, by
// which the items are enabled for the active image (menu_state.h).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

// The names an operation section may give as its menu, in the main window's order.
const std::vector<std::string>& OperationMenuNames();

struct MenuItemState {
    MenuItemSpec spec;
    bool enabled = true;
    // False while the window the item opens is not built: the item then stays disabled.
    bool available = true;
};

class MenuModel : public MenuHost {
public:
    // Class lists 0..10; list 10 stays empty.
    static constexpr int kClassLists = 11;

    explicit MenuModel(Shell& shell) : shell_(shell) {}

    // True for a name of OperationMenuNames (case matters); any other name shows
    // "Menu name: <name> not found".
    bool FindMenu(const std::string& name) const;
    // The item goes into its class list, and into its menu when FindMenu knows the menu.
    void AddMenuItem(const MenuItemSpec& item) override;

    // The items of a menu in the order they were added.
    std::vector<const MenuItemState*> ItemsOfMenu(const std::string& menu) const;
    std::vector<MenuItemState*> ClassList(int menuClass) const;
    // The item of a menu whose caption without its first "&" is `caption`, or none.
    MenuItemState* FindMenuItemByCaption(const std::string& menu, const std::string& caption) const;
    // The item built from a section, or none.
    MenuItemState* FindItem(const std::string& name) const;

private:
    Shell& shell_;
    std::vector<std::unique_ptr<MenuItemState>> items_;
    std::vector<std::string> itemMenus_;  // the menu of each item, "" when shown nowhere
    std::array<std::vector<MenuItemState*>, kClassLists> classLists_;
};

}  // namespace Korvane
