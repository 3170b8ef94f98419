#include "cameras/camera_roi.h"

#include "base/error.h"
#include "base/number_text.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::IntToStr;

std::string CamROIToStr(const CamROI& roi) {
    return IntToStr(roi.top) + " " + IntToStr(roi.left) + " " + IntToStr(roi.height) + " " + IntToStr(roi.width);
}

std::istream& operator>>(std::istream& is, CamROI& roi) {
    is >> roi.top >> roi.left >> roi.height >> roi.width;
    if (is.fail()) RaiseOrDefer("CamROI.operator>>", "input error");
    return is;
}

std::ostream& operator<<(std::ostream& os, const CamROI& roi) { return os << CamROIToStr(roi); }

// The table grows as ROIs arrive: a count the text cannot back never sizes anything.
std::istream& operator>>(std::istream& is, CamROIsTab& tab) {
    std::int32_t nrROIs = 0;
    is >> nrROIs;
    tab.clear();
    if (is.fail() || nrROIs < 0) {
        RaiseOrDefer("CamROIsTab::operator>>", "error reading nrROIs");
        return is;
    }
    for (std::int32_t i = 0; i < nrROIs; ++i) {
        CamROI roi;
        is >> roi;
        if (is.fail()) {
            // Reached only inside a parallel region, where the ROI reader records instead of
            // raising; the rest of the count would fail the same way.
            RaiseOrDefer("CamROIsTab::operator>>", "error reading roi with index:" + IntToStr(i));
            return is;
        }
        tab.push_back(roi);
    }
    return is;
}

std::ostream& operator<<(std::ostream& os, const CamROIsTab& tab) {
    os << IntToStr(static_cast<std::int32_t>(tab.size())) << std::endl;
    for (const CamROI& roi : tab) os << CamROIToStr(roi) << std::endl;
    return os;
}

}  // namespace QZ_Korvcore_V3
