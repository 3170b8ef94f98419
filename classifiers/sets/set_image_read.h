#pragma once
// One image of a set file: the image stream read as its own image, which the set then keeps as it
// is (without a copy) when it is of the set's image class; an image of another type fails with
// "[NumImage::ReadFromStream] not compatible image type", as reading into an image would.

#include <istream>
#include <memory>

#include "classifiers/nn_error.h"
#include "core/image.h"
#include "core/image_io.h"

namespace QZ_BPN {

template <class NumImageT>
std::unique_ptr<NumImageT> ReadSetImage(std::istream& is) {
    using Pixels = QZ_Korvcore_V3::NumImage<typename NumImageT::PixelType>;
    std::unique_ptr<QZ_Korvcore_V3::Image> read(QZ_Korvcore_V3::Image::ReadFromStream(is, QZ_Korvcore_V3::IOType::BinIO));
    if (!read) return nullptr;  // deferred in a parallel region
    if (auto* typed = dynamic_cast<NumImageT*>(read.get())) {
        read.release();
        return std::unique_ptr<NumImageT>(typed);
    }
    if (const auto* same = dynamic_cast<const Pixels*>(read.get())) {  // another class of these pixels
        auto image = std::make_unique<NumImageT>();
        image->Pixels::operator=(*same);
        return image;
    }
    QZ_Korvcore_V3::RaiseOrDefer(Error("NumImage::ReadFromStream", "not compatible image type"));
    return nullptr;
}

}  // namespace QZ_BPN
