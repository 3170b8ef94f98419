#include "core/display_lut.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <type_traits>

#include "core/image_dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

struct DefaultTable {
    std::mutex mutex;
    std::map<std::string, DisplayLUT, std::less<>> lutOfType{
        {"ByteImage", DisplayLUT::Stretch},           {"Int8Image", DisplayLUT::Stretch},
        {"Int16Image", DisplayLUT::Stretch},          {"Int32Image", DisplayLUT::Stretch},
        {"FloatImage", DisplayLUT::FloatLog},         {"DoubleImage", DisplayLUT::FloatLog},
        {"ComplexFloatImage", DisplayLUT::FloatLog},  {"ComplexDoubleImage", DisplayLUT::FloatLog},
        {"RGB888Image", DisplayLUT::Default},         {"RGB161616Image", DisplayLUT::Default},
        {"HSV888Image", DisplayLUT::Default},         {"HSV161616Image", DisplayLUT::Default},
        {"YUV888Image", DisplayLUT::Default},         {"YUV161616Image", DisplayLUT::Default}};
};

DefaultTable& Table() {
    static DefaultTable table;
    return table;
}

// Whether the smallest value is 0 and the largest 1, i.e. every value is 0 or 1 and both occur.
// The scan stops at the first block holding another value, so an ordinary image costs a few
// pixels rather than a pass over all of them.
template <class T>
bool ZeroAndOneOnly(const T* pixels, std::int64_t n) {
    using U = std::make_unsigned_t<T>;
    constexpr std::int64_t kBlock = 4096;
    bool sawZero = false;
    bool sawOne = false;
    for (std::int64_t start = 0; start < n; start += kBlock) {
        const std::int64_t end = std::min(n, start + kBlock);
        U other = 0;         // nonzero once a value other than 0 and 1 occurs
        std::int64_t ones = 0;  // the sum of the block's values, when they are all 0 or 1
        for (std::int64_t i = start; i < end; ++i) {
            const U u = static_cast<U>(pixels[i]);
            other |= static_cast<U>(u & ~U{1});
            ones += static_cast<std::int64_t>(u & U{1});
        }
        if (other != 0) return false;
        sawOne = sawOne || ones > 0;
        sawZero = sawZero || ones < end - start;
    }
    return sawZero && sawOne;
}

DisplayLUT TableEntry(const Image& image) {
    DefaultTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.lutOfType.find(ImageTypeName(image.GetType()))->second;
}

}  // namespace

DisplayLUT DefaultLUTForImage(const Image& image) {
    static constexpr const char* kName = "DefaultLUTForImage";
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return DisplayLUT::Default;
    }
    return DispatchImage(AllImages{}, image, kName, [&](const auto& img) {
        using Img = std::remove_cvref_t<decltype(img)>;
        if constexpr (ImageListHas<IntImages, Img>::value) {
            if (ZeroAndOneOnly(img.GetFirstPixelPtr(), img.NrPixels())) return DisplayLUT::Binary;
            return TableEntry(img);
        } else if constexpr (ImageListHas<decltype(RealImages{} + ComplexImages{}), Img>::value) {
            return TableEntry(img);
        } else {
            return DisplayLUT::Default;
        }
    });
}

void SetDefaultLUTForImage(std::string typeName, DisplayLUT lut) {
    DefaultTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto entry = table.lutOfType.find(typeName);
    if (entry == table.lutOfType.end())
        return RaiseOrDefer("SetDefaultLUTForImage", "unknown image type: " + typeName);
    entry->second = lut;
}

}  // namespace QZ_Korvcore_V3
