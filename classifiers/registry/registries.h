#pragma once
// The three process-wide registries of the neural-net commands: class feature sets, class image
// sets and networks held by name. Names are compared byte for byte (case-sensitive; the empty
// name is a name like any other); a name is always replaced whole. The registries share the
// objects with whoever still uses them (an optimiser, a running feature calculation): a deleted
// or replaced name no longer reaches its object, which lives on until its last user lets go.
// The registries, and what they still hold, end with the process. Request thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "classifiers/bpn/bpn.h"
#include "classifiers/bpn/bpn_classifier.h"

namespace QZ_BPN {

// A class set of the type the image type name selects: ClassFeatureSet<T> in CFSMap,
// ClassImageSet<T> in CISMap.
struct ClassSetMapRec {
    ClassSetMapRec() = default;
    ClassSetMapRec(std::shared_ptr<void> set, std::string imageType);

    std::shared_ptr<void> set;
    std::string imageType;
};

// The kind of network a record holds.
using BPNType = std::int32_t;
inline constexpr BPNType kPlainNetwork = 1;       // BPN
inline constexpr BPNType kClassifier = 2;         // BPN_Classifier
inline constexpr BPNType kImageClassifier = 3;    // BPN_ImageClassifier<T>, T by the image type name

struct BPNMapRec {
    BPNMapRec() = default;
    // The object of the kind; the image type name is kept for kind 3 only. Another kind fails
    // with "[BPNMapRec] invalid BPNType".
    BPNMapRec(BPNType type, std::shared_ptr<void> object, const std::string& imageType);

    BPNType bpnType = 0;
    std::shared_ptr<BPN> net;
    std::shared_ptr<BPN_Classifier> classifier;
    std::shared_ptr<void> imageClassifier;
    std::string imageType;
};

using ClassSetMap = std::map<std::string, ClassSetMapRec>;
using BPNRegistry = std::map<std::string, BPNMapRec>;

ClassSetMap& CFSMap();
ClassSetMap& CISMap();
BPNRegistry& BPNMap();

// The record under `name`, or null; never inserts.
ClassSetMapRec* FindClassSet(ClassSetMap& map, const std::string& name);
BPNMapRec* FindBPN(const std::string& name);

// A new empty set stored under `name` (the caller deletes the old one first); an image type name
// that is none of the twelve fails with "[CreateCFS] unkown imageType: <name>" ("CreateCIS"),
// and the set's own refusals pass through; nothing is stored then.
void CreateCFS(const std::string& name, const std::string& imageType, const std::string& info);
void CreateCIS(const std::string& name, const std::string& imageType, const std::string& info, std::int32_t height,
               std::int32_t width);
// The name's object goes and its entry is erased; an unknown name is no error.
void DeleteCFS(const std::string& name);
void DeleteCIS(const std::string& name);
void DeleteBPN(const std::string& name);

// Deletes the network under `name`, then registers a new image classifier of the image type
// there; an image type name that is none of the twelve fails with
// "[CreateImageClassifier] unkown imageType: <name>", the old network already gone.
void CreateImageClassifier(const std::string& name, const std::string& imageType, std::int32_t nrPixels,
                           std::int32_t nrHiddens1, std::int32_t nrHiddens2, std::int32_t nrClasses, BiasNodes bias,
                           double minInput, double maxInput);

}  // namespace QZ_BPN
