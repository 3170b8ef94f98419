#include "opencl/nd_range.h"

#include <vector>

#include "base/number_text.h"
#include "opencl/cl_error.h"

namespace QZ_OpenCL {

NDRange StrToNDRange(const std::string& text) {
    const int n = QZ_Util::GetSizeOfVector(text);
    std::vector<int> values;
    for (int i = 1; i <= n; ++i) values.push_back(QZ_Util::StrToInt(QZ_Util::GetNthFromVector(text, i)));
    if (n > 3) throw Error("StrToNDRange", "number of work dimensions must be in range [0..3]");
    NDRange range;
    range.dimensions = n;
    for (int i = 0; i < n; ++i) {
        // A negative size would become a count near 2^64 and run the kernel out of every buffer.
        if (values[i] < 0) throw Error("StrToNDRange", "negative work size: " + QZ_Util::IntToStr(values[i]));
        range.sizes[i] = static_cast<std::size_t>(values[i]);
    }
    return range;
}

}  // namespace QZ_OpenCL
