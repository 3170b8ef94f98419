// What an operation of the initialisation file does with windows beyond its command line: the
// drawing over the active image window, the checks of the hand-made dialog items, and the
// script a "scriptparam" item runs.
#include "frontend/core/app/operation.h"

#include "frontend/core/image/image_window_model.h"
#include "frontend/core/script/script_executor.h"

namespace Korvane {

const char* const kSeenResultQuestion = "Did you see the result ?";

void DrawShapes(ImageWindowModel& window, const std::vector<DrawnShape>& shapes) {
    using Kind = DrawnShape::Kind;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const DrawnShape& s = shapes[i];
        switch (s.kind) {
            case Kind::Rectangle: window.DrawRectangle(s.x, s.y, s.height, s.width); break;
            case Kind::Circle: window.DrawCircle(s.x, s.y, s.radius); break;
            case Kind::Line: window.DrawLine(s.x, s.y, s.x2, s.y2); break;
            case Kind::PolarLine: window.DrawPolarLine(i == 0, s.r, s.phi); break;
        }
    }
}

void ShowDrawingOn(Shell& shell, ImageWindowModel& window, LockHolder& holder, const std::vector<DrawnShape>& shapes) {
    if (!window.Lock(holder)) return;
    struct Unlocking {
        ImageWindowModel& window;
        LockHolder& holder;
        ~Unlocking() { window.Unlock(holder); }
    } unlocking{window, holder};
    DrawShapes(window, shapes);
    shell.MessageBox(kSeenResultQuestion, "Korvane");
}

DialogItemCheck CheckDialogItem(Shell& shell, RequestLink& link, ParamFormAction action, const ActiveChild& active,
                                bool secondImageSelected) {
    DialogItemCheck check;
    switch (action) {
        case ParamFormAction::Roi:
            if (active.kind == WindowKind::Image) {
                // The one-channel refusal also leaves the variables window as it is.
                if (IsMCOneChanImage(shell, link, active.imageName)) return {false, false};
                if (active.locked) {
                    shell.ShowError("image is locked by an another operation");
                    return check;
                }
                check.open = true;
            } else {
                check.open = active.kind == WindowKind::Script;
            }
            return check;
        case ParamFormAction::Convolution:
        case ParamFormAction::BinMorphology:
        case ParamFormAction::Rank:
            check.open = true;
            return check;
        case ParamFormAction::BlobAnalyse:
            check.open = IsIntImageActive(shell, active);
            return check;
        case ParamFormAction::GrayscaleBlobAnalyse:
            if (!IsIntImageActive(shell, active)) return check;
            if (!secondImageSelected) {
                shell.ShowError("No second selected grayscale image");
                return check;
            }
            check.open = true;
            return check;
        default:
            return check;
    }
}

void RunScriptParamOperation(Shell& shell, ParamViews& views, TInitFile& ini, const std::string& section,
                             const ParamContext& context, ScriptHost& opener, ScriptRunState& state) {
    std::string values;
    if (!ShowParamForm(shell, views, ini, section, context, values)) return;
    // A run started from a menu clears an earlier abort, as Execute does: otherwise one abort
    // would leave every later menu script doing nothing.
    state.abortScripts = false;
    RunScriptOperation(opener, state, ini, section, context.activeImage, values);
}

}  // namespace Korvane
