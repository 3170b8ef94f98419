#pragma once
// PMMap: the process-wide table of the blob matchers clients keep by name. Each entry owns its
// matcher, of one of the four integer image types.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "core/image_classes.h"
#include "ops/matching/blob_matcher.h"

namespace QZ_Korvcore_V3 {

struct PMMapRec {
    using Matcher = std::variant<std::unique_ptr<BlobMatcher<ByteImage>>, std::unique_ptr<BlobMatcher<Int8Image>>,
                                 std::unique_ptr<BlobMatcher<Int16Image>>, std::unique_ptr<BlobMatcher<Int32Image>>>;
    std::int32_t PMType = 1;  // blob matcher, the only kind
    Matcher matcher;
    std::string imageType;  // "ByteImage", "Int8Image", "Int16Image" or "Int32Image"
};

// Names compare byte by byte. Touched by the request thread only.
std::map<std::string, PMMapRec>& PMMap();

// Deletes the matcher of that name, if there is one.
void DeletePM(const std::string& name);

// f(matcher) with the entry's matcher as its concrete BlobMatcher<Img>.
template <class F>
decltype(auto) WithMatcher(PMMapRec& rec, F&& f) {
    return std::visit([&](auto& matcher) -> decltype(auto) { return f(*matcher); }, rec.matcher);
}

}  // namespace QZ_Korvcore_V3
