/*
 * Orders, prints, parses and compares tables of blob records. Features are chosen at run time, so
 * sorting and printing go through the converter from GetBARConv, which knows each feature's type
 * and reads its field. Sorting wraps the plain comparison in one that also copes with NaN. The
 * text functions share one line writer, and the header text applies the same feature filter, so
 * that headings and columns match. Equality instead names the record fields directly, one by one.
 */
#include "ops/blob_analysis/blob_tables.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/error.h"
#include "base/number_text.h"

namespace QZ_Korvcore_V3 {

// The feature's type decides how the key is read from both records. Coordinates are ordered by a
// single component, so two points that differ only in the other one count as equal.
bool BlobCompare::operator()(const BlobAnalyseResult& a, const BlobAnalyseResult& b) const {
    const BAR_Conv& conv = GetBARConv();
    // Descending order swaps the operands instead of negating the result. A negated `<` would be
    // true for equal keys in both directions, which is no strict order.
    auto ordered = [this](const auto& ka, const auto& kb) { return descending_ ? kb < ka : ka < kb; };
    switch (conv.Type(feature_)) {
        case BAR_Int: return ordered(conv.ToInt(a, feature_), conv.ToInt(b, feature_));
        case BAR_Double: return ordered(conv.ToDouble(a, feature_), conv.ToDouble(b, feature_));
        case BAR_XYCoord: {
            const XYCoord ca = conv.ToXYCoord(a, feature_), cb = conv.ToXYCoord(b, feature_);
            // 0 selects x; every other value selects y.
            return useXOrY_ == 0 ? ordered(ca.x, cb.x) : ordered(ca.y, cb.y);
        }
        case BAR_Coord2D: {
            const Coord2D ca = conv.ToCoord2D(a, feature_), cb = conv.ToCoord2D(b, feature_);
            return useXOrY_ == 0 ? ordered(ca.x, cb.x) : ordered(ca.y, cb.y);
        }
    }
    RaiseOrDefer(Error("[BlobCompare] unknown blob analyse result code"));
    return true;
}

namespace {
// A strict weak order for std::sort even when keys are NaN: NaN keys go last in either
// direction, compared among themselves as equal.
class SafeCompare {
public:
    SafeCompare(BlobAnalyse feature, int useXOrY, bool descending)
        : compare_(feature, useXOrY, descending), feature_(feature), useXOrY_(useXOrY) {}
    // NaN compares false with every number, so a plain `<` would make it equal to both 1 and 3
    // while 1 and 3 differ, and std::sort must not be given such an order.
    bool operator()(const BlobAnalyseResult& a, const BlobAnalyseResult& b) const {
        if (GetBARConv().Type(feature_) == BAR_Double || GetBARConv().Type(feature_) == BAR_Coord2D) {
            const bool nanA = std::isnan(BlobFieldToDouble(a, feature_, useXOrY_));
            const bool nanB = std::isnan(BlobFieldToDouble(b, feature_, useXOrY_));
            // A number before a NaN gives true; a NaN before a number, or two NaNs, give false.
            // The keys 3, NaN, 1 sort to 1, 3, NaN or, descending, to 3, 1, NaN.
            if (nanA || nanB) return !nanA && nanB;
        }
        return compare_(a, b);
    }

private:
    BlobCompare compare_;
    BlobAnalyse feature_;
    int useXOrY_;
};
}  // namespace

void SortBlobAnalyseTab(BlobAnalyseTab& tab, SortOrder order, BlobAnalyse feature, int useXOrY) {
    if (order == NoSort) return;
    // SortUp switches on the descending comparison, so the largest key comes first; other orders
    // that reach this line put the smallest first. std::sort is not stable, so records with equal
    // keys may end up in any order.
    std::sort(tab.begin(), tab.end(), SafeCompare(feature, useXOrY, order == SortUp));
}

namespace {
// The label always leads, and each feature brings its own space in front, so a line has no
// trailing blank. The precision is that of the stream the caller prepared.
void WriteLine(std::ostream& os, const BlobAnalyseSet& set, const BlobAnalyseResult& r) {
    const BAR_Conv& conv = GetBARConv();
    os << r.label;
    for (const BlobAnalyse ba : set) {
        // BlobAnalyseHeaderText skips by the same test. Changing only one of the two would shift
        // the headings against the columns.
        if (ba > kLastOutputFeature) continue;
        os << ' ';
        conv.ToStream(os, r, ba);
    }
}
}  // namespace

std::string BlobAnalyseTabToStr(const BlobAnalyseSet& set, const BlobAnalyseTab& tab, int precision) {
    std::ostringstream os;
    os.precision(precision);
    for (const BlobAnalyseResult& r : tab) {
        WriteLine(os, set, r);
        os << '\n';
    }
    return os.str();
}

// Gives the lines of BlobAnalyseTabToStr without their line ends, one element per record.
void BlobAnalyseTabToVectorStr(std::vector<std::string>& lines, const BlobAnalyseSet& set,
                               const BlobAnalyseTab& tab, int precision) {
    // An empty table yields one empty string, not an empty vector, so the result has at least one
    // element.
    if (tab.empty()) {
        lines.assign(1, std::string());
        return;
    }
    // The lines are built aside and moved over at the end, so an exception while formatting leaves
    // the caller's vector as it was.
    std::vector<std::string> result(tab.size());
    for (std::size_t i = 0; i < tab.size(); ++i) {
        std::ostringstream os;
        os.precision(precision);
        WriteLine(os, set, tab[i]);
        result[i] = os.str();
    }
    lines = std::move(result);
}

std::string BlobAnalyseHeaderText(const BlobAnalyseSet& set, bool splitCoords) {
    const BAR_Conv& conv = GetBARConv();
    std::string text = "Label ";
    for (const BlobAnalyse ba : set) {
        if (ba > kLastOutputFeature) continue;
        const std::string word = QZ_Util::EnumToStr<BlobAnalyse>(ba);
        const BAR_Type type = conv.Type(ba);
        // A split coordinate gets two headings: a feature whose text is P adds "P.x P.y " in place
        // of "P ". Every heading ends in a blank, the last one too.
        if (splitCoords && (type == BAR_XYCoord || type == BAR_Coord2D)) {
            text += word + ".x " + word + ".y ";
        } else {
            text += word + " ";
        }
    }
    return text;
}

BlobAnalyseSet StrToBlobAnalyseSet(const std::string& text) {
    BlobAnalyseSet set;
    // Any run of white space separates words, line breaks included. Text without words gives an
    // empty set.
    std::istringstream words(text);
    std::string word;
    while (words >> word) set.insert(static_cast<BlobAnalyse>(QZ_Util::StrToEnum<BlobAnalyse>(word)));
    return set;
}

// The fields are listed by hand, so a field added to the record is ignored here until it is added
// to the chain. The exact comparison in `close` also accepts two equal infinities, whose
// difference would be NaN.
bool BlobAnalyseResultEqual(const BlobAnalyseResult& a, const BlobAnalyseResult& b, double tolerance) {
    // Equal values are close too, so a field that is 0 in both records does not tell them apart.
    auto close = [tolerance](double va, double vb) { return va == vb || QZ_Util::IsCloseTo(va, vb, tolerance); };
    // Each coordinate is held to the tolerance separately; the distance between the points is not
    // used.
    auto closeXY = [&](const XYCoord& ca, const XYCoord& cb) { return close(ca.x, cb.x) && close(ca.y, cb.y); };
    // Every field in declared order, isoData left out.
    return close(a.label, b.label) && close(a.area, b.area) && close(a.left, b.left) && close(a.right, b.right) &&
           close(a.top, b.top) && close(a.bottom, b.bottom) && close(a.leftMostTop, b.leftMostTop) &&
           close(a.leftMostBottom, b.leftMostBottom) && close(a.rightMostTop, b.rightMostTop) &&
           close(a.rightMostBottom, b.rightMostBottom) && close(a.topMostLeft, b.topMostLeft) &&
           close(a.topMostRight, b.topMostRight) && close(a.bottomMostLeft, b.bottomMostLeft) &&
           close(a.bottomMostRight, b.bottomMostRight) && close(a.sumPixels, b.sumPixels) &&
           close(a.sumWX, b.sumWX) && close(a.sumWY, b.sumWY) && close(a.sumY, b.sumY) && close(a.sumYY, b.sumYY) &&
           close(a.sumYYY, b.sumYYY) && close(a.sumX, b.sumX) && close(a.sumXY, b.sumXY) &&
           close(a.sumXYY, b.sumXYY) && close(a.sumXYYY, b.sumXYYY) && close(a.sumXX, b.sumXX) &&
           close(a.sumXXY, b.sumXXY) && close(a.sumXXYY, b.sumXXYY) && close(a.sumXXYYY, b.sumXXYYY) &&
           close(a.sumXXX, b.sumXXX) && close(a.nrOfHoles, b.nrOfHoles) && close(a.areaHoles, b.areaHoles) &&
           close(a.perimeterHoles, b.perimeterHoles) && close(a.perimeter, b.perimeter) &&
           close(a.formFactor, b.formFactor) && closeXY(a.leftPoint, b.leftPoint) &&
           closeXY(a.topPoint, b.topPoint) && closeXY(a.rightPoint, b.rightPoint) &&
           closeXY(a.bottomPoint, b.bottomPoint) && close(a.minPixel, b.minPixel) &&
           close(a.maxPixel, b.maxPixel) && close(a.averagePixel, b.averagePixel) &&
           close(a.bendingEnergy, b.bendingEnergy) && close(a.curvature, b.curvature) &&
           close(a.medianPixel, b.medianPixel) && close(a.modalPixel, b.modalPixel) &&
           close(a.standardDeviation, b.standardDeviation) && close(a.hu1, b.hu1) && close(a.hu2, b.hu2) &&
           close(a.hu3, b.hu3) && close(a.hu4, b.hu4) && close(a.hu5, b.hu5) && close(a.hu6, b.hu6) &&
           close(a.hu7, b.hu7) && close(a.maxCord, b.maxCord) && close(a.minCord, b.minCord) &&
           closeXY(a.maxCordC1, b.maxCordC1) && closeXY(a.maxCordC2, b.maxCordC2) &&
           closeXY(a.minCordC1, b.minCordC1) && closeXY(a.minCordC2, b.minCordC2) &&
           closeXY(a.inCircleCentre, b.inCircleCentre) && closeXY(a.inCircleC1, b.inCircleC1) &&
           closeXY(a.inCircleC2, b.inCircleC2) && close(a.polygonVertices, b.polygonVertices);
}

// Records are compared by position, so the same records in another order count as different; sort
// both tables alike beforehand if order should not matter. Two empty tables are equal.
bool BlobAnalyseTabEqual(const BlobAnalyseTab& a, const BlobAnalyseTab& b, double tolerance) {
    // Equal sizes are also what keeps b[i] in range in the loop.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!BlobAnalyseResultEqual(a[i], b[i], tolerance)) return false;
    }
    return true;
}

}  // namespace QZ_Korvcore_V3
