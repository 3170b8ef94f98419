#pragma once
// The four creation dialogs without widgets: an empty class image set or class feature set, or
// an image or feature classifier trained on a set file, made in the server; the window that
// edits it is opened from what Create returns. Each dialog remembers its inputs in its own
// section, written only after everything succeeded.

#include <optional>
#include <string>
#include <vector>

#include "frontend/core/classify/class_desktop.h"
#include "frontend/core/config/controls.h"

namespace Korvane {

// What a class set editor opens with.
struct ClassSetCreation {
    bool featureSet = false;
    std::string caption, name, info, height, width;
};

// What a classifier window opens with.
struct ClassifierCreation {
    bool featureMode = false;
    std::string caption, name, size1, size2, bias, setFile, setName;
    std::string nrInputs, nrClasses, imageType, minPixel, maxPixel;
    std::vector<std::string> features;  // feature mode: the training set's features
    std::string selection;              // and their selection flags
};

class CreateClassSetDialog {
public:
    // Reads [createcis] or [createcfs].
    CreateClassSetDialog(ClassDesktop& desktop, bool featureSet);
    // Reads the section again (the dialog is reused).
    void Init();
    // The set made in the server and the section written; none after a refused request, which
    // is shown. The dialog closes either way.
    std::optional<ClassSetCreation> Create();

    bool FeatureSet() const { return featureSet_; }
    const char* Caption() const { return featureSet_ ? "Create CFS" : "Create CIS"; }
    int HelpContext() const { return helpContext_; }
    std::string name, info, height, width;
    ComboBoxModel imageType;

private:
    const char* Section() const { return featureSet_ ? "createcfs" : "createcis"; }
    ClassDesktop& desktop_;
    bool featureSet_;
    int helpContext_ = 0;
};

class CreateClassifierDialog {
public:
    // Reads [createbpn] or [createfeatbpn].
    CreateClassifierDialog(ClassDesktop& desktop, bool featureMode);
    void Init();
    // A double click on the set's edit: a chosen file goes into it.
    void SetFileDoubleClicked();
    enum class Outcome { Refused, Closed, Created };
    // Refused: the name was one blank, nothing was sent and the dialog stays. Closed: a refused
    // request (shown); what was made before it stays in the server. Created: `made` holds the
    // window's start and the section is written.
    Outcome Create(ClassifierCreation& made);

    bool FeatureMode() const { return featureMode_; }
    const char* Caption() const { return featureMode_ ? "CreateFeatBPNForm" : "Create Image BPN"; }
    int HelpContext() const { return helpContext_; }
    std::string name, setFile, size1, size2;
    ComboBoxModel biasNodes;

private:
    const char* Section() const { return featureMode_ ? "createfeatbpn" : "createbpn"; }
    const char* SetKey() const { return featureMode_ ? "cfs" : "cis"; }
    ClassDesktop& desktop_;
    bool featureMode_;
    int helpContext_ = 0;
};

}  // namespace Korvane
