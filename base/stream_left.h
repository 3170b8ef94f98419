#pragma once
// What an input stream can still deliver, for readers that bound the counts a file gives by the
// rest of the file before they size anything.

#include <cstdint>
#include <istream>

namespace QZ_Util {

// Characters from the read position to the end; 0 at the end of the stream, -1 when the
// stream cannot tell (not seekable). The read position and the state are kept.
inline std::int64_t StreamCharsLeft(std::istream& is) {
    if (is.eof()) return 0;
    std::streambuf* sb = is.rdbuf();
    if (sb == nullptr || is.fail()) return -1;
    const std::streampos here = sb->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return -1;
    const std::streampos end = sb->pubseekoff(0, std::ios::end, std::ios::in);
    sb->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return -1;
    return static_cast<std::int64_t>(end - here);
}

// True when `count` entries of at least `minChars` characters each cannot fit in the rest.
inline bool CountBeyondStream(std::istream& is, std::int64_t count, std::int64_t minChars) {
    const std::int64_t left = StreamCharsLeft(is);
    return left >= 0 && count > 0 && count > left / minChars;
}

}  // namespace QZ_Util
