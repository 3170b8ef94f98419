/*
 * Answers the locator strings that name a corner or a centre coordinate, and raises the shared
 * error for the rest. An empty result means the locator is not of that form, so a caller can try
 * another form before raising.
 */
#include "frontend/core/overlay/tool_locators.h"

#include "frontend/core/overlay/locator_text.h"

namespace Korvane {

std::optional<std::string> CornerLocatorValue(const std::string& locator,
                                       const std::function<TVector(const CornerName&)>& point) {
    for (const CornerName& corner : kCornerNames) {
        const std::string name = corner.name;
        if (locator.compare(0, name.size(), name) != 0) continue;
        const std::string rest = locator.substr(name.size());
        // Only an exact suffix counts: "LeftTop.X" leaves ".X", while "LeftTopX" leaves "X" and
        // the search goes on. The point is computed only after a full match.
        if (rest != "" && rest != ".X" && rest != ".Y") continue;
        const TVector p = point(corner);
        if (rest == ".X") return IntegerText(At(p, 0));
        if (rest == ".Y") return IntegerText(At(p, 1));
        return PairText(At(p, 0), At(p, 1));
    }
    return std::nullopt;
}

std::optional<std::string> CentreValue(const std::string& locator, const TVector& centre) {
    if (locator == "XY.X") return IntegerText(At(centre, 0));
    if (locator == "XY.Y") return IntegerText(At(centre, 1));
    return std::nullopt;
}

void RaiseInvalidLocator(const std::string& tool, const std::string& locator) {
    throw std::runtime_error("[" + tool + ".GetValue] Invalid locator: " + locator);
}

}  // namespace Korvane
