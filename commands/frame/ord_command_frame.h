#pragma once
// The frame of the ordinal command table, which the integer, filter and edge tables extend: a
// command is named once by its operation, whose name opens its "does not support image type"
// and "input error" texts; its handler reads the first image name, checks it, and runs one
// typed body for the first class of the table's dispatch order that the image belongs to. The
// typed body reads the further arguments, tests the stream once (CheckInput), and ends in one
// of the shared result steps of workspace/image_command_frame.h: StoreProduced,
// ChangeInPlace or Measure.

#include <istream>
#include <ostream>
#include <string>

#include "core/image_classes.h"
#include "core/image_dispatch.h"
#include "core/pixel_text.h"
#include "interpreter/command_args.h"
#include "workspace/image_command_frame.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

// The dispatch orders of these tables.
using OrdCmdImages = ImageList<ByteImage, Int16Image, Int32Image, FloatImage, DoubleImage, Int8Image>;
using IntCmdImages = ImageList<ByteImage, Int16Image, Int32Image, Int8Image>;
// Every class, for the filter table's convolution.
using EveryClassCmdImages =
    ImageList<ByteImage, Int16Image, Int32Image, FloatImage, DoubleImage, ComplexFloatImage, ComplexDoubleImage,
              RGB888Image, RGB161616Image, HSV888Image, HSV161616Image, YUV888Image, YUV161616Image, Int8Image>;

// One command of these tables. The ordinal and integer tables raise the unsupported-type text;
// the filter and edge tables answer with it and succeed.
struct ImageCmd {
    const char* operation;
    UnsupportedAnswer answer = UnsupportedAnswer::Raise;
};

// Reads and checks the first image name, then body(image as its class, name) for the first
// class of List that the image belongs to.
template <class List, class Body>
void ForNamedImageOf(List list, std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const ImageCmd& cmd,
                     Body&& body) {
    ForNamedImageIn(list, args, ws, body, [&](const std::string& name) {
        const std::string text = UnsupportedTypeText(ws, cmd.operation, name);
        if (cmd.answer == UnsupportedAnswer::Raise) throw Error(text);
        reply << text;
    });
}

// The ordinal table's form: the six ordinal classes, an unsupported type raised.
template <class Body>
void ForNamedOrdImage(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation,
                      Body&& body) {
    ForNamedImageOf(OrdCmdImages{}, args, reply, ws, ImageCmd{operation}, body);
}

// One pixel value of the image's type (for the 8-bit types the low byte of the integer read);
// zero when nothing could be read, the stream then failed.
template <class Img>
typename Img::PixelType ReadPixelOf(std::istream& args) {
    typename Img::PixelType value{};
    ReadPixelValue(args, value);
    return value;
}

// A yes-no answer.
inline void WriteTruth(std::ostream& reply, bool value) { reply << (value ? "true" : "false"); }

}  // namespace QZ_Korvcore_V3
