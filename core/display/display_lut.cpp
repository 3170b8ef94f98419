#include "core/display/display_lut.h"

#include <map>
#include <mutex>

#include "core/image_dispatch.h"
#include "ops/ordinal/min_max_pixel.h"

namespace QZ_Korvcore_V3 {

namespace {

struct DefaultTable {
    std::mutex mutex;
    std::map<std::string, DisplayLUT, std::less<>> lutOfType{
        {"ByteImage", Stretch},           {"Int8Image", Stretch},      {"Int16Image", Stretch},
        {"Int32Image", Stretch},          {"FloatImage", FloatLog},    {"DoubleImage", FloatLog},
        {"ComplexFloatImage", FloatLog},  {"ComplexDoubleImage", FloatLog},
        {"RGB888Image", Default},         {"RGB161616Image", Default}, {"HSV888Image", Default},
        {"HSV161616Image", Default},      {"YUV888Image", Default},    {"YUV161616Image", Default}};
};

DefaultTable& Table() {
    static DefaultTable table;
    return table;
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
        return Default;
    }
    return DispatchImage(AllImages{}, image, kName, [&](const auto& img) {
        using Img = std::remove_cvref_t<decltype(img)>;
        if constexpr (ImageListHas<IntImages, Img>::value) {
            typename Img::PixelType min, max;
            MinMaxPixel(img, min, max);
            if (min == 0 && max == 1) return Binary;
            return TableEntry(img);
        } else if constexpr (ImageListHas<decltype(RealImages{} + ComplexImages{}), Img>::value) {
            return TableEntry(img);
        } else {
            return Default;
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
