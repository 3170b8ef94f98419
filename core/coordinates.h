#pragma once
// Coordinate types, their tables, and their text forms in command arguments and answers:
// "(x,y)" for Coord2D and XYCoord, "(x,y,z)" for Coord3D, "(r,phi)" for PolarCoord; a table is
// its count followed by that many words.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/enum_registry.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// A point in image space with sub-pixel precision: x along a row, y down the rows.
struct Coord2D {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Coord2D&, const Coord2D&) = default;
};

struct Coord3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const Coord3D&, const Coord3D&) = default;
};

// A straight line in normal form: the points with x cos(phi) + y sin(phi) = r (phi in radians).
struct PolarCoord {
    double r = 0.0;
    double phi = 0.0;
    friend bool operator==(const PolarCoord&, const PolarCoord&) = default;
};

struct Line2D {
    Coord2D start;
    Coord2D end;
    friend bool operator==(const Line2D&, const Line2D&) = default;
};

struct XYLine {
    XYCoord start;
    XYCoord end;
    friend bool operator==(const XYLine&, const XYLine&) = default;
};

using Coord2DTab = std::vector<Coord2D>;
using Coord3DTab = std::vector<Coord3D>;
using XYCoordTab = std::vector<XYCoord>;

// Readers of one coordinate word. The first character (normally the bracket) is skipped, the
// parts are split at commas, and each part is a number from its start (what follows is ignored).
std::istream& operator>>(std::istream& is, Coord2D& c);
std::istream& operator>>(std::istream& is, XYCoord& c);
std::istream& operator>>(std::istream& is, Coord3D& c);
std::istream& operator>>(std::istream& is, PolarCoord& c);

// Readers of a table: a count, then that many coordinate words.
std::istream& operator>>(std::istream& is, Coord2DTab& tab);
std::istream& operator>>(std::istream& is, Coord3DTab& tab);

// Writers, in the stream's current number format.
std::ostream& operator<<(std::ostream& os, const Coord2D& c);
std::ostream& operator<<(std::ostream& os, const Coord3D& c);
std::ostream& operator<<(std::ostream& os, const XYCoord& c);
std::ostream& operator<<(std::ostream& os, const Coord2DTab& tab);
std::ostream& operator<<(std::ostream& os, const XYCoordTab& tab);

// The writers' texts in the default number format.
std::string Coord2DToStr(const Coord2D& c);
std::string Coord3DToStr(const Coord3D& c);
std::string XYCoordToStr(const XYCoord& c);
std::string Coord2DTabToStr(const Coord2DTab& tab);

// One coordinate read from the start of the text; the rest of the text is ignored.
Coord2D StrToCoord2D(const std::string& text);
Coord3D StrToCoord3D(const std::string& text);
XYCoord StrToXYCoord(const std::string& text);

// How a real coordinate becomes a pixel position: the pixel to its left or right and above or
// below it, or the nearest one.
enum class CoordConversion : int { CConv_LeftTop, CConv_RightTop, CConv_LeftBotom, CConv_RightBotom, CConv_Round };

// Which component of a coordinate counts.
enum class UseXOrY : int { UseX, UseY };

// The pixel position of a real coordinate by the given conversion.
XYCoord Coord2DToXYCoord(const Coord2D& c, CoordConversion conversion);

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::CoordConversion> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::CoordConversion";
    static constexpr const char* list = "CConv_LeftTop CConv_RightTop CConv_LeftBotom CConv_RightBotom CConv_Round";
};
// The trailing blank of the list adds no name.
template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::UseXOrY> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::UseXOrY";
    static constexpr const char* list = "UseX UseY ";
};
