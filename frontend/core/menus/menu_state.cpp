/*
 * Decides which menu items and tool buttons are usable for the active window. Activating a window
 * switches the operator menus off and then adds back what its type allows, in layers that build on
 * each other. Fixed items have flags in fixed_, operation items carry their own in the model, and
 * tool buttons copy the latter, so changes to item classes are followed by UpdateToolButtons.
 * While locked_ is set the enabling methods return at once, but disabling still works.
 */
#include "frontend/core/menus/menu_state.h"

#include "frontend/core/menus/dialog_windows.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

using F = FixedItem;

}  // namespace

// The number is the position in the table, so "PieTool" gives 2. An unknown name gives 0, the same
// as "None".
int WidgetToolNumber(const std::string& name) {
    static const char* const tools[] = {"None",       "GridTool",   "PieTool", "CircleTool",
                                        "MinMaxCircleTool", "RasterTool", "LineTool"};
    for (int i = 0; i < 7; ++i) {
        if (name == tools[i]) return i;
    }
    return 0;
}

std::vector<std::string> ListBlock(const TInitFile& ini, int header) {
    std::vector<std::string> lines;
    if (header < 0) return lines;
    for (int i = header + 1; i < ini.LineCount() && !ini.GetLine(i).empty(); ++i) lines.push_back(ini.GetLine(i));
    return lines;
}

MenuState::MenuState(Shell& shell, MenuModel& model) : shell_(shell), model_(model) {
    // This relies on OpenCLMenu being the last enumerator and on the values running without gaps.
    // An item beyond it would get no entry here, and at() in Enabled throws for a missing one.
    for (int i = 0; i <= static_cast<int>(F::OpenCLMenu); ++i) {
        const auto item = static_cast<F>(i);
        fixed_[item] = Available(item);
    }
}

bool MenuState::Enabled(FixedItem item) const { return fixed_.at(item); }

bool MenuState::Available(FixedItem item) { return WindowBuilt(WindowOfFixedItem(item)); }

void MenuState::Set(std::initializer_list<FixedItem> items, bool enabled) {
    // Every later change to a fixed item passes here, so no caller can enable one whose window is
    // not built.
    for (const auto item : items) fixed_[item] = enabled && Available(item);
}

void MenuState::SetClass(int menuClass, bool enabled) {
    for (auto* item : model_.ClassList(menuClass)) item->enabled = enabled && item->available;
}

void MenuState::DisableOperatorMenus() {
    // List 0 is left alone. There is no check of locked_, so activating a window under the lock
    // can only switch things off.
    for (int c = 1; c < MenuModel::kClassLists; ++c) SetClass(c, false);
    Set({F::Histogram, F::HistogramRoi, F::Pixels, F::Attributes, F::Edit, F::ThresholdTool,
         F::OpticalCorrectionTool, F::FishEyeTool, F::ScriptMenu, F::ClassifierMenu, F::GeneticAlgorithmMenu,
         F::ClassFeatureSetMenu, F::ClassImageSetMenu, F::ClassLexiconMenu, F::PatternMatchingMenu,
         F::WidgetToolsMenu, F::MCViewer, F::MosaicViewer},
        false);
    UpdateToolButtons();
}

void MenuState::EnableAllMenus() {
    if (locked_) return;
    for (int c = 1; c < MenuModel::kClassLists; ++c) SetClass(c, true);
    UpdateToolButtons();
}

void MenuState::EnableClassMenus(int menuClass) {
    if (locked_ || menuClass < 1 || menuClass >= MenuModel::kClassLists) return;
    SetClass(menuClass, true);
    UpdateToolButtons();
}

void MenuState::EnableNumImageMenus() {
    if (locked_) return;
    SetClass(1, true);
    // These are switched off even though DisableOperatorMenus has done so on activation; the type
    // methods that want them back must set them after calling this one.
    Set({F::Histogram, F::HistogramRoi, F::Pixels, F::ScriptMenu}, false);
    Set({F::Attributes, F::Edit, F::OpticalCorrectionTool, F::FishEyeTool, F::WidgetToolsMenu, F::MCViewer,
         F::MosaicViewer},
        true);
    UpdateToolButtons();
}

void MenuState::EnableOrdImageMenus() {
    if (locked_) return;
    EnableNumImageMenus();
    EnableClassMenus(2);
}

void MenuState::EnableIntImageMenus() {
    if (locked_) return;
    // The layers add up: an Int16Image gets classes 1 and 2 from here and class 3 below, while a
    // FloatImage gets 1, 2 and 4.
    EnableOrdImageMenus();
    SetClass(3, true);
    // Has to follow the call above, whose base layer has just switched the histogram and pixel
    // items off.
    Set({F::Histogram, F::HistogramRoi, F::Pixels, F::ThresholdTool, F::PatternMatchingMenu}, true);
    UpdateToolButtons();
}

void MenuState::EnableFloatImageMenus() {
    if (locked_) return;
    EnableOrdImageMenus();
    SetClass(4, true);
    Set({F::Pixels}, true);
    UpdateToolButtons();
}

void MenuState::EnableComplexImageMenus() {
    if (locked_) return;
    // Complex images skip the class 2 layer and end with classes 1 and 8.
    EnableNumImageMenus();
    EnableClassMenus(8);
}

void MenuState::EnableRGBImageMenus() {
    if (locked_) return;
    EnableNumImageMenus();
    SetClass(5, true);
    Set({F::ThresholdTool}, true);
    UpdateToolButtons();
}

