#include "cameras/camera_param_file.h"

#include <fstream>
#include <string>

#include "base/error.h"
#include "base/word_text.h"

namespace QZ_Korvcore_V3 {

void WriteParamsToStream(std::ostream& os, CameraBase& camera) {
    os << camera.GetROIsTab();
    std::string names = camera.GetParamNames();
    while (!names.empty()) {
        const std::string name = QZ_Util::PopFirstWord(names);
        if (!name.empty()) os << name << " " << camera.GetParam(name) << std::endl;
    }
}

// At the end of the text the read of the next name fails and leaves it empty; a last name
// without a value is set with the empty text.
void ReadParamsFromStream(std::istream& is, CameraBase& camera) {
    CamROIsTab rois;
    is >> rois;
    if (is.fail()) return;  // recorded as the deferred error inside a parallel region
    camera.SetROIsTab(rois);
    while (!is.fail()) {
        std::string name;
        std::string value;
        is >> name >> value;
        if (!name.empty()) camera.SetParam(name, value);
    }
}

void CameraBase::WriteParamsToFile(const std::string& fileName) {
    static const std::string kOperation = "CameraBase::WriteParamsToFile";
    std::ofstream file(fileName);
    if (!file.is_open()) {
        RaiseOrDefer(kOperation, "unable to open file " + fileName);
        return;
    }
    WriteParamsToStream(file, *this);
    file.close();
    // A full disk must not pass for a written file.
    if (file.fail()) RaiseOrDefer(kOperation, "unable to write file " + fileName);
}

void CameraBase::ReadParamsFromFile(const std::string& fileName) {
    std::ifstream file(fileName);
    if (!file.is_open()) {
        RaiseOrDefer("CameraBase::ReadParamsFromFile", "unable to open file " + fileName);
        return;
    }
    ReadParamsFromStream(file, *this);
}

}  // namespace QZ_Korvcore_V3
