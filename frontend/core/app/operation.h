#pragma once
// Running the operation of a menu item built from the initialisation file: which dialog its
// paramform asks for, the parameter dialog, the optional copy of the source image, the one
// command line sent, and how its answer is shown (images, a drawing, a text, a list).

#include <string>
#include <vector>

#include "frontend/core/app/request_link.h"
#include "frontend/core/app/window_checks.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/dialogs/param_form.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

class ImageWindowModel;
class LockHolder;
class ScriptHost;
struct ScriptRunState;
class TServerInterface;

enum class ParamFormAction {
    VarParam, ScriptParam, Roi, Convolution, BinMorphology, Rank, BlobAnalyse, GrayscaleBlobAnalyse, Invalid
};
// The action of a section's paramform word.
ParamFormAction ParamFormActionOf(const TInitFile& ini, const std::string& section);
// A "varparam" item runs the section named like it in lower case.
std::string VarParamSection(std::string itemName);
// "Invalid paramform for cmd: <section>"
std::string InvalidParamFormMessage(const std::string& section);

// A shape drawn over the active image window until the user has seen it.
struct DrawnShape {
    enum class Kind { Rectangle, Circle, Line, PolarLine } kind = Kind::Line;
    int x = 0, y = 0;           // rectangle corner, circle centre, line start
    int width = 0, height = 0;  // rectangle
    int x2 = 0, y2 = 0;         // line end
    int radius = 0;             // circle
    double r = 0, phi = 0;      // polar line
    bool operator==(const DrawnShape&) const = default;
};

// How an answer is shown, decided from the section's result word.
struct ResultPlan {
    bool valid = true;
    bool showStatus = false;                // the answer goes to the status panel (again)
    std::vector<std::string> images;        // shown in this order
    std::vector<std::string> imagesIfThere; // shown when "isimage" answers "ok"
    std::vector<DrawnShape> drawing;
    bool stringList = false;
};
// `values` are the words sent after the command; `destination` the prepared image or "".
ResultPlan PlanResult(const std::string& result, const std::string& answer, const std::string& values,
                      const std::string& destination);

// The values with every " <active> " made " <destination> ", framed by single blanks.
std::string ValuesOnCopy(const std::string& values, const std::string& active, const std::string& destination);

struct OperationWindows : ParamContext {
    bool variablesWindowActive = false;
};

// What an operation needs of the windows beyond its dialog.
class OperationViews : public ParamViews {
public:
    virtual void InsertCmdLine(const std::string& line) = 0;
    // A window for the image (a new empty one when the section prepares its source and no
    // window shows it yet), filled from the server.
    virtual void ShowImage(const std::string& section, const std::string& name) = 0;
    // Draws over the active image window, asks "Did you see the result ?", then redisplays it.
    virtual void ShowDrawing(const std::vector<DrawnShape>& shapes) = 0;
    virtual void ShowStringList(const std::string& caption, const std::vector<std::string>& lines) = 0;
};

// "Did you see the result ?"
extern const char* const kSeenResultQuestion;

// Draws the shapes with the window's inverting drawing operations. A polar line replaces what
// was drawn before only when it comes first, so a list of them shows together.
void DrawShapes(ImageWindowModel& window, const std::vector<DrawnShape>& shapes);
// Locks the window for `holder`, draws, asks whether the user saw the result, and unlocks,
// which puts the picture back. The caller hides the window's widget tools before and
// redisplays the window after. A window locked by another holder refuses (its message shown)
// and nothing is drawn or asked.
void ShowDrawingOn(Shell& shell, ImageWindowModel& window, LockHolder& holder, const std::vector<DrawnShape>& shapes);

// The items whose paramform asks for a hand-made dialog: the checks before it opens.
struct DialogItemCheck {
    bool open = false;             // every check passed: the dialog may open
    bool refreshVariables = true;  // the variables window is refreshed afterwards
};
DialogItemCheck CheckDialogItem(Shell& shell, RequestLink& link, ParamFormAction action, const ActiveChild& active,
                                bool secondImageSelected);

// A "scriptparam" item: the section's dialog, then the file of its "script" key run in a
// debug window of `opener`, with the dialog's values as the script's parameters and the
// active image (empty when none) as its current image. Nothing runs when the dialog is
// cancelled. The run's own failures are shown by its window; a missing file raises EScript.
void RunScriptParamOperation(Shell& shell, ParamViews& views, TInitFile& ini, const std::string& section,
                             const ParamContext& context, ScriptHost& opener, ScriptRunState& state);

// The whole of a "varparam" operation. Server errors raise EServerInterface after the busy
// bracket has ended.
void RunIniOperation(Shell& shell, TServerInterface& link, OperationViews& views, TInitFile& ini,
                     const std::string& section, const OperationWindows& windows);

}  // namespace Korvane
