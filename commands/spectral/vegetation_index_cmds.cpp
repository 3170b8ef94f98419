// ndvi and ndre: normalised difference of two single-band images of one class into a new
// FloatImage or DoubleImage.

#include <istream>
#include <ostream>
#include <string>

#include "commands/frame/ord_command_frame.h"
#include "commands/spectral/produced_index.h"
#include "commands/spectral/spectral_rows.h"
#include "ops/spectral/vegetation_indices.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

enum class Index { NDVI, NDRE };

// Both commands share this body and differ in the name reported and the operation called. The
// index is a template parameter, so each instance has the plain handler signature its table row
// needs.
template <Index kIndex>
void IndexCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = kIndex == Index::NDVI ? "NDVI" : "NDRE";
    ForNamedOrdImage(args, reply, *ws, kName, [&]<class Img>(Img& nir, const std::string& nirName) {
        using T = typename Img::PixelType;
        const std::string redName = ReadNameWord(args);
        const std::string resultName = ReadNameWord(args);
        std::string resultType;
        // Read as a plain word: quotes around the class name would stay and match neither
        // comparison below.
        args >> resultType;
        // The substitute value is read in the source's pixel type and only then cast to R, so for
        // an integer class it is a whole number even though the result is real.
        const T div0 = ReadPixelOf<Img>(args);
        CheckInput(args, kName);
        // Both operands must be of one class, because the operation takes a single pixel type T
        // for the two.
        const Img& red = SecondImageOfClass<Img>(*ws, redName, kName, "imageType of nir incompatible with red");
        auto run = [&]<class R>(RealImage<R>& result) {
            // The choice is made at compile time, so only the chosen operation is instantiated.
            if constexpr (kIndex == Index::NDVI) NDVI<T, R>(nir, red, result, static_cast<R>(div0));
            else NDRE<T, R>(nir, red, result, static_cast<R>(div0));
        };
        if (resultType == "FloatImage") {
            StoreWithOwnLUT<FloatImage>(*ws, nirName, resultName, run);
        } else if (resultType == "DoubleImage") {
            StoreWithOwnLUT<DoubleImage>(*ws, nirName, resultName, run);
        } else {
            throw Error(kName, "imageType of ndvi must be FloatImage or DoubleImage");
        }
    });
}

}  // namespace

CmdIntRows VegetationIndexCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"ndvi", IndexCmd<Index::NDVI>, "<nir> <red> <ndvi> <ndviImageType> <div0>"},
        {"ndre", IndexCmd<Index::NDRE>, "<nir> <redege> <ndre> <ndreImageType> <div0>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
