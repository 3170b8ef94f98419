#pragma once
// Which menu items are usable: the operation items by the menu class of the active image
// window's pixel type (or a script window), the fixed analyse and tool items, the tool bar
// buttons that follow their items, and the lock held while a camera runs continuously.

#include <map>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"
#include "frontend/core/menus/menu_model.h"

namespace Korvane {

// Fixed items and menus of the main window whose state is decided here.
enum class FixedItem {
    Histogram, HistogramRoi, Pixels, Attributes, Edit, ThresholdTool, OpticalCorrectionTool, FishEyeTool,
    ScriptMenu, ClassifierMenu, GeneticAlgorithmMenu, ClassFeatureSetMenu, ClassImageSetMenu, ClassLexiconMenu,
    PatternMatchingMenu, WidgetToolsMenu, MCViewer, MosaicViewer,
    // Top-level menus switched by the lock.
    FileMenu, OperatorMenu, CameraMenu, ServerMenu, OptionsMenu, WindowMenu, User1Menu, User2Menu, User3Menu,
    User4Menu, OpenCLMenu
};

struct ToolButton {
    std::string caption;
    MenuItemState* item = nullptr;  // none for a separator
    bool enabled = true;
};

struct WidgetToolItem {
    std::string caption;
    int tag = 0;  // the widget tool's number
    int helpContext = 182;
};

// The widget tool named by a word: None 0, GridTool 1, PieTool 2, CircleTool 3, MinMaxCircleTool 4,
// RasterTool 5, LineTool 6; any other word 0.
int WidgetToolNumber(const std::string& name);

class MenuState {
public:
    MenuState(Shell& shell, MenuModel& model);

    bool Enabled(FixedItem item) const;
    // False while the window the item opens is not built: it is then never enabled.
    static bool Available(FixedItem item);
    bool Locked() const { return locked_; }
    const std::vector<ToolButton>& ToolButtons() const { return toolButtons_; }

    void DisableOperatorMenus();
    void DisableImageMenus() { DisableOperatorMenus(); }
    void EnableAllMenus();
    void EnableClassMenus(int menuClass);
    void EnableNumImageMenus();
    void EnableOrdImageMenus();
    void EnableIntImageMenus();
    void EnableFloatImageMenus();
    void EnableComplexImageMenus();
    void EnableRGBImageMenus();
    void EnableHSVImageMenus();
    void EnableYUVImageMenus();
    void EnableScriptMenus();
    void UpdateToolButtons();
    void DisableToolButtons();
    void LockMenus();
    void UnlockMenus();

    // An image window became active: the operator menus off, then the state of its type word
    // ("ByteImage", ..., "YUV161616Image"); an unknown word leaves them off.
    void ActivateImageWindow(const std::string& imageType);
    // A script window became active.
    void ActivateScriptWindow();

    // Builds the tool bar from [toolbox]; nothing when the section is missing.
    void InstallToolBar(const TInitFile& ini);
    // The Widget Tools menu from [widgettools].
    static std::vector<WidgetToolItem> WidgetTools(const TInitFile& ini);

private:
    void Set(std::initializer_list<FixedItem> items, bool enabled);
    void SetClass(int menuClass, bool enabled);

    Shell& shell_;
    MenuModel& model_;
    std::map<FixedItem, bool> fixed_;
    std::vector<ToolButton> toolButtons_;
    bool locked_ = false;
};

// The lines of a list block: from the line after `header` up to the first empty line.
std::vector<std::string> ListBlock(const TInitFile& ini, int header);

}  // namespace Korvane
