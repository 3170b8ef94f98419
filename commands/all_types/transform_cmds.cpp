// Zoom, rotation, warp, optical correction and the regions of interest over every pixel type.
// The ordinal classes reach the bilinear forms and take the interpolation word to them; the
// colour and complex classes always take the nearest pixel (zoom, rotation, warp and roir still
// require a valid interpolation word, opticalcorrection leaves it unread).

#include <cstdint>
#include <memory>
#include <string>

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/coordinates.h"
#include "core/pixel_text.h"
#include "core/transform_options.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/optical_correction.h"
#include "ops/geometry/roi_insert.h"
#include "ops/geometry/roi_rotated.h"
#include "ops/geometry/rotation.h"
#include "ops/geometry/rotation_full.h"
#include "ops/geometry/warp.h"
#include "ops/geometry/zoom.h"

namespace QZ_Korvcore_V3 {

namespace {
// Runs geometric transforms on a named image and keeps the outcome under a second name, except for
// insertion, which writes into the first image. The usual path is destination name, parameters,
// one CheckInput, then StoreProduced with a lambda that calls the operation. kOrdinal selects at
// compile time between the form with interpolation and the one without, so a class needs only the
// overload it uses. Warp stores its own result because success is known only afterwards, and
// RotateFull also replies with an offset.
template <class Img>
constexpr bool kOrdinal = ImageListHas<OrdImages, Img>::value;

// The zoom commands differ only in how they read the size: zoom as a height and width in pixels,
// zoomxy as a factor per axis.
template <bool bySize>
void ZoomBody(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // Both instantiations carry the name "Zoom", so an input error in zoomxy is reported under
    // that name too.
    static constexpr AllTypeDispatch kCmd{"Zoom", UnsupportedAnswer::Raise, FirstWord::Checked};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        // zoom reads whole pixels and zoomxy real factors into the same two variables. The meaning
        // of the order differs: "200 300" for zoom is height 200 and width 300, while "1.5 2" for
        // zoomxy gives the x factor first, as its usage text says.
        std::conditional_t<bySize, std::int32_t, double> first{}, second{};
        PixelInterpolation interpolation{};
        args >> first >> second >> interpolation;
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
            // Must stay a compile-time choice: in the zoomxy instantiation first and second are
            // doubles, and the HeightWidth branch is then not instantiated at all.
            if constexpr (bySize) {
                const HeightWidth size(first, second);
                if constexpr (kOrdinal<Img>) Zoom(source, result, size, interpolation);
                else Zoom(source, result, size);
            } else {
                if constexpr (kOrdinal<Img>) Zoom(source, result, first, second, interpolation);
                else Zoom(source, result, first, second);
            }
        });
    });
}

void RotateCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"Rotate", UnsupportedAnswer::Raise, FirstWord::Checked};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        XYCoord centre;
        double phi = 0;
        typename Img::PixelType border{};
        PixelInterpolation interpolation{};
        // The centre is two separate numbers here, not one coordinate word as in roir.
        args >> centre.x >> centre.y >> phi;
        // The border stands between the angle and the interpolation word and has the image's pixel
        // type, so it cannot join the chains of plain extractions around it.
        ReadPixelValue(args, border);
        args >> interpolation;
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
            // For the other classes the interpolation word has been read and tested by now but is
            // not passed on.
            if constexpr (kOrdinal<Img>) Rotate(source, result, centre, phi, border, interpolation);
            else Rotate(source, result, centre, phi, border);
        });
    });
}

// Answers where the source's top-left pixel lies in the result.
void RotateFullCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"RotateFull", UnsupportedAnswer::Raise, FirstWord::Checked};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        double phi = 0;
        typename Img::PixelType border{};
        PixelInterpolation interpolation{};
        args >> phi;
        ReadPixelValue(args, border);
        args >> interpolation;
        CheckInput(args, kCmd.operation);
        // Declared outside the lambda and captured by reference, since RotateFull returns the
        // offset while the result image is being produced.
        XYCoord offset;
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
            if constexpr (kOrdinal<Img>) offset = RotateFull(source, result, phi, border, interpolation);
            else offset = RotateFull(source, result, phi, border);
        });
        // Comes after StoreProduced, so an exception from the operation leaves no offset in the
        // reply.
        reply << offset;
    });
}

// The result is stored only when the warp succeeds; the answer says whether it did. The border
// value, missing from the usage text, stands between the width and the interpolation word.
void WarpCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"Warp", UnsupportedAnswer::Raise, FirstWord::Checked};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        TransformDirection dir{};
        Coord2D leftTop, rightTop, leftBottom, rightBottom;
        int height = 0, width = 0;
        typename Img::PixelType border{};
        PixelInterpolation interpolation{};
        // The corners come row by row, not around the outline. For an upright area 10 wide and 5
        // high at the origin they are (0,0), (9,0), (0,4), (9,4). Swapping the last two would
        // cross the sides.
        args >> dir >> leftTop >> rightTop >> leftBottom >> rightBottom >> height >> width;
        ReadPixelValue(args, border);
        args >> interpolation;
        CheckInput(args, kCmd.operation);
        // Owned here until InsertImage takes it over. If the warp returns false or throws, the
        // image is freed on the way out and the destination name is left alone.
        auto result = std::make_unique<Img>();
        bool warped = false;
        {
            // The inner block limits the timer to the warp; the storing below lies outside it.
            const TimerBracket timed(*ws);
            if constexpr (kOrdinal<Img>)
                warped = Warp(source, *result, dir, leftTop, rightTop, leftBottom, rightBottom, height, width, border,
                              interpolation);
            else
                warped = Warp(source, *result, dir, leftTop, rightTop, leftBottom, rightBottom, height, width, border);
        }
        // The bilinear warp to a size below 1 gives an image without pixels, which would break
        // every listing of the workspace: refused, nothing stored.
        if (warped && !result->IsInitialised()) throw Error(kCmd.operation, "height and width should be >= 1");
        if (warped) {
            // Taken after the warp, so the destination may be the source itself.
            const DisplayLUT lut = ws->GetLUT(name);
            // A copy, not a reference into the workspace, so the text stays valid while
            // InsertImage puts the new image in, even when the destination is the source.
            const std::string history = ws->GetHistory(name);
            // Must come before AddToHistory, which addresses the image by its new name. If the
            // destination equals the source, the source reference may no longer be valid from here
            // on; the lines below do not use it.
            ws->InsertImage(dest, std::move(result), lut, history, true);
            ws->AddToHistory(dest);
        }
        // A warp that does not succeed is an ordinary answer, "false", not an error.
        reply << (warped ? "true" : "false");
    });
}

void OpticalCorrectionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // CheckInput uses the first name; the last entry gives the dispatch a second, different one.
    static constexpr AllTypeDispatch kCmd{"OpticalCorrection", UnsupportedAnswer::Raise, FirstWord::Checked,
                                          "OpticalCorrectionNumTpl"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        double k1 = 0, k2 = 0, k3 = 0;
        typename Img::PixelType border{};
        // All three coefficients must be present, so an unused one has to be written as 0.
        // Otherwise the border's number would be taken for it.
        args >> k1 >> k2 >> k3;
        ReadPixelValue(args, border);
        // The word is read only in this branch, so a line that ends after the border is complete
        // for a colour image but not for an ordinal one. That is why the input test stands in each
        // branch.
        if constexpr (kOrdinal<Img>) {
            PixelInterpolation interpolation{};
            args >> interpolation;
            CheckInput(args, kCmd.operation);
            StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
                OpticalCorrection(source, result, k1, k2, k3, border, interpolation);
            });
        } else {
            CheckInput(args, kCmd.operation);
            StoreProduced<Img>(*ws, name, dest,
                               [&](Img& result) { OpticalCorrection(source, result, k1, k2, k3, border); });
        }
    });
}

void RoiCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"ROI"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        XYCoord topLeft;
        HeightWidth size(0, 0);
        // The position is x before y and the size height before width: "10 20 30 40" cuts a region
        // 30 high and 40 wide whose left column is 10 and top row 20. The ranges are not tested
        // here.
        args >> topLeft.x >> topLeft.y >> size.height >> size.width;
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) { ROI(source, result, topLeft, size); });
    });
}

// The points are read by the coordinate reader, which refuses a word without a comma at once.
void RoirCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"ROIR", UnsupportedAnswer::Raise, FirstWord::Checked};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        XYCoord middle, end1, end2;
        Orientation orientation{};
        PixelInterpolation interpolation{};
        // An int for every image class and the last item on the line, unlike the border of rotate
        // and warp, which has the pixel type and stands before the interpolation word.
        int border = 0;
        args >> middle >> end1 >> end2 >> orientation >> interpolation >> border;
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
            // Both forms receive the border; only the interpolation is dropped for the classes
            // that are not ordinal.
            if constexpr (kOrdinal<Img>) ROIR(source, result, middle, end1, end2, orientation, interpolation, border);
            else ROIR(source, result, middle, end1, end2, orientation, border);
        });
    });
}

// The position is read row first, then column.
void InsertCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"Insert"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        // The second word names an existing image to read from, not a destination; the first image
        // is the one that changes.
        const std::string insertName = ReadNameWord(args);
        int top = 0, left = 0;
        args >> top >> left;
        CheckInput(args, kCmd.operation);
        // Has to precede GetImage, whose result is dereferenced below without a null test.
        ws->CheckIsImage(insertName);
        const Image* other = ws->GetImage(insertName);
        // Makes the static_cast below valid. That cast checks nothing at run time, so an image of
        // another class would be accessed as the wrong type. No conversion takes place: both
        // images must have exactly the same type.
        if (other->GetType() != kImageTypeOfClass<Img>)
            throw Error(kCmd.operation, "imageType of image incompatible with insert");
        const auto& insertImage = static_cast<const Img&>(*other);
        // Row and column change places because XYCoord takes x first: the input "5 8" is top 5 and
        // left 8, passed as XYCoord{8, 5}.
        ChangeInPlace(*ws, name, [&] { Insert(image, insertImage, XYCoord{left, top}); });
    });
}
}  // namespace

CmdIntRows TransformCmdRows() {
    // Static storage lets the rows outlive the call. The two zoom rows point to the two
    // instantiations of ZoomBody, so an edit there affects both commands. The usage strings are
    // plain text and must be kept in step with the reads by hand.
    static constexpr CmdIntRow kRows[] = {
        {"insert", InsertCmd, "<image> <insert> <topleft>"},
        {"opticalcorrection", OpticalCorrectionCmd, "<src> <dest> <k1> <k2> <k3> <border> <pi>"},
        {"roi", RoiCmd, "<source> <dest> <x><y><h><w>"},
        {"roir", RoirCmd, "<source> <dest> <l><t><b><or><pi><border>"},
        {"rotate", RotateCmd, "<source> <dest> <xc><yc><phi><border><pixelinterpolation>"},
        {"rotatefull", RotateFullCmd, "<source> <dest> <phi><border><pixelinterpolation>"},
        {"warp", WarpCmd,
         "<source> <dest> <dir> <leftTop> <rightTop> <leftBottom> <rightBottom> <height> <width> "
         "<pixelinterpolation>"},
        {"zoomxy", ZoomBody<false>, "<src> <dest> <factorx> <factory> <pixelinterpolation>"},
        {"zoom", ZoomBody<true>, "<src> <dest> <height> <width> <pixelinterpolation>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
