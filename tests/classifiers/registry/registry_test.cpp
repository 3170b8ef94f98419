/*
 * Exercises three process-wide tables, CFSMap, CISMap and BPNMap, which map a name to a record
 * that shares ownership of an object. The Create calls fill a table, FindClassSet and FindBPN look
 * a name up, and the Dispatch calls use the type name in the record to hand the object to a lambda
 * as its real class. Since the tables outlive a test, the fixture empties them afterwards, which
 * is what lets tests check exact sizes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classifiers/bpn/bpn_image_classifier.h"
#include "classifiers/nn_error.h"
#include "classifiers/registry/registries.h"
#include "classifiers/registry/registry_dispatch.h"
#include "core/image_type_names.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using korv_test::ErrorOf;

namespace {
// Every test leaves the registries as it found them: empty.
struct Registries : ::testing::Test {
    // The tables are cleared directly because the Delete calls throw on the records that
    // BrokenRecordsStay leaves behind.
    void TearDown() override {
        CFSMap().clear();
        CISMap().clear();
        BPNMap().clear();
    }
};
}  // namespace

TEST_F(Registries, EveryTypeNameCreatesItsOwnSetClass) {
    for (std::string_view name : QZ_Korvcore_V3::kImageTypeNames) {
        const std::string type(name);
        const bool complex = type.find("Complex") != std::string::npos;
        if (complex) {
            EXPECT_EQ(ErrorOf<Error>([&] { CreateCFS(type, type, ""); }), "[CreateCFS] unkown imageType: " + type);
            EXPECT_EQ(ErrorOf<Error>([&] { CreateCIS(type, type, "", 1, 1); }), "[CreateCIS] unkown imageType: " + type);
            // A refused create must leave no record. The type name doubles as the key here, so
            // this lookup cannot hit the "s" of an earlier round.
            EXPECT_EQ(FindClassSet(CFSMap(), type), nullptr);
            EXPECT_EQ(FindClassSet(CISMap(), type), nullptr);
            continue;
        }
        // "s" and "n" are reused by each accepted type without a delete in between, so a create
        // has to replace the record of the round before.
        CreateCFS("s", type, "\"the info\"");
        CreateCIS("s", type, "x", 2, 3);
        std::string seen;
        // The generic lambda is compiled for every set class the dispatch can choose, so it may
        // use only members they all have.
        DispatchCFS(*FindClassSet(CFSMap(), "s"), "Op", [&](auto& set) { seen = set.GetImageType() + set.GetInfo(); });
        EXPECT_EQ(seen, type + "the info");
        DispatchCIS(*FindClassSet(CISMap(), "s"), "Op", [&](auto& set) { seen = set.GetImageType(); });
        EXPECT_EQ(seen, type);
        CreateImageClassifier("n", type, 2, 1, 0, 1, Bias, 0, 1);
        DispatchImageClassifier(*FindBPN("n"), "Op", [&](auto& net) { seen = net.GetImageType(); });
        EXPECT_EQ(seen, type);
        const bool colour = type.starts_with("RGB") || type.starts_with("HSV") || type.starts_with("YUV");
        // Inputs are features times channels: 2 features give 2 * 3 = 6 for a colour type and 2
        // otherwise. The bias is not counted.
        EXPECT_EQ(NetworkOf(*FindBPN("n"), "Op").NrInputs(), colour ? 6 : 2);
    }
    EXPECT_EQ(ErrorOf<Error>([&] { CreateCFS("t", "byteimage", ""); }), "[CreateCFS] unkown imageType: byteimage");
    EXPECT_EQ(FindClassSet(CFSMap(), "t"), nullptr);
}

TEST_F(Registries, RecordsAndTheirKinds) {
    EXPECT_EQ(ErrorOf<Error>([] { BPNMapRec(4, nullptr, ""); }), "[BPNMapRec] invalid BPNType");
    EXPECT_EQ(ErrorOf<Error>([] { BPNMapRec(0, nullptr, ""); }), "[BPNMapRec] invalid BPNType");
    const BPNMapRec plain(kPlainNetwork, std::make_shared<BPN>(), "ByteImage");
    EXPECT_TRUE(plain.net && !plain.classifier && !plain.imageClassifier);
    EXPECT_EQ(plain.imageType, "");  // kept for image classifiers only
    const BPNMapRec classifier(kClassifier, std::make_shared<BPN_Classifier>(), "");
    EXPECT_TRUE(!classifier.net && classifier.classifier);
    // Comparing addresses shows that NetworkOf refers to the object the record owns, not to a
    // copy.
    EXPECT_EQ(&NetworkOf(classifier, "Op"), classifier.classifier.get());
    EXPECT_EQ(ErrorOf<Error>([] { NetworkOf(BPNMapRec{}, "Op"); }), "[Op] invalid BPNType");
}

TEST_F(Registries, CreateImageClassifierDeletesFirst) {
    BPNMap()["n"] = BPNMapRec(kPlainNetwork, std::make_shared<BPN>(), "");
    EXPECT_EQ(ErrorOf<Error>([] { CreateImageClassifier("n", "ComplexFloatImage", 1, 1, 0, 1, Bias, 0, 1); }),
              "[CreateImageClassifier] unkown imageType: ComplexFloatImage");
    // The plain network stored under "n" is gone although the create failed, so callers cannot
    // fall back on the old object after an error.
    EXPECT_EQ(FindBPN("n"), nullptr);
    EXPECT_EQ(ErrorOf<Error>([] { CreateImageClassifier("n", "ByteImage", 0, 1, 0, 1, Bias, 0, 1); }),
              "[BPN_Classifier::Init] nrFeatures < 1");
    EXPECT_EQ(FindBPN("n"), nullptr);
    CreateImageClassifier("n", "RGB888Image", 100, 4, 0, 3, NoBias, 0, 255);
    EXPECT_EQ(FindBPN("n")->bpnType, kImageClassifier);
    EXPECT_EQ(NetworkOf(*FindBPN("n"), "Op").NrInputs(), 300);
    EXPECT_EQ(NetworkOf(*FindBPN("n"), "Op").GetType(), "RGB888Image");
}

// A record that breaks the registry's rule (only code can make one) is refused and kept.
TEST_F(Registries, BrokenRecordsStay) {
    // The int is no set at all, so the refusal has to come from the type name, before the pointer
    // is used as a set.
    CFSMap()["s"] = ClassSetMapRec(std::make_shared<int>(1), "ComplexFloatImage");
    EXPECT_EQ(ErrorOf<Error>([] { DeleteCFS("s"); }), "[DeleteCFS] unkown imageType");
    EXPECT_NE(FindClassSet(CFSMap(), "s"), nullptr);
    EXPECT_EQ(ErrorOf<Error>([] { DispatchCFS(*FindClassSet(CFSMap(), "s"), "Op", [](auto&) {}); }),
              "[Op] unkown imageTypeComplexFloatImage");
    CISMap()["s"] = ClassSetMapRec(std::make_shared<int>(1), "");
    EXPECT_EQ(ErrorOf<Error>([] { DeleteCIS("s"); }), "[DeleteCIS] unkown imageType");
    BPNMap()["n"] = BPNMapRec(kImageClassifier, std::make_shared<int>(1), "Foo");
    EXPECT_EQ(ErrorOf<Error>([] { DeleteBPN("n"); }), "[DeleteBPN] unkown imageTypeFoo");
    // operator[] makes a default record under "m", and only its kind is then set to an invalid
    // value.
    BPNMap()["m"].bpnType = 9;
    EXPECT_EQ(ErrorOf<Error>([] { DeleteBPN("m"); }), "[DeleteBPN] invalid BPNType");
    EXPECT_EQ(BPNMap().size(), 2u);
    BPNMap()["d"];  // a default record has nothing to destroy
    DeleteBPN("d");
    EXPECT_EQ(FindBPN("d"), nullptr);
}

TEST_F(Registries, NamesAreExactAndObjectsOutliveTheirNames) {
    CreateCFS("Set", "ByteImage", "");
    CreateCFS("set", "FloatImage", "");
    CreateCFS("", "Int8Image", "empty name");
    EXPECT_EQ(CFSMap().size(), 3u);
    EXPECT_EQ(FindClassSet(CISMap(), "set"), nullptr);  // three independent tables
    EXPECT_EQ(FindBPN("set"), nullptr);
    // A holder (an optimiser, a feature calculation) keeps its set when the name goes.
    const std::shared_ptr<void> held = FindClassSet(CFSMap(), "set")->set;
    DeleteCFS("set");
    DeleteCFS("nosuch");  // no error
    EXPECT_EQ(FindClassSet(CFSMap(), "set"), nullptr);
    // The pointer is void, so the cast must name exactly the class that "FloatImage" created.
    EXPECT_EQ(static_cast<ClassFeatureSet<QZ_Korvcore_V3::FloatImage>*>(held.get())->GetImageType(), "FloatImage");
    // A count of 1 shows that DeleteCFS gave up the table's share, leaving this holder as the only
    // owner.
    EXPECT_EQ(held.use_count(), 1);
}
