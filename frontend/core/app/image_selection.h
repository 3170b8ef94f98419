#pragma once
// The user's choice of a second, third and script image among the image windows. Only the
// choice is kept here; each window marks its own caption.

#include <array>
#include <string>

#include "frontend/core/shell/shell.h"

namespace Korvane {

// An image window as the selection sees it.
class SelectableImage {
public:
    virtual ~SelectableImage() = default;
    virtual const std::string& ImageName() const = 0;
    virtual void MarkSecond(bool on) = 0;
    virtual void MarkThird(bool on) = 0;
    virtual void MarkScriptImage(bool on) = 0;
};

enum class ImageRole { Second, Third, Script };

class ImageSelection {
public:
    // Makes the active image window (none when the active child is no image window) the image
    // of that role; false, with the message shown, when it is none or already has the role.
    bool Select(Shell& shell, ImageRole role, SelectableImage* active);
    SelectableImage* Get(ImageRole role) const { return chosen_[Index(role)]; }
    // The chosen image's name, "" when none is chosen.
    std::string NameOf(ImageRole role) const;
    // Takes the window for the role as it is already marked.
    void Assign(ImageRole role, SelectableImage* window) { chosen_[Index(role)] = window; }
    // Forgets the choice; the window is not unmarked (it may be closing).
    void Clear(ImageRole role) { chosen_[Index(role)] = nullptr; }
    // A closing window gives up every role it had.
    void Forget(const SelectableImage* window);

private:
    static std::size_t Index(ImageRole role) { return static_cast<std::size_t>(role); }
    static void Mark(SelectableImage& window, ImageRole role, bool on);
    std::array<SelectableImage*, 3> chosen_{};
};

}  // namespace Korvane
