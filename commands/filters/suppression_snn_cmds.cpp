// The symmetric-nearest-neighbour filters, non-maximum suppression and zero crossings, each into
// a new image.

#include "commands/filters/filter_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/display_lut.h"
#include "core/fix_edge.h"
#include "ops/filters/snn_filters.h"
#include "ops/filters/suppression_crossings.h"

namespace QZ_Korvcore_V3 {

namespace {
// The edge word ends the line, so its reader answers every reading failure before it.
template <class Filter>
void SnnCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Filter filter) {
    ForNamedImageOf(OrdCmdImages{}, args, reply, ws, ImageCmd{operation, UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        // The radius has a type chosen by the pixel type, so it can be declared and read only once
        // the image's class is known.
        SnnRadius<typename Img::PixelType> radius{};
        args >> radius;
        FixEdge edge{};
        // A failed radius leaves the stream failed, which the edge reader then meets; an argument
        // added after the edge would need a check of its own.
        args >> edge;
        StoreProduced<Img>(ws, name, destName, [&](Img& result) { filter(image, result, radius, edge); });
    });
}

// Unsupported types answer under the short name; everything else carries the operation's.
constexpr const char* kSuppression = "NonMaximumSuppression";

void SnnMeanFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // The filter is passed as a generic lambda because SnnCmd calls it with a different image and
    // radius type for each pixel type.
    SnnCmd(args, reply, *ws, "SNN_MeanFilter",
           [](const auto& src, auto& dest, auto radius, FixEdge edge) { SNN_MeanFilter(src, dest, radius, edge); });
}

void SnnMedianFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    SnnCmd(args, reply, *ws, "SNN_MedianFilter",
           [](const auto& src, auto& dest, auto radius, FixEdge edge) { SNN_MedianFilter(src, dest, radius, edge); });
}

void NonMaximumSuppressionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(OrdCmdImages{}, args, reply, *ws, ImageCmd{"NonMaxSup", UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        const std::string directionName = ReadNameWord(args);
        const auto dirScale = ReadPixelOf<Img>(args);
        // All three words are read and tested before the direction image is looked up, so a
        // missing word is reported as an input error and not as a bad image name.
        CheckInput(args, kSuppression);
        ws->CheckIsImage(directionName);
        // The cast gives null for an image of another class, and the test for null comes first so
        // that GetType is not called on it. The cast would also accept a class derived from Img,
        // so the type comparison is still needed.
        const auto* direction = dynamic_cast<const Img*>(ws->GetImage(directionName));
        if (direction == nullptr || direction->GetType() != image.GetType())
            throw Error(kSuppression, "imageType of src incompatible with direction");
        StoreProduced<Img>(*ws, name, destName,
                           [&](Img& result) { NonMaximumSuppression(image, result, *direction, dirScale); });
    });
}

// An integer result is shown with the binary look-up table.
void ZeroCrossingsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(OrdCmdImages{}, args, reply, *ws, ImageCmd{"ZeroCrossings", UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        Connected connected{};
        args >> connected;
        StoreProduced<Img>(*ws, name, destName, [&](Img& result) { ZeroCrossings(image, result, connected); });
        // The result must exist under destName before its table is set, so this follows the store.
        // For floating-point pixels the branch is dropped at compile time and the table is left as
        // it is.
        if constexpr (std::is_integral_v<typename Img::PixelType>) ws->SetLUT(destName, DisplayLUT::Binary);
    });
}

}  // namespace

CmdIntRows SuppressionSnnCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"nonmaximumsuppression", NonMaximumSuppressionCmd, "<source> <dest> <direction> <dirscale>"},
        {"snn_meanfilter", SnnMeanFilterCmd, "<dest> <source> <radius>"},
        {"snn_medianfilter", SnnMedianFilterCmd, "<dest> <source> <radius>"},
        {"zerocrossings", ZeroCrossingsCmd, "<dest> <source> <connected>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
