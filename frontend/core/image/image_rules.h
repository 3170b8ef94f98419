#pragma once
// The small rules of image windows: window coordinates, zoom steps, the polar line's end
// points, generated image names, captions and their mark prefixes, and which save path a
// file name takes.

#include <cstdint>
#include <string>

namespace Korvane {

struct ImagePoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const ImagePoint&) const = default;
};

// An image coordinate drawn at reduce factor `factor`: v / factor to the nearest integer, ties
// to even. A factor below 1 counts as 1.
std::int32_t ToWindow(std::int32_t v, std::int32_t factor);
// Nearest integer, ties to even.
std::int32_t RoundEven(double v);

// The factor after zooming out: doubled, then bounded by the height and then by the width.
std::int32_t ZoomOutFactor(std::int32_t factor, std::int32_t height, std::int32_t width);
// The factor after zooming in: halved, at least 1.
std::int32_t ZoomInFactor(std::int32_t factor);

// The end points of the line x cos(phi) + y sin(phi) = r cut to an image of the given size;
// (0, 0) stands for a missing crossing.
void PolarLineEnds(double r, double phi, std::int32_t height, std::int32_t width, ImagePoint& from, ImagePoint& to);

// The counter behind generated image names. The first number handed out is 1; after the
// largest int32 it starts again at 0.
class ImageNumbers {
public:
    std::int32_t Next();
    // "<base>%<n>" (or the base up to its first "%" and the number), quoted when it holds a
    // blank.
    std::string NewImageName(const std::string& base);

private:
    std::int32_t last_ = 0;
};

// True for the fourteen pixel type words.
bool IsImageTypeWord(const std::string& type);

enum class ImageMark { Second, Third, Script };
// "2nd ", "3rd ", "*S ".
const char* MarkPrefix(ImageMark mark);

// "<name> (<type> <lut>) R=<factor>", with "MC " before the type for multi-channel images.
std::string ImageCaption(const std::string& name, const std::string& type, const std::string& lut, std::int32_t factor,
                         bool multiChannel);
// The caption without the first occurrence of the prefix.
std::string WithoutPrefix(std::string caption, const std::string& prefix);

enum class SaveKind { DisplayBitmap, NumPy, TextImage, Png, ImageStream };
// By what the file name contains, case-sensitively: ".bmp", ".npy", ".qza", ".png" or ".PNG",
// anything else.
SaveKind SaveKindOf(const std::string& fileName);
// The name the save dialog proposes: trimmed, without a leading and a trailing double quote.
std::string ProposedFileName(const std::string& imageName);
// The file name without its folder.
std::string FileNameOnly(const std::string& path);

}  // namespace Korvane
