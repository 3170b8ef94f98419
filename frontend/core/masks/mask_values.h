#pragma once
// The pieces the mask dialogs share: a mask's values text (its elements as words in row-major
// order, each followed by one blank), the grid's header offsets, the origin a size change puts
// in the middle, and the spin edits that run their change handler only when their value
// really changes, read from and written to the initialisation file.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/util/words.h"

namespace Korvane {

// The largest mask side the dialogs show: a grid of at most a million cells.
inline constexpr int kMaxMaskSide = 1000;

std::vector<std::string> ValueWords(const std::string& values);
// Every word followed by one blank.
std::string ValuesText(const std::vector<std::string>& words);
// Exactly `count` words: the existing ones in order, "0" for the missing, the surplus dropped.
std::string ReflowValues(const std::string& values, int count);
// `word` and a blank, `count` times.
std::string RepeatedValues(const std::string& word, int count);
// The number of cells of a mask of that size (0 for a size below 1).
int CellCount(int height, int width);
// What the header of mask column (row) `index` (from 1) shows for the origin: index - 1 - origin.
std::string OffsetHeader(int index, int origin);
// The header cell (column, row) of a mask grid: column offsets along row 0, row offsets down
// column 0, nothing in the corner or the body.
std::string MaskHeader(int column, int row, int orgX, int orgY);
// "<height> <width> <orgx> <orgy> <values>", as command lines and library lines hold a mask.
std::string MaskFields(int height, int width, int orgX, int orgY, const std::string& values);
// The origin a size change puts in the middle: (size - 1) div 2.
int CentredOrigin(int size);
// The text in lower case (sections of operators are named so).
std::string LowerCase(std::string text);
// A decimal integer; `fallback` when the word is not one.
int IntWordOr(const std::string& word, int fallback);

// Sets a spin edit as the control does (within its range when it has one); true when its value
// changed, which is when the control's change handler runs.
bool SetSpinValue(SpinEditModel& spin, int value);
// A size spin edit's range is cut to 0 .. kMaxMaskSide; its values never leave it.
void LimitSizeRange(SpinEditModel& spin);
bool SetSizeValue(SpinEditModel& spin, int value);
// Reads a spin edit's range from the file (a size's cut as above) and returns the value read,
// for the caller to set so that its change handler runs.
int ReadSpinRange(const TInitFile& ini, const std::string& section, const char* key, SpinEditModel& spin, bool size);
// The size and origin spin edits under "height", "width", "orgx" and "orgy".
void WriteGeometry(TInitFile& ini, const std::string& section, const SpinEditModel& height, const SpinEditModel& width,
                   const SpinEditModel& orgX, const SpinEditModel& orgY);

// Takes "<height> <width> <orgx> <orgy>" off the front of `rest` into a dialog's spin edits, each
// as edited (its change handler runs); a missing or bad size word gives 1, an origin word
// `originFallback`.
template <class Dialog>
void EditGeometry(Dialog& dialog, std::string& rest, int originFallback) {
    dialog.HeightEdited(IntWordOr(RemoveFirstWord(rest), 1));
    dialog.WidthEdited(IntWordOr(RemoveFirstWord(rest), 1));
    dialog.OrgXEdited(IntWordOr(RemoveFirstWord(rest), originFallback));
    dialog.OrgYEdited(IntWordOr(RemoveFirstWord(rest), originFallback));
}

// Selects the combo box item with that text (none when it has none); true when the selection
// changed.
bool SelectComboText(ComboBoxModel& box, const std::string& text);
// Selects item `index`; true when the selection changed (an index out of range changes nothing).
bool SelectComboIndex(ComboBoxModel& box, int index);
// The item with that text, else the first item.
void SelectComboTextOrFirst(ComboBoxModel& box, const std::string& text);

// Binary mask grids: cell `index` (row-major, from 0) is set when its word is there and is not "0".
bool CellSet(const std::string& values, int index);
// The values of `count` cells with cell `index` toggled ("0" becomes "1", any other word "0").
std::string ToggleCell(const std::string& values, int index, int count);

}  // namespace Korvane
