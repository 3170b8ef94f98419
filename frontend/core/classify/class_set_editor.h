#pragma once
// The class image set and class feature set editors without widgets. Each edits one set the
// server holds, named by its file path or by the name typed when it was created: a table of
// classes, the images of the selected class shown one at a time, and for a feature set the
// named features with their values for the image shown and the script that computes them.
// The editor keeps only a view and its modified flag; every edit is a request at once.

#include <cstdint>
#include <functional>
#include <string>

#include "frontend/core/app/file_menu.h"
#include "frontend/core/classify/class_desktop.h"
#include "frontend/core/classify/class_rules.h"
#include "frontend/core/classify/text_grid.h"
#include "frontend/core/image/display_picture.h"

namespace Korvane {

class ClassSetEditor {
public:
    enum class Kind { Image, Feature };

    ClassSetEditor(ClassDesktop& desktop, Kind kind, std::function<void()> changed);

    // A set read from its file by the main window: its fields shown, its classes (and the
    // features of its first image) loaded; not modified.
    void Opened(const ClassImageSetFile& set);
    void Opened(const ClassFeatureSetFile& set);
    // A set made by a creation dialog; it stays modified, so closing it asks.
    void Created(const std::string& caption, const std::string& name, const std::string& info,
                 const std::string& height = "", const std::string& width = "");

    void LoadClassTable();
    void ShowImageFeatures();
    void Save();
    void SaveAs();

    void ClassRowClicked(int row);
    void AddClassClicked();
    void RemoveClassClicked();
    void ImageScrolled(int position);
    void AddImageClicked();
    void RemoveImageClicked();
    void ExtractImageClicked();
    void ClassNameEdited(const std::string& text) { classNameEdit_ = text; }
    void ExtractImageEdited(const std::string& text) { extractImage_ = text; }
    // Feature sets only.
    void FeatureRowClicked(int row) { features_.Select(row); }
    void AddFeatureClicked();
    void RemoveFeatureClicked();
    void FeatureNameEdited(const std::string& text) { featureNameEdit_ = text; }
    void SelectScriptClicked();
    // Execute: the features of every image computed by the script; failures are not caught.
    void ExecuteClicked();

    // False keeps the window: Cancel, or a save that failed.
    bool CloseQuery();

    // --- The view
    Kind GetKind() const { return kind_; }
    const std::string& Caption() const { return caption_; }
    int HelpContext() const { return helpContext_; }
    bool Modified() const { return modified_; }
    const std::string& Name() const { return name_; }
    const std::string& Info() const { return info_; }
    const std::string& ImageHeight() const { return height_; }
    const std::string& ImageWidth() const { return width_; }
    const std::string& MinPixel() const { return minPixel_; }
    const std::string& MaxPixel() const { return maxPixel_; }
    const std::string& ScriptName() const { return scriptName_; }
    const TextGrid& Classes() const { return classes_; }
    int ClassCount() const { return classCount_; }
    const TextGrid& Features() const { return features_; }
    int FeatureCount() const { return featureCount_; }
    const std::string& ClassNameEdit() const { return classNameEdit_; }
    const std::string& FeatureNameEdit() const { return featureNameEdit_; }
    const std::string& ExtractImage() const { return extractImage_; }
    const std::string& ImageIndex() const { return imageIndex_; }
    int ScrollMaximum() const { return scrollMax_; }
    int ScrollPosition() const { return scrollPos_; }
    bool ClassTableEnabled() const { return classTableEnabled_; }
    bool ImageTableEnabled() const { return imageTableEnabled_; }
    const Picture& ImagePicture() const { return picture_; }
    BoxSize PictureBox() const { return pictureBox_; }
    BoxSize DesignedBox() const { return kind_ == Kind::Image ? kImageSetBox : kFeatureSetBox; }
    static constexpr BoxSize kImageSetBox{180, 180};
    static constexpr BoxSize kFeatureSetBox{200, 200};

private:
    std::string Ask(const std::string& request);
    // "cis_" or "cfs_" followed by the command.
    std::string Cmd(const char* command) const;
    // The set's name on a command line.
    std::string Set() const;
    std::string SelectedClass() const { return classes_.Cell(classes_.Selected(), 0); }
    void Changed() {
        if (changed_) changed_();
    }
    void ClearTables();
    void AddClassRow();
    void ClassGridClick();
    void ShowImage(const std::string& index);
    void ImageSBChange();
    void LoadFeatureTable();
    bool WriteSet(const std::string& file);

    ClassDesktop& desktop_;
    Kind kind_;
    std::function<void()> changed_;
    std::string caption_;
    int helpContext_ = 0;
    bool modified_ = true;
    std::string name_, info_, height_, width_, minPixel_, maxPixel_, scriptName_;
    TextGrid classes_{{"name", "id", "nr images"}};
    int classCount_ = 0;
    TextGrid features_{{"name", "id", "value"}};
    int featureCount_ = 0;
    std::string classNameEdit_, featureNameEdit_, extractImage_, imageIndex_;
    int scrollMax_ = 0, scrollPos_ = 0;
    bool classTableEnabled_ = false, imageTableEnabled_ = false;
    Picture picture_;
    BoxSize pictureBox_;
};

// The save dialogs of Save As: the class image set entry ("*.cis") or the class feature set
// entry ("*.cfs"), proposing the set's name.
SaveDialog ClassSetSaveDialog(ClassSetEditor::Kind kind, const std::string& name);

}  // namespace Korvane
