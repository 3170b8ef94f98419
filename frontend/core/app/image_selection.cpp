/*
 * Remembers one window per role and moves the mark when the choice changes. Select refuses null
 * and repeats first, so a refusal leaves marks and slots as they were. The pointers are not owned:
 * a window must go through Forget before it is destroyed, or its slot would dangle.
 */
#include "frontend/core/app/image_selection.h"

namespace Korvane {

void ImageSelection::Mark(SelectableImage& window, ImageRole role, bool on) {
    switch (role) {
        case ImageRole::Second: window.MarkSecond(on); break;
        case ImageRole::Third: window.MarkThird(on); break;
        case ImageRole::Script: window.MarkScriptImage(on); break;
    }
}

bool ImageSelection::Select(Shell& shell, ImageRole role, SelectableImage* active) {
    if (active == nullptr) {
        shell.ShowError("operation valid only for images");
        return false;
    }
    SelectableImage*& chosen = chosen_[Index(role)];
    if (chosen == active) {
        shell.ShowError("image is already selected");
        return false;
    }
    if (chosen != nullptr) Mark(*chosen, role, false);
    Mark(*active, role, true);
    chosen = active;
    return true;
}

std::string ImageSelection::NameOf(ImageRole role) const {
    const SelectableImage* chosen = Get(role);
    return chosen == nullptr ? std::string() : chosen->ImageName();
}

void ImageSelection::Forget(const SelectableImage* window) {
    // No early exit, because one window may fill several roles at once.
    for (auto& chosen : chosen_) {
        if (chosen == window) chosen = nullptr;
    }
}

}  // namespace Korvane
