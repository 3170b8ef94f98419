/*
 * Keeps a bounded log of images with texts in slots allocated once. An image and its text share
 * one slot index. Add chooses the slot, while the number logged and the index of the oldest slot
 * together define the order. GetNth and SaveToFiles go through SlotOf to turn a position in that
 * order into a slot, so they read oldest first even after a circular log has wrapped.
 */
#include "cameras/recording/image_logger.h"

#include <cstdint>
#include <fstream>

#include "base/error.h"
#include "base/number_text.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "core/image_type_factory.h"
#include "ops/borders_draw/fill_and_count.h"
#include "platform/physical_memory.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kConstructor = "ImageLogger::Imagelogger";

// The slots, their pixels and their text room, refused before anything is made when they would
// not fit in memory.
template <class T>
void CheckSlotsFit(int maxNrImages, const HeightWidth& size, int maxStrSize) {
    const bool sized = size.height > 0 && size.width > 0;
    // Tested per image before the total, so a size that is not allowed gets its own message.
    if (sized && !ImageSizeAllowed(size.height, size.width, sizeof(typename T::PixelType))) {
        throw Error(kConstructor, ImageTooLargeMessage(size.height, size.width));
    }
    double perSlot = static_cast<double>(sizeof(T) + sizeof(std::string));
    // Text room is counted only for a sized logger because the constructor reserves it only then.
    // Ten slots of 100 x 200 one-byte pixels with 50 characters need 20050 bytes each, plus the
    // two objects.
    if (sized) {
        perSlot += static_cast<double>(size.height) * size.width * static_cast<double>(sizeof(typename T::PixelType));
        perSlot += maxStrSize > 0 ? static_cast<double>(maxStrSize) : 0.0;
    }
    if (static_cast<double>(maxNrImages) * perSlot > static_cast<double>(QZ_OS_Specific::PhysicalMemoryBytes())) {
        throw Error(kConstructor, "not enough memory for " + std::to_string(maxNrImages) + " images of " +
                                      std::to_string(size.height) + " x " + std::to_string(size.width));
    }
}
}  // namespace

template <class T>
ImageLogger<T>::ImageLogger(ImageLoggerType loggerType, int maxNrImages, const HeightWidth& size, int maxStrSize,
                            int disgard)
    : loggerType(loggerType), maxNrImages(maxNrImages), disgard(disgard), size(size) {
    // Later code relies on at least one slot: Add and SlotOf take remainders by maxNrImages, and
    // GetImageType reads the first image.
    if (maxNrImages <= 0) throw Error(kConstructor, "maxNrImages must > 0");
    CheckSlotsFit<T>(maxNrImages, size, maxStrSize);
    images.resize(static_cast<std::size_t>(maxNrImages));
    texts.resize(static_cast<std::size_t>(maxNrImages));
    if (size.height > 0 && size.width > 0) {
        for (std::size_t i = 0; i < images.size(); ++i) {
            // This is a starting capacity, not a limit; a longer text is stored whole.
            if (maxStrSize > 0) texts[i].reserve(static_cast<std::size_t>(maxStrSize));
            images[i].Resize(size);
            SetAllPixels(images[i], typename T::PixelType{});
        }
    }
}

template <class T>
void ImageLogger<T>::Add(const T& image, const std::string& text, ImageLoggerMode mode) {
    // With a discard count of 2 the counter goes to 1 and 2, which return, and then to 3, which
    // logs and resets it. With 0 each ordinary add passes. A forced add skips the test but also
    // resets the counter when it is logged, so the thinning starts afresh after it.
    if (mode != ImageLoggerMode::ForceImageLogger) {
        // A full linear log keeps counting; the count stops at the largest int.
        if (skipped < INT32_MAX) ++skipped;
        if (skipped <= disgard) return;
    }
    int slot = 0;
    if (nrLogged < maxNrImages) {
        // While the log fills, slots are used in order from 0 and the oldest stays at 0.
        slot = nrLogged++;
    } else if (loggerType == ImageLoggerType::LinearImageLogger) {
        return;
    } else {
        // With three full slots and the oldest at 0, slot 0 is overwritten and the oldest becomes
        // 1, so the order is now 1, 2, 0.
        slot = oldest;
        oldest = (oldest + 1) % maxNrImages;
    }
    last = slot;
    texts[static_cast<std::size_t>(slot)] = text;
    images[static_cast<std::size_t>(slot)] = image;
    skipped = 0;
}

template <class T>
std::string ImageLogger<T>::GetNth(int nth, T& image) {
    if (nth < 1 || nth > nrLogged) {
        RaiseOrDefer("ImageLogger::GetNth", "invalid nth, nr images logged = " + QZ_Util::IntToStr(nrLogged));
        return {};
    }
    // With three slots and the oldest at 1, position 1 is slot 1 and position 3 is (1 + 3 - 1) % 3
    // = 0.
    const auto slot = static_cast<std::size_t>(SlotOf(nth));
    image = images[slot];
    return texts[slot];
}

template <class T>
void ImageLogger<T>::Clear() {
    nrLogged = 0;
    // Must return to 0 together with the count: refilling starts at slot 0, and a leftover oldest
    // of 1 would make position 1 read the wrong slot.
    oldest = 0;
    last = 0;
}

template <class T>
int ImageLogger<T>::SaveToFiles(const std::string& fileNameBase) {
    std::string list;
    for (int i = 0; i < nrLogged; ++i) {
        // File numbers start at 0 but positions at 1, so the oldest image goes to "<base>_0.qz".
        const auto slot = static_cast<std::size_t>(SlotOf(i + 1));
        const std::string fileName = fileNameBase + "_" + QZ_Util::IntToStr(i) + ".qz";
        list += fileName + " " + texts[slot] + "\n";
        images[slot].WriteToFile(fileName, IOType::BinIO);
    }
    const std::string listName = fileNameBase + ".txt";
    // The list is opened only after the images are written. If it cannot be opened the result is
    // 0, although the image files are already there.
    std::ofstream file(listName, std::ios::out | std::ios::trunc);
    if (!file) {
        RaiseOrDefer("ImageLogger::SaveToFiles", "unable to open file " + listName);
        return 0;
    }
    file << list;
    file.close();
    return nrLogged;
}

template <class T>
std::string ImageLogger<T>::GetImageType() {
    // The qualified name reaches the free function; unqualified, the name would find this member.
    // The first slot can answer for all because they share one class.
    return QZ_Korvcore_V3::GetImageType(images.front());
}

template class ImageLogger<ByteImage>;
template class ImageLogger<Int8Image>;
template class ImageLogger<Int16Image>;
template class ImageLogger<Int32Image>;
template class ImageLogger<FloatImage>;
template class ImageLogger<DoubleImage>;
template class ImageLogger<ComplexFloatImage>;
template class ImageLogger<ComplexDoubleImage>;
template class ImageLogger<RGB888Image>;
template class ImageLogger<RGB161616Image>;
template class ImageLogger<HSV888Image>;
template class ImageLogger<HSV161616Image>;
template class ImageLogger<YUV888Image>;
template class ImageLogger<YUV161616Image>;

}  // namespace QZ_Korvcore_V3
