/*
 * Finds the concrete class of a multi-channel source at run time and passes it, with the
 * destination still untyped, to MCConvertToCol.
 */
#include "ops/spectral/mc_conversion.h"

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_dispatch.h"
#include "ops/multichannel/band_conversion.h"

namespace QZ_Korvcore_V3 {

void MCConvertFrom(const Image& src, Image& dest) {
    static constexpr const char* kName = "MCConvertFrom";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "source is not initialised");
    if (src.GetNrChans() < 2) return RaiseOrDefer(kName, "convert to MC images not yet supported");
    // The list fixes which source classes are accepted; a source of another class reaches the last
    // lambda, which reports it under this operation's name.
    DispatchImageOr(
        // Dispatch wants a mutable image; the conversion only reads it.
        ImageList<ByteImage, Int16Image, Int32Image, DoubleImage, FloatImage, Int8Image>{}, const_cast<Image&>(src),
        [&](const auto& typed) { MCConvertToCol(typed, dest); },
        [&](const Image&) { RaiseOrDefer(kName, "does not support src image type"); });
}

}  // namespace QZ_Korvcore_V3
