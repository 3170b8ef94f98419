// Filling marked pixels and the Kuwahara filter, each into a new image.

#include "commands/filters/filter_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/fix_edge.h"
#include "ops/filters/interpolate_marked.h"
#include "ops/filters/kuwahara_filter.h"

namespace QZ_Korvcore_V3 {

namespace {

void InterpolateAtSpecificPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr ImageCmd kCmd{"InterpolateAtSpecificPixel", UnsupportedAnswer::Reply};
    ForNamedImageOf(OrdCmdImages{}, args, reply, *ws, kCmd, [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        // The value is read as a pixel of the source's own class, which is known only inside this
        // body, so it cannot be read before the image has been found.
        const auto value = ReadPixelOf<Img>(args);
        // A bad value has to stop the command here, before a result is stored under destName.
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, destName,
                           [&](Img& result) { InterpolateAtSpecificPixel(image, result, value); });
    });
}

// The edge word ends the line, so its reader answers every reading failure before it.
void KuwaharaFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr ImageCmd kCmd{"KuwaharaFilter", UnsupportedAnswer::Reply};
    ForNamedImageOf(OrdCmdImages{}, args, reply, *ws, kCmd, [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        // The radius type depends on the pixel type, so the same request word is parsed according
        // to the source image.
        KuwaharaRadius<typename Img::PixelType> radius{};
        args >> radius;
        FixEdge edge{};
        // Keep this the last read: no CheckInput follows, so a word read after the edge would go
        // untested.
        args >> edge;
        StoreProduced<Img>(*ws, name, destName, [&](Img& result) { KuwaharaFilter(image, result, radius, edge); });
    });
}

}  // namespace

CmdIntRows MarkedAndRadiusCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"interpolateatspecificpixel", InterpolateAtSpecificPixelCmd, "<dest> <source> <value>"},
        {"kuwaharafilter", KuwaharaFilterCmd, "<dest> <source> <radius>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