void MenuState::EnableHSVImageMenus() {
    if (locked_) return;
    EnableNumImageMenus();
    SetClass(6, true);
    Set({F::ThresholdTool}, true);
    UpdateToolButtons();
}

void MenuState::EnableYUVImageMenus() {
    if (locked_) return;
    EnableNumImageMenus();
    SetClass(7, true);
    Set({F::ThresholdTool}, true);
    UpdateToolButtons();
}

void MenuState::EnableScriptMenus() {
    if (locked_) return;
    // Switches on classes 1 to 10 whatever the image types; the fixed items are then set one by
    // one below.
    EnableAllMenus();
    Set({F::Histogram, F::HistogramRoi, F::Pixels, F::Attributes, F::Edit, F::ThresholdTool,
         F::OpticalCorrectionTool, F::FishEyeTool},
        false);
    Set({F::ScriptMenu, F::ClassifierMenu, F::GeneticAlgorithmMenu, F::ClassImageSetMenu, F::ClassFeatureSetMenu,
         F::ClassLexiconMenu, F::PatternMatchingMenu},
        true);
    UpdateToolButtons();
    // Tool buttons mirror operation items and not fixed ones, so this needs no further update.
    Set({F::WidgetToolsMenu, F::MCViewer, F::MosaicViewer}, false);
}

void MenuState::UpdateToolButtons() {
    // Under the lock the buttons must stay as DisableToolButtons left them.
    if (locked_) return;
    // A button without an item is a separator and counts as enabled.
    for (auto& button : toolButtons_) button.enabled = button.item == nullptr || button.item->enabled;
}

void MenuState::DisableToolButtons() {
    for (auto& button : toolButtons_) button.enabled = false;
}

void MenuState::LockMenus() {
    DisableOperatorMenus();
    Set({F::OperatorMenu, F::CameraMenu, F::ServerMenu, F::OptionsMenu, F::WindowMenu, F::WidgetToolsMenu}, false);
    Set({F::User1Menu, F::User2Menu, F::User3Menu, F::User4Menu, F::OpenCLMenu}, true);
    // Comes after DisableOperatorMenus, whose button update switches separators on again, along
    // with buttons whose items are still enabled.
    DisableToolButtons();
    locked_ = true;
}

void MenuState::UnlockMenus() {
    // Cleared first, or EnableAllMenus would return without doing anything. Fixed items such as
    // Histogram stay off until a window is activated.
    locked_ = false;
    Set({F::FileMenu, F::OperatorMenu, F::CameraMenu, F::ServerMenu, F::OptionsMenu, F::WindowMenu,
         F::WidgetToolsMenu, F::User1Menu, F::User2Menu, F::User3Menu, F::User4Menu, F::OpenCLMenu},
        true);
    EnableAllMenus();
}

void MenuState::ActivateImageWindow(const std::string& imageType) {
    // Clears what the previous window allowed. An image type matched by no branch below therefore
    // leaves the operator menus off.
    DisableOperatorMenus();
    if (imageType == "ByteImage" || imageType == "Int8Image" || imageType == "Int16Image" ||
        imageType == "Int32Image") {
        EnableIntImageMenus();
    } else if (imageType == "FloatImage" || imageType == "DoubleImage") {
        EnableFloatImageMenus();
    } else if (imageType == "ComplexFloatImage" || imageType == "ComplexDoubleImage") {
        EnableComplexImageMenus();
    } else if (imageType == "RGB888Image" || imageType == "RGB161616Image") {
        EnableRGBImageMenus();
    } else if (imageType == "HSV888Image" || imageType == "HSV161616Image") {
        EnableHSVImageMenus();
    } else if (imageType == "YUV888Image" || imageType == "YUV161616Image") {
        EnableYUVImageMenus();
    }
}

void MenuState::ActivateScriptWindow() {
    DisableOperatorMenus();
    EnableScriptMenus();
}

void MenuState::InstallToolBar(const TInitFile& ini) {
    const int header = ini.FindSection("toolbox");
    if (header < 0) return;
    const auto lines = ListBlock(ini, header);
    // Last line first, each button put in front, so the bar keeps the order of the lines.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        std::string rest = *line;
        const std::string menu = RemoveFirstWord(rest);
        if (menu == "Separator") {
            toolButtons_.insert(toolButtons_.begin(), ToolButton{"", nullptr, false});
            continue;
        }
        const std::string caption = Trim(rest);
        MenuItemState* item = nullptr;
        // The model must already hold its items, since each button keeps a pointer to one. An
        // unknown menu is reported by FindMenu itself, so "tool not found" is kept for a known
        // menu lacking the caption; both cases then get the message below and no button.
        if (model_.FindMenu(menu)) {
            item = model_.FindMenuItemByCaption(menu, caption);
            if (item == nullptr) shell_.ShowError("tool not found");
        }
        if (item == nullptr) {
            shell_.MessageBox("toolbox initialisation error: " + menu + " " + caption + " not found", "Korvane");
            continue;
        }
        toolButtons_.insert(toolButtons_.begin(), ToolButton{StripAmpersand(item->spec.caption), item, item->enabled});
    }
}

std::vector<WidgetToolItem> MenuState::WidgetTools(const TInitFile& ini) {
    std::vector<WidgetToolItem> tools;
    // The line is a copy because RemoveFirstWord shortens it: the first word is the caption and
    // the rest names the tool. A missing section gives an empty list.
    for (std::string line : ListBlock(ini, ini.FindSection("widgettools"))) {
        const std::string caption = RemoveFirstWord(line);
        tools.push_back(WidgetToolItem{caption, WidgetToolNumber(Trim(line)), 182});
    }
    return tools;
}

}  // namespace Korvane
