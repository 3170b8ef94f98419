#pragma once
// What the main window asks of image windows, behind a factory so the window widget can be
// exchanged without touching the main window.

#include <memory>
#include <string>

#include <QImage>

#include "frontend/core/app/image_selection.h"

class QWidget;

namespace Korvane {
class ImageWindowModel;
}

namespace KorvaneQt {

class ImageWindowHandle : public Korvane::SelectableImage {
public:
    // The widget placed in the MDI area; owned by the handle until it is placed.
    virtual QWidget* Widget() = 0;
    // The window's rules; none once the widget is gone.
    virtual Korvane::ImageWindowModel* Model() = 0;
    // The picture as the window shows it, whole.
    virtual QImage Picture() const = 0;
    virtual std::string ImageType() const = 0;
    // Held by a tool window.
    virtual bool Locked() const = 0;
    // Fetches the image from the server and shows it.
    virtual void Refresh() = 0;
    // Closing no longer deletes the server's image.
    virtual void Detach() = 0;
    virtual void HideTools() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    // Save As of the File menu, to the file the save dialog gave; Print.
    virtual void SaveAs(const std::string& fileName) = 0;
    virtual void Print() = 0;
    // The modal image attributes dialog.
    virtual void OpenAttributes() = 0;
    // Renames the server's image to a new name made from `base`.
    virtual void RenameUnique(const std::string& base) = 0;
};

class ImageWindowFactory {
public:
    virtual ~ImageWindowFactory() = default;
    virtual std::unique_ptr<ImageWindowHandle> Create(const std::string& imageName) = 0;
    // A new image name made from a base name, unique for this run.
    virtual std::string NewImageName(const std::string& base) = 0;
};

}  // namespace KorvaneQt
