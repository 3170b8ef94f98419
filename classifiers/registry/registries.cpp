/*
 * Keeps feature sets, image sets and networks in three maps keyed by name, and creates, finds and
 * deletes their entries. Creating turns an image type name into a concrete template instance,
 * stores it as a shared void pointer and keeps the type name beside it, from which the dispatch
 * helpers later recover the class. Deleting tests the record first and erases last, so a refused
 * delete leaves its entry in place.
 */
#include "classifiers/registry/registries.h"

#include <utility>

#include "classifiers/bpn/bpn_image_classifier.h"
#include "classifiers/nn_error.h"
#include "classifiers/registry/registry_dispatch.h"
#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_image_set.h"

namespace QZ_BPN {

// The two arguments must agree: the dispatch helpers cast the void pointer to the class that
// imageType names, with no further check.
ClassSetMapRec::ClassSetMapRec(std::shared_ptr<void> set, std::string imageType)
    : set(std::move(set)), imageType(std::move(imageType)) {}

// Fills just the pointer that belongs to the kind. The object must have pointed to exactly that
// class when it became void, since the cast back cannot adjust the address.
BPNMapRec::BPNMapRec(BPNType type, std::shared_ptr<void> object, const std::string& typeName) : bpnType(type) {
    switch (type) {
        case kPlainNetwork: net = std::static_pointer_cast<BPN>(std::move(object)); break;
        case kClassifier: classifier = std::static_pointer_cast<BPN_Classifier>(std::move(object)); break;
        case kImageClassifier:
            imageClassifier = std::move(object);
            imageType = typeName;
            break;
        default: throw Error("BPNMapRec", "invalid BPNType");
    }
}

// The map is built on the first call, so it exists whenever it is first asked for.
ClassSetMap& CFSMap() {
    static ClassSetMap map;
    return map;
}

ClassSetMap& CISMap() {
    static ClassSetMap map;
    return map;
}

BPNRegistry& BPNMap() {
    static BPNRegistry map;
    return map;
}

// The pointer leads into the map's own node: it survives inserts and erases of other names but
// dangles once its own entry is erased.
ClassSetMapRec* FindClassSet(ClassSetMap& map, const std::string& name) {
    const auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

BPNMapRec* FindBPN(const std::string& name) {
    const auto it = BPNMap().find(name);
    return it == BPNMap().end() ? nullptr : &it->second;
}

void CreateCFS(const std::string& name, const std::string& imageType, const std::string& info) {
    std::shared_ptr<void> set;
    // The shared void pointer still destroys the set as the right class, because make_shared fixes
    // the deleter here.
    ForImageTypeName(CFSImageOrder{}, imageType, [&]<class Img>(std::type_identity<Img>) {
        set = std::make_shared<ClassFeatureSet<Img>>(info);
    });
    // A null set means that no name matched; throwing here keeps the map untouched.
    if (!set) throw Error("CreateCFS", "unkown imageType: " + imageType);
    CFSMap()[name] = ClassSetMapRec(std::move(set), imageType);
}

void CreateCIS(const std::string& name, const std::string& imageType, const std::string& info, std::int32_t height,
               std::int32_t width) {
    std::shared_ptr<void> set;
    ForImageTypeName(CISImageOrder{}, imageType, [&]<class Img>(std::type_identity<Img>) {
        set = std::make_shared<ClassImageSet<Img>>(info, height, width);
    });
    if (!set) throw Error("CreateCIS", "unkown imageType: " + imageType);
    CISMap()[name] = ClassSetMapRec(std::move(set), imageType);
}

namespace {
// The record's type name must be one of the twelve of its order before the entry goes.
template <class Order>
void DeleteClassSet(ClassSetMap& map, const std::string& name, const char* operation) {
    const auto it = map.find(name);
    if (it == map.end()) return;
    // The empty callback makes this a plain test of the name. It runs before the erase, so a
    // failure changes nothing.
    if (!ForImageTypeName(Order{}, it->second.imageType, [](auto) {})) throw Error(operation, "unkown imageType");
    map.erase(it);
}
}  // namespace

void DeleteCFS(const std::string& name) { DeleteClassSet<CFSImageOrder>(CFSMap(), name, "DeleteCFS"); }

void DeleteCIS(const std::string& name) { DeleteClassSet<CISImageOrder>(CISMap(), name, "DeleteCIS"); }

void DeleteBPN(const std::string& name) {
    const auto it = BPNMap().find(name);
    if (it == BPNMap().end()) return;
    const BPNMapRec& rec = it->second;
    // Only kind 3 is tested, since the other kinds leave imageType empty.
    if (rec.bpnType == kImageClassifier && !ForImageTypeName(CISImageOrder{}, rec.imageType, [](auto) {}))
        throw Error("DeleteBPN", "unkown imageType" + rec.imageType);
    if (rec.bpnType < 0 || rec.bpnType > kImageClassifier) throw Error("DeleteBPN", "invalid BPNType");
    BPNMap().erase(it);
}

void CreateImageClassifier(const std::string& name, const std::string& imageType, std::int32_t nrPixels,
                           std::int32_t nrHiddens1, std::int32_t nrHiddens2, std::int32_t nrClasses, BiasNodes bias,
                           double minInput, double maxInput) {
    DeleteBPN(name);
    std::shared_ptr<void> classifier;
    ForImageTypeName(CISImageOrder{}, imageType, [&]<class Img>(std::type_identity<Img>) {
        classifier = std::make_shared<BPN_ImageClassifier<Img>>(nrPixels, nrHiddens1, nrHiddens2, nrClasses, bias,
                                                                minInput, maxInput);
    });
    if (!classifier) throw Error("CreateImageClassifier", "unkown imageType: " + imageType);
    // imageType is the very name that selected Img above, which is what DispatchImageClassifier
    // relies on to cast the pointer back.
    BPNMap()[name] = BPNMapRec(kImageClassifier, std::move(classifier), imageType);
}

// The reference carries no ownership: it is good only while the record or another holder keeps the
// network alive.
BPN& NetworkOf(const BPNMapRec& rec, const std::string& operation) {
    switch (rec.bpnType) {
        case kPlainNetwork: return *rec.net;
        case kClassifier: return *rec.classifier;
        case kImageClassifier: {
            BPN* network = nullptr;
            // Dispatch first restores the full class, and the assignment then converts it to its
            // BPN base. network is set afterwards, because a name without a match throws.
            DispatchImageClassifier(rec, operation, [&](auto& classifier) { network = &classifier; });
            return *network;
        }
        default: throw Error(operation, "invalid BPNType");
    }
}

}  // namespace QZ_BPN
