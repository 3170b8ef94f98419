/*
 * Checks that guard bars and spaces have similar widths and rounds element widths to whole
 * modules, stopping at the first one out of range.
 */
#include "ops/barcode/module_rounding.h"

#include "base/numeric_cast.h"

namespace QZ_Korvcore_V3 {

bool GuardRatioValid(double barMean, double spaceMean) {
    const double ratio = barMean / spaceMean;
    return !(ratio < 0.7 || ratio > 1.3);
}

BarCodeRes RoundToModules(const BarCodeProfileTab& profile, double unit, int maxModules, BarCodeModules& modules) {
    modules.clear();
    for (std::size_t i = 0; i < profile.size(); ++i) {
        // With a unit of 2, a width of 5 gives 2.5 + 0.5 and so 3 modules; a width of 0.9 gives 0.
        const std::int32_t k = TruncToInt32(profile[i] / unit + 0.5);
        if (k < 1) return BarCodeRes::BarWidthTooSmall;
        if (k > maxModules) return BarCodeRes::BarWidthTooBig;
        modules.append(static_cast<std::size_t>(k), i % 2 == 0 ? '1' : '0');
    }
    return BarCodeRes::BarCodeIdentified;
}

}  // namespace QZ_Korvcore_V3
