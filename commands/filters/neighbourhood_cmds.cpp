// Filters over a neighbourhood that the request writes as a mask, each into a new image.

#include <algorithm>

#include "commands/filters/filter_handlers.h"
#include "commands/ordinal/ord_command_frame.h"
#include "core/fix_edge.h"
#include "core/mask.h"
#include "ops/filters/extreme_filters.h"
#include "ops/filters/local_extremum_filters.h"
#include "ops/filters/mean_filter.h"
#include "ops/filters/rank_filters.h"

namespace QZ_Korvcore_V3 {

namespace {
// Reads the result name, the pixel-valued extra argument when there is one, the edge word and the
// mask; refuses a mask that selects nothing; then filters into a new image.
template <bool kBackground, class Filter>
void MaskedFilter(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Filter filter) {
    ForNamedImageOf(OrdCmdImages{}, args, reply, ws, ImageCmd{operation, UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        typename Img::PixelType background{};
        if constexpr (kBackground) background = ReadPixelOf<Img>(args);
        FixEdge edge{};
        args >> edge;
        Mask<int> mask;
        args >> mask;
        CheckInput(args, operation);
        if (std::none_of(mask.values.begin(), mask.values.end(), [](int v) { return v != 0; }))
            throw Error(operation, "mask has no cell set");
        StoreProduced<Img>(ws, name, destName, [&](Img& result) { filter(image, result, background, edge, mask); });
    });
}

#define KORV_MASKED(Handler, Operation, kBackground, Call)                                              \
    void Handler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {                          \
        MaskedFilter<kBackground>(args, reply, *ws, Operation,                                          \
                                  [](const auto& src, auto& dest, auto background, FixEdge edge,        \
                                     const Mask<int>& mask) { Call; });                                  \
    }
}  // namespace

KORV_MASKED(LocalMaxFilterCmd, "LocalMaxFilter", true, LocalMaxFilter(src, dest, background, edge, mask))
KORV_MASKED(LocalMinFilterCmd, "LocalMinFilter", true, LocalMinFilter(src, dest, background, edge, mask))
KORV_MASKED(MeanFilterCmd, "MeanFilter", false, ((void)background, MeanFilter(src, dest, edge, mask)))
KORV_MASKED(MaximumFilterCmd, "MaximumFilter", false, ((void)background, MaximumFilter(src, dest, edge, mask)))
KORV_MASKED(MedianFilterCmd, "MedianFilter", false, ((void)background, MedianFilter(src, dest, edge, mask)))
KORV_MASKED(MinimumFilterCmd, "MinimumFilter", false, ((void)background, MinimumFilter(src, dest, edge, mask)))
KORV_MASKED(ModeFilterCmd, "ModeFilter", false, ((void)background, ModeFilter(src, dest, edge, mask)))
#undef KORV_MASKED

}  // namespace QZ_Korvcore_V3
