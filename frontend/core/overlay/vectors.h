#pragma once
// The value type of the overlay geometry: a point of any dimension as a dynamic array of
// doubles, the functions on it, and the error convention of the overlay toolkit: an exception
// whose text is "[label]message".

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane {

// Image points are 2-D (x right, y down, in image pixels); angles are 1-D, in radians.
using TVector = std::vector<double>;

// Marks a coordinate that has no defined value.
inline constexpr double kUndefinedCoordinate = 1e300;

// Rounded coordinates beyond this magnitude reach no image canvas; painters lose precision there.
inline constexpr double kCoordinateLimit = 16777216.0;

struct TPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// An error of the overlay toolkit; the text is the label in square brackets, then the message.
class EWidgetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reading a coordinate beyond a vector's length.
class ERangeError : public std::out_of_range {
public:
    ERangeError() : std::out_of_range("Range check error") {}
};

[[noreturn]] void RaiseWidgetError(std::string_view label, std::string_view message);

// Indexed access that tests the index against the length (ERangeError).
double At(const TVector& v, std::size_t i);
double& At(TVector& v, std::size_t i);

TVector MakeVector(std::initializer_list<double> values);
void CopyVector(const TVector& source, TVector& result);
// a[i] += b[i]; vectors of different lengths are an error and leave a as it was.
void AddVector(TVector& a, const TVector& b);
void SubtractVector(TVector& a, const TVector& b);
void ScaleVector(TVector& a, double f);
// The distance in the first two coordinates; further coordinates are ignored.
double VectorDistance(const TVector& a, const TVector& b);
bool IsUndefined(double x);

// Nearest integer, halves to even. An undefined, non-finite or too distant value is an error
// raised under `label`.
std::int32_t RoundCoordinate(double x, std::string_view label);
// The first two coordinates rounded; fewer than two is an error.
TPoint VectorToPoint(const TVector& p);

}  // namespace Korvane
