// Filters over a neighbourhood that the request writes as a mask, each into a new image.

#include <algorithm>
#include <ios>
#include <limits>
#include <type_traits>

#include "commands/filters/filter_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/fix_edge.h"
#include "core/mask.h"
#include "ops/filters/extreme_filters.h"
#include "ops/filters/local_extremum_filters.h"
#include "ops/filters/mean_filter.h"
#include "ops/filters/nth_range_filters.h"
#include "ops/filters/rank_filters.h"
#include "ops/filters/sigma_variance_filters.h"

namespace QZ_Korvcore_V3 {

namespace {
// The argument some filters read between the result name and the edge word.
enum class Extra { None, Background, Nth, Deviation };

// A deviation is a whole number for the integer types; one outside the type's range fails the
// stream, for the 8-bit types as their stream extraction does for the wider ones.
template <class T>
T ReadDeviation(std::istream& args) {
    if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
        int wide = 0;
        if (args >> wide && (wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max()))
            args.setstate(std::ios::failbit);
        return static_cast<T>(wide);
    } else {
        T value{};
        args >> value;
        return value;
    }
}

template <Extra kExtra, class T>
auto ReadExtra(std::istream& args) {
    if constexpr (kExtra == Extra::Background) {
        T value{};
        ReadPixelValue(args, value);
        return value;
    } else if constexpr (kExtra == Extra::Nth) {
        int nth = 0;
        args >> nth;
        return nth;
    } else if constexpr (kExtra == Extra::Deviation) {
        return ReadDeviation<T>(args);
    } else {
        return 0;
    }
}

// Reads the result name, the extra argument when there is one, the edge word and the mask;
// refuses a mask with cells none of which is set (a mask without cells is the operation's to
// refuse); then filters into a new image.
template <Extra kExtra, class Filter>
void MaskedFilter(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Filter filter) {
    ForNamedImageOf(OrdCmdImages{}, args, reply, ws, ImageCmd{operation, UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        const auto extra = ReadExtra<kExtra, typename Img::PixelType>(args);
        FixEdge edge{};
        args >> edge;
        Mask<int> mask;
        args >> mask;
        CheckInput(args, operation);
        if (mask.size > 0 && std::none_of(mask.values.begin(), mask.values.end(), [](int v) { return v != 0; }))
            throw Error(operation, "mask has no cell set");
        StoreProduced<Img>(ws, name, destName, [&](Img& result) { filter(image, result, extra, edge, mask); });
    });
}

#define KORV_MASKED(Handler, Operation, kExtra, Call)                                                   \
    void Handler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {                          \
        MaskedFilter<Extra::kExtra>(                                                                    \
            args, reply, *ws, Operation,                                                                \
            [](const auto& src, auto& dest, auto extra, FixEdge edge, const Mask<int>& mask) { Call; });  \
    }

KORV_MASKED(LocalMaxFilterCmd, "LocalMaxFilter", Background, LocalMaxFilter(src, dest, extra, edge, mask))
KORV_MASKED(LocalMinFilterCmd, "LocalMinFilter", Background, LocalMinFilter(src, dest, extra, edge, mask))
KORV_MASKED(MeanFilterCmd, "MeanFilter", None, ((void)extra, MeanFilter(src, dest, edge, mask)))
KORV_MASKED(MaximumFilterCmd, "MaximumFilter", None, ((void)extra, MaximumFilter(src, dest, edge, mask)))
KORV_MASKED(MedianFilterCmd, "MedianFilter", None, ((void)extra, MedianFilter(src, dest, edge, mask)))
KORV_MASKED(MinimumFilterCmd, "MinimumFilter", None, ((void)extra, MinimumFilter(src, dest, edge, mask)))
KORV_MASKED(ModeFilterCmd, "ModeFilter", None, ((void)extra, ModeFilter(src, dest, edge, mask)))
KORV_MASKED(NthFilterCmd, "NthFilter", Nth, NthFilter(src, dest, extra, edge, mask))
KORV_MASKED(RangeFilterCmd, "RangeFilter", None, ((void)extra, RangeFilter(src, dest, edge, mask)))
KORV_MASKED(SigmaFilterCmd, "SigmaFilter", Deviation, SigmaFilter(src, dest, extra, edge, mask))
KORV_MASKED(VarianceFilterCmd, "VarianceFilter", None, ((void)extra, VarianceFilter(src, dest, edge, mask)))
#undef KORV_MASKED

}  // namespace

CmdIntRows NeighbourhoodCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"localmaxfilter", LocalMaxFilterCmd, "<dest> <source> <background> <fix> <mask>"},
        {"localminfilter", LocalMinFilterCmd, "<dest> <source> <background> <fix> <mask>"},
        {"meanfilter", MeanFilterCmd, "<dest> <source> <fix> <mask>"},
        {"maximumfilter", MaximumFilterCmd, "<dest> <source> <fix> <mask>"},
        {"medianfilter", MedianFilterCmd, "<dest> <source> <fix> <mask>"},
        {"minimumfilter", MinimumFilterCmd, "<dest> <source> <fix> <mask>"},
        {"modefilter", ModeFilterCmd, "<dest> <source> <fix> <mask>"},
        {"nthfilter", NthFilterCmd, "<dest> <source> <nth> <fix> <mask>"},
        {"rangefilter", RangeFilterCmd, "<dest> <source> <fix> <mask>"},
        {"sigmafilter", SigmaFilterCmd, "<dest> <source> <deviation> <fix> <mask>"},
        {"variancefilter", VarianceFilterCmd, "<dest> <source> <fix> <mask>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
