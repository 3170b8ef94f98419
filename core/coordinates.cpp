#include "core/coordinates.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "base/string_utils.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

namespace {

using QZ_Util::StrToFloat;
using QZ_Util::StrToInt;

// Reads one word and splits it into the number texts of a coordinate with nrParts parts (2 or 3).
// The first part starts at the word's second character, whatever the first one is, and ends at
// the first comma; when the comma is the first character it is everything after the comma. The
// last part runs to the end of the word, closing bracket included. Without enough commas:
// raises (or records) `message` and gives false.
bool SplitCoordWord(std::istream& is, int nrParts, const char* operation, const char* message,
                    std::string (&parts)[3]) {
    std::string word;
    is >> word;
    const std::size_t first = word.find(',');
    if (first == std::string::npos) {
        RaiseOrDefer(operation, message);
        return false;
    }
    parts[0] = first == 0 ? word.substr(1) : word.substr(1, first - 1);
    if (nrParts == 2) {
        parts[1] = word.substr(first + 1);
        return true;
    }
    const std::size_t second = word.find(',', first + 1);
    if (second == std::string::npos) {
        RaiseOrDefer(operation, message);
        return false;
    }
    parts[1] = word.substr(first + 1, second - first - 1);
    parts[2] = word.substr(second + 1);
    return true;
}

// A count, then that many coordinate words. The table grows only with entries the input actually
// delivered: when entry k fails, entries 0 to k-1 hold what was read and the rest keep their old
// values, within the table's old size (never more than count entries).
template <class Coord>
std::istream& ReadTable(std::istream& is, std::vector<Coord>& tab, const char* operation) {
    std::int32_t count = 0;
    is >> count;
    if (is.fail()) {
        RaiseOrDefer(operation, "read from inputstream failed");
        return is;
    }
    if (count < 0) {
        RaiseOrDefer(operation, "number of coordinates must be >= 0");
        return is;
    }
    std::vector<Coord> read;
    read.reserve(static_cast<std::size_t>(std::min<std::int32_t>(count, 1024)));
    try {
        for (std::int32_t k = 0; k < count; ++k) {
            Coord c{};
            is >> c;
            read.push_back(c);
        }
    } catch (...) {
        const std::size_t keep = std::min(static_cast<std::size_t>(count), std::max(tab.size(), read.size()));
        tab.resize(keep);
        std::copy(read.begin(), read.end(), tab.begin());
        throw;
    }
    tab = std::move(read);
    return is;
}

template <class Value>
std::string WrittenText(const Value& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

template <class Coord>
Coord ReadFromText(const std::string& text) {
    std::istringstream is(text);
    Coord c{};
    is >> c;
    return c;
}

template <class Coord>
std::ostream& WriteTable(std::ostream& os, const std::vector<Coord>& tab) {
    os << tab.size() << std::endl;
    for (const Coord& c : tab) os << c << '\n';
    return os;
}

}  // namespace

std::istream& operator>>(std::istream& is, Coord2D& c) {
    std::string parts[3];
    if (!SplitCoordWord(is, 2, "operator>> (Coord2D)", "no comma found, expected: (x,y)", parts)) return is;
    c.x = StrToFloat(parts[0]);
    c.y = StrToFloat(parts[1]);
    return is;
}

std::istream& operator>>(std::istream& is, XYCoord& c) {
    std::string parts[3];
    if (!SplitCoordWord(is, 2, "operator>> (XYCoord)", "no comma found, expected: (x,y)", parts)) return is;
    c.x = StrToInt(parts[0]);
    c.y = StrToInt(parts[1]);
    return is;
}

std::istream& operator>>(std::istream& is, PolarCoord& c) {
    std::string parts[3];
    if (!SplitCoordWord(is, 2, "operator>> (PolarCoord)", "no comma found, expected: (r,phi)", parts)) return is;
    c.r = StrToFloat(parts[0]);
    c.phi = StrToFloat(parts[1]);
    return is;
}

std::istream& operator>>(std::istream& is, Coord3D& c) {
    std::string parts[3];
    if (!SplitCoordWord(is, 3, "operator>> (Coord3D)", "comma missing, expected: (x,y,z)", parts)) return is;
    c.x = StrToFloat(parts[0]);
    c.y = StrToFloat(parts[1]);
    c.z = StrToFloat(parts[2]);
    return is;
}

std::istream& operator>>(std::istream& is, Coord2DTab& tab) {
    return ReadTable(is, tab, "operator>> (Coord2DTab)");
}

std::istream& operator>>(std::istream& is, Coord3DTab& tab) {
    return ReadTable(is, tab, "operator>> (Coord3DTab)");
}

std::ostream& operator<<(std::ostream& os, const Coord2D& c) {
    return os << '(' << c.x << ',' << c.y << ')';
}

std::ostream& operator<<(std::ostream& os, const Coord3D& c) {
    return os << '(' << c.x << ',' << c.y << ',' << c.z << ')';
}

std::ostream& operator<<(std::ostream& os, const XYCoord& c) {
    return os << '(' << c.x << ',' << c.y << ')';
}

std::ostream& operator<<(std::ostream& os, const Coord2DTab& tab) {
    return WriteTable(os, tab);
}

std::ostream& operator<<(std::ostream& os, const XYCoordTab& tab) {
    return WriteTable(os, tab);
}

std::string Coord2DToStr(const Coord2D& c) { return WrittenText(c); }
std::string Coord3DToStr(const Coord3D& c) { return WrittenText(c); }
std::string XYCoordToStr(const XYCoord& c) { return WrittenText(c); }
std::string Coord2DTabToStr(const Coord2DTab& tab) { return WrittenText(tab); }

Coord2D StrToCoord2D(const std::string& text) { return ReadFromText<Coord2D>(text); }
Coord3D StrToCoord3D(const std::string& text) { return ReadFromText<Coord3D>(text); }
XYCoord StrToXYCoord(const std::string& text) { return ReadFromText<XYCoord>(text); }

XYCoord Coord2DToXYCoord(const Coord2D& c, CoordConversion conversion) {
    const auto truncated = [](double v) { return CastToInt<std::int32_t>(v); };
    const auto roundedUp = [](double v) { return CastToInt<std::int32_t>(std::ceil(v)); };
    const auto rounded = [](double v) { return CastToInt<std::int32_t>(v + 0.5); };
    switch (conversion) {
        case CoordConversion::CConv_RightTop: return {roundedUp(c.x), truncated(c.y)};
        case CoordConversion::CConv_LeftBotom: return {truncated(c.x), roundedUp(c.y)};
        case CoordConversion::CConv_RightBotom: return {roundedUp(c.x), roundedUp(c.y)};
        case CoordConversion::CConv_Round: return {rounded(c.x), rounded(c.y)};
        case CoordConversion::CConv_LeftTop:
        default: return {truncated(c.x), truncated(c.y)};
    }
}

bool Image::IsInImage(const Coord2D& c) const {
    return c.x >= 0.0 && c.y >= 0.0 && c.x < static_cast<double>(width) && c.y < static_cast<double>(height);
}

bool Image::IsInImage(const XYCoord& c) const {
    return c.x >= 0 && c.y >= 0 && c.x < width && c.y < height;
}

}  // namespace QZ_Korvcore_V3
