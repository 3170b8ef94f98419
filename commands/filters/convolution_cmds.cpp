// Convolution with a mask written on the command line, for every image class.

#include <type_traits>

#include "commands/filters/filter_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/fix_edge.h"
#include "core/mask.h"
#include "ops/filters/convolution.h"

namespace QZ_Korvcore_V3 {

namespace {
// The divide factor and the mask values: int for the integer images, the pixel type otherwise.
template <class T>
using ConvolutionValue = std::conditional_t<std::is_integral_v<T>, int, T>;

template <class V>
V ReadConvolutionValue(std::istream& args) {
    V value{};
    if constexpr (std::is_same_v<V, int>) args >> value;
    else ReadPixelValue(args, value);
    return value;
}

void ConvolutionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr ImageCmd kCmd{"Convolution", UnsupportedAnswer::Reply};
    ForNamedImageOf(EveryClassCmdImages{}, args, reply, *ws, kCmd,
                    [&]<class Img>(const Img& image, const std::string& name) {
        using V = ConvolutionValue<typename Img::PixelType>;
        const std::string destName = ReadNameWord(args);
        const V divideFactor = ReadConvolutionValue<V>(args);
        FixEdge edge{};
        args >> edge;
        Mask<V> mask;
        args >> mask;
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, destName,
                           [&](Img& result) { Convolution(image, result, divideFactor, edge, mask); });
    });
}

}  // namespace

CmdIntRows ConvolutionCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"convolution", ConvolutionCmd,
         "<dest> <source> <divFactor> <Copy|Zero|Remove> <height><width><orgX><orgY><maskValues>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
