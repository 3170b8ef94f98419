/*
 * Picks the display look-up table of an image from its pixel type and, for integer images, from
 * its values too. The defaults sit in one process-wide table keyed by type name, built on first
 * use; lookups and changes take the same mutex, so they may come from different threads.
 */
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

// The entry found is used without a test, so the table must name every integer, real and complex
// type that is dispatched here.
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
        // Reached when the error was recorded instead of thrown.
        return DisplayLUT::Default;
    }
    return DispatchImage(AllImages{}, image, kName, [&](const auto& img) {
        using Img = std::remove_cvref_t<decltype(img)>;
        if constexpr (ImageListHas<IntImages, Img>::value) {
            typename Img::PixelType min, max;
            MinMaxPixel(img, min, max);
            // For integers, minimum 0 and maximum 1 mean that both values occur and no other does.
            // An image of zeros only has maximum 0 and takes its type's entry.
            if (min == 0 && max == 1) return DisplayLUT::Binary;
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
    // Only existing entries can change: an unknown name is reported and adds nothing, which keeps
    // the set of names fixed.
    if (entry == table.lutOfType.end())
        return RaiseOrDefer("SetDefaultLUTForImage", "unknown image type: " + typeName);
    entry->second = lut;
}

}  // namespace QZ_Korvcore_V3
