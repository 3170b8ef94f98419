// The distance transforms of integer images and the separation of touching blobs that builds on
// them. The in-place transforms leave the image shown stretched; the vector transform stores a
// complex image of offsets.

#include <istream>
#include <ostream>
#include <string>

#include "commands/blobs/blob_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/display_lut.h"
#include "ops/blob_analysis/blob_separation.h"
#include "ops/blob_analysis/vector_distance.h"
#include "ops/blobs/distance_transform.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// An in-place transform of the named image: afterwards it is shown stretched.
template <class Op>
void TransformInPlace(KorvsysCmdInt& ws, const std::string& name, Op&& op) {
    {
        const TimerBracket timed(ws);
        op();
    }
    ws.SetLUT(name, DisplayLUT::Stretch);
    ws.AddToHistory(name);
}

void DistanceTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(IntImages{}, args, reply, *ws, ImageCmd{"DistanceT"}, [&]<class Img>(Img& image, const std::string& name) {
        Connected connected{};
        args >> connected;
        CheckInput(args, "DistanceT");
        TransformInPlace(*ws, name, [&] { DistanceT(image, connected); });
    });
}

void EuclideanDistanceTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(IntImages{}, args, reply, *ws, ImageCmd{"EuclDistanceT"},
                    [&]<class Img>(Img& image, const std::string& name) {
        EDTMask mask{};
        EDTScale scale{};
        double precision = 0.0, ydivx = 0.0;
        args >> mask >> scale >> precision >> ydivx;
        CheckInput(args, "EuclideanDistanceT");
        TransformInPlace(*ws, name, [&] { EuclideanDistanceT(image, mask, scale, precision, ydivx); });
    });
}

void ExactDistanceTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(IntImages{}, args, reply, *ws, ImageCmd{"ExactDistanceT"},
                    [&]<class Img>(Img& image, const std::string& name) {
        int precision = 0;
        args >> precision;
        CheckInput(args, "ExactDistanceT");
        TransformInPlace(*ws, name, [&] { ExactDistanceT(image, precision); });
    });
}

// The destination is a plain word: quotes stay part of its name.
void VectorDistanceTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(IntImages{}, args, reply, *ws, ImageCmd{"VectorDistanceT"},
                    [&]<class Img>(Img& image, const std::string& name) {
        std::string destName;
        args >> destName;
        CheckInput(args, "VectorDistanceT");
        StoreProduced<ComplexFloatImage>(*ws, name, destName,
                                         [&](ComplexFloatImage& result) { VectorDistanceT(image, result); });
        ws->SetLUT(destName, DisplayLUT::FloatLinear);
    });
}

// Reads every word before it looks the source up, and checks no image name beforehand.
void SeparateBlobsCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "SeparateBlobs";
    std::string srcName, destName;
    int size = 0;
    ReadNameWord(args, srcName);
    ReadNameWord(args, destName);
    args >> size;
    CheckInput(args, kName);
    Image& src = *ws->GetImage(srcName);
    DispatchImageOr(
        ImageList<Int16Image, Int32Image>{}, src,
        [&]<class Img>(Img& image) {
            StoreProduced<Img>(*ws, srcName, destName, [&](Img& result) { SeparateBlobs(image, result, size); });
        },
        [&](const Image&) { throw Error(kName, "Only support for Int16Image and Int32Image"); });
}

}  // namespace

// Registered after the removal rows, so separateblobs comes just before setconnected as in the
// blob command table.
CmdIntRows DistanceCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"distancet", DistanceTCmd, "<image> <EightConnected|FourConnected>"},
        {"euclideandistancet", EuclideanDistanceTCmd,
         "<image> <EDTMask3x3|EDTMask5x5|EDTMask7x7> <NoScaleEDT|ScaleEDT> <precision> <ydivx>"},
        {"exactdistancet", ExactDistanceTCmd, "<image> <precision>"},
        {"vectordistancet", VectorDistanceTCmd, "<src> <dest>"},
        {"separateblobs", SeparateBlobsCmd, "<src> <dest> <size>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
