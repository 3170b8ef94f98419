/*
 * Builds a CPU mask from comma-separated numbers and ranges, one part at a time; a part that does
 * not parse is skipped and the others still count.
 */
#include "platform/cpu_list.h"

#include <sstream>

namespace QZ_OS_Specific {
namespace {

bool ReadCpuNumber(const std::string& text, unsigned long& number) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    if (text.size() > 9) return false;  // beyond any CPU count; also keeps stoul in range
    number = std::stoul(text);
    return true;
}

}  // namespace

std::uint64_t CpuListToMask(const std::string& list) {
    std::uint64_t mask = 0;
    std::istringstream parts(list);
    for (std::string part; std::getline(parts, part, ',');) {
        while (!part.empty() && (part.back() == '\n' || part.back() == ' ')) part.pop_back();
        const std::size_t dash = part.find('-');
        unsigned long first = 0, last = 0;
        if (!ReadCpuNumber(part.substr(0, dash), first)) continue;
        if (dash == std::string::npos) last = first;
        else if (!ReadCpuNumber(part.substr(dash + 1), last)) continue;
        // "0-3,8" sets bits 0 to 3, then bit 8: 0x10F. Stopping at 64 keeps the shift defined; a
        // reversed range such as "3-1" sets nothing.
        for (unsigned long cpu = first; cpu <= last && cpu < 64; ++cpu) mask |= std::uint64_t{1} << cpu;
    }
    return mask;
}

}  // namespace QZ_OS_Specific
