#pragma once
// Work ranges of kernel runs: 0 to 3 sizes. A range of no dimensions is the null range.

#include <array>
#include <cstddef>
#include <string>

namespace QZ_OpenCL {

struct NDRange {
    int dimensions = 0;
    std::array<std::size_t, 3> sizes{};  // unused dimensions hold 0
};

// A vector text of 0 to 3 sizes, such as (640,480); () is the null range. Every element is read
// before the count is judged.
NDRange StrToNDRange(const std::string& text);

}  // namespace QZ_OpenCL
