#pragma once
// An image logger: a bounded log of images of one class and one size, each with a text. A
// linear logger keeps the first images and ignores the rest once full; a circular one keeps the
// latest, overwriting the oldest. Ordinary adds may be thinned out (with discard count N only
// every (N+1)-th is logged); a forced add is never skipped. The log can be read back oldest
// first and written as numbered image files "<base>_<i>.qz" with a list "<base>.txt".

#include <string>
#include <vector>

#include "base/enum_registry.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

enum class ImageLoggerType : int { LinearImageLogger, CircularImageLogger };
enum class ImageLoggerMode : int { DisgardNImageLogger, ForceImageLogger };

class ImageLoggerBase {
public:
    virtual ~ImageLoggerBase() = default;
    // Forgets the logged images; the slots, the discard count and the skip counter stay.
    virtual void Clear() = 0;
    virtual int NrImages() = 0;
    // Writes the log oldest first and the list file; the number of images written.
    virtual int SaveToFiles(const std::string& fileNameBase) = 0;
    // The type name of the slots' images (fails for a logger made without a size).
    virtual std::string GetImageType() = 0;
    virtual HeightWidth GetImageSize() = 0;
};

// T is an image class. Every slot is made, sized and cleared at construction, so a logged add
// copies into an existing slot.
template <class T>
class ImageLogger : public ImageLoggerBase {
public:
    // Fails under "ImageLogger::Imagelogger" with "maxNrImages must > 0", and with "not enough
    // memory for ..." for slots that would not fit in memory.
    ImageLogger(ImageLoggerType loggerType, int maxNrImages, const HeightWidth& size, int maxStrSize, int disgard);

    // The image and the text go into a slot unless the add is thinned out or a linear log is
    // full; the size and type are the caller's to check.
    void Add(const T& image, const std::string& text, ImageLoggerMode mode);
    // The image at position nth (1 = oldest) into `image`, and its text; fails under
    // "ImageLogger::GetNth" with "invalid nth, nr images logged = <n>".
    std::string GetNth(int nth, T& image);

    void Clear() override;
    int NrImages() override { return nrLogged; }
    int SaveToFiles(const std::string& fileNameBase) override;
    std::string GetImageType() override;
    HeightWidth GetImageSize() override { return size; }

private:
    int SlotOf(int position) const { return static_cast<int>((std::int64_t{oldest} + position - 1) % maxNrImages); }

    ImageLoggerType loggerType;
    std::vector<T> images;
    std::vector<std::string> texts;
    int nrLogged = 0;
    int maxNrImages = 0;
    int oldest = 0;
    int last = 0;
    int disgard = 0;
    int skipped = 0;
    HeightWidth size;
};

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(ImageLoggerType, "LinearImageLogger CircularImageLogger");
KORV_ENUM_NAMES(ImageLoggerMode, "DisgardNImageLogger ForceImageLogger");
