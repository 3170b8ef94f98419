#pragma once
// From a registry record to its object of the right class: the image type name stored with the
// record picks the class among the twelve, tried in the order of its registry. A name that is
// none of them fails with "[<operation>] unkown imageType<name>" (records the create functions
// make never do).

#include <string>
#include <type_traits>

#include "classifiers/bpn/bpn_image_classifier.h"
#include "classifiers/nn_error.h"
#include "classifiers/registry/registries.h"
#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_image_set.h"
#include "core/image_dispatch.h"

namespace QZ_BPN {

// The orders in which the class feature set and class image set commands try the names.
using CFSImageOrder = QZ_Korvcore_V3::ImageList<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int16Image, QZ_Korvcore_V3::Int32Image, QZ_Korvcore_V3::RGB888Image,
                                     QZ_Korvcore_V3::HSV888Image, QZ_Korvcore_V3::Int8Image, QZ_Korvcore_V3::FloatImage, QZ_Korvcore_V3::DoubleImage,
                                     QZ_Korvcore_V3::YUV888Image, QZ_Korvcore_V3::RGB161616Image, QZ_Korvcore_V3::HSV161616Image,
                                     QZ_Korvcore_V3::YUV161616Image>;
using CISImageOrder = QZ_Korvcore_V3::ImageList<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int16Image, QZ_Korvcore_V3::Int32Image, QZ_Korvcore_V3::RGB888Image,
                                     QZ_Korvcore_V3::HSV888Image, QZ_Korvcore_V3::Int8Image, QZ_Korvcore_V3::FloatImage, QZ_Korvcore_V3::DoubleImage,
                                     QZ_Korvcore_V3::RGB161616Image, QZ_Korvcore_V3::YUV888Image, QZ_Korvcore_V3::YUV161616Image,
                                     QZ_Korvcore_V3::HSV161616Image>;

// f(std::type_identity<Img>{}) for the class of `imageType` in the list, and true; false when
// none has that name.
template <class... Images, class F>
bool ForImageTypeName(QZ_Korvcore_V3::ImageList<Images...>, const std::string& imageType, F&& f) {
    return ((imageType == QZ_Korvcore_V3::ImageTypeName(QZ_Korvcore_V3::kImageTypeOfClass<Images>) ? (f(std::type_identity<Images>{}), true)
                                                                          : false) ||
            ...);
}

// f(set) with the record's set as ClassFeatureSet<T> (ClassImageSet<T>).
template <class F>
void DispatchCFS(const ClassSetMapRec& rec, const std::string& operation, F&& f) {
    const bool found = ForImageTypeName(CFSImageOrder{}, rec.imageType, [&]<class Img>(std::type_identity<Img>) {
        f(*static_cast<ClassFeatureSet<Img>*>(rec.set.get()));
    });
    if (!found) throw Error(operation, "unkown imageType" + rec.imageType);
}

template <class F>
void DispatchCIS(const ClassSetMapRec& rec, const std::string& operation, F&& f) {
    const bool found = ForImageTypeName(CISImageOrder{}, rec.imageType, [&]<class Img>(std::type_identity<Img>) {
        f(*static_cast<ClassImageSet<Img>*>(rec.set.get()));
    });
    if (!found) throw Error(operation, "unkown imageType" + rec.imageType);
}

// f(classifier) with a kind-3 record's network as BPN_ImageClassifier<T>.
template <class F>
void DispatchImageClassifier(const BPNMapRec& rec, const std::string& operation, F&& f) {
    const bool found = ForImageTypeName(CISImageOrder{}, rec.imageType, [&]<class Img>(std::type_identity<Img>) {
        f(*static_cast<BPN_ImageClassifier<Img>*>(rec.imageClassifier.get()));
    });
    if (!found) throw Error(operation, "unkown imageType" + rec.imageType);
}

// The network of a record of any kind (kind 3 through its image type).
BPN& NetworkOf(const BPNMapRec& rec, const std::string& operation);

}  // namespace QZ_BPN
