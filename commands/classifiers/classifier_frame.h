#pragma once
// The frame every neural-net and class-set command follows: a fixed operation name for its own
// errors (QZ_BPN::Error), four argument readers, one test of the argument stream after the
// arguments of the usage text ("input error"), a look-up in the command's registry that never
// inserts ("unknown cfsName: <name>" and its siblings), the dispatch on the image type name
// stored with a class set, and the answer written by plain stream insertion. Errors of the set
// and network operations pass through under their own names.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "classifiers/registry/registries.h"
#include "classifiers/registry/registry_dispatch.h"
#include "interpreter/command_args.h"

namespace QZ_Korvcore_V3::bpn_cmds {

// The readers: a name (ReadWord: a quoted word may hold blanks; a missing one fails the stream),
// a plain word (quotes are part of it), an integer, a real number.
inline std::string ReadNameArg(std::istream& args) { return ReadNameWord(args); }
inline std::string ReadPlainArg(std::istream& args) {
    std::string word;
    args >> word;
    return word;
}
inline std::int32_t ReadIntArg(std::istream& args) {
    std::int32_t value = 0;
    args >> value;
    return value;
}
inline double ReadRealArg(std::istream& args) {
    double value = 0;
    args >> value;
    return value;
}

// The one test after the arguments: a missing or unreadable one is "[<operation>] input error".
inline void CheckArgs(const std::istream& args, const std::string& operation) {
    if (args.fail()) throw QZ_BPN::Error(operation, "input error");
}

// The two kinds of class set: their registry, the text of an unknown name and their dispatch.
struct FeatureSets {
    static QZ_BPN::ClassSetMap& Map() { return QZ_BPN::CFSMap(); }
    static constexpr const char* kUnknown = "unknown cfsName: ";
    static constexpr const char* kExists = "cfsName already exists: ";
    template <class F>
    static void Dispatch(const QZ_BPN::ClassSetMapRec& rec, const std::string& operation, F&& f) {
        QZ_BPN::DispatchCFS(rec, operation, f);
    }
};
struct ImageSets {
    static QZ_BPN::ClassSetMap& Map() { return QZ_BPN::CISMap(); }
    static constexpr const char* kUnknown = "unknown cisName: ";
    static constexpr const char* kExists = "cisName already exists: ";
    template <class F>
    static void Dispatch(const QZ_BPN::ClassSetMapRec& rec, const std::string& operation, F&& f) {
        QZ_BPN::DispatchCIS(rec, operation, f);
    }
};

template <class Sets>
QZ_BPN::ClassSetMapRec& LookupSet(const std::string& name, const std::string& operation) {
    QZ_BPN::ClassSetMapRec* rec = QZ_BPN::FindClassSet(Sets::Map(), name);
    if (rec == nullptr) throw QZ_BPN::Error(operation, Sets::kUnknown + name);
    return *rec;
}

// f(set) on the set stored under `name`, as its own class.
template <class Sets, class F>
void OnSet(const std::string& name, const std::string& operation, F&& f) {
    Sets::Dispatch(LookupSet<Sets>(name, operation), operation, f);
}

QZ_BPN::BPNMapRec& LookupBPN(const std::string& name, const std::string& operation);

// The refusal of a network of another kind than the command works on.
inline constexpr const char* kOtherKindOfBPN = "operation not supported for this type of BPN";
void RequireKind(const QZ_BPN::BPNMapRec& rec, QZ_BPN::BPNType kind, const std::string& operation);
// The network of a record of any of the three kinds; a record of another kind (none is ever
// stored) fails with "[<operation>] <otherKind>".
QZ_BPN::BPN& AnyNetwork(const QZ_BPN::BPNMapRec& rec, const std::string& operation, const char* otherKind);

// `count` reals, one after the other: the first that cannot be read fails with
// "[<operation>] <message>". Nothing is sized from the count before the values are there.
std::vector<double> ReadReals(std::istream& args, int count, const std::string& operation, const char* message);
// A count of samples: one that cannot be read, or is negative, fails with "[<operation>] <message>".
std::int32_t ReadCount(std::istream& args, const std::string& operation, const char* message);
// The samples of the set commands: a count and that many input vectors of the network's width,
// then a count that must be the same and as many target vectors of its output width.
struct SampleSet {
    std::vector<std::vector<double>> inputs, targets;
};
SampleSet ReadSampleSet(std::istream& args, const QZ_BPN::BPN& net, const std::string& operation);

// The name of the array variable an argument "&$name" refers to; any other word (shorter than
// three characters, or not starting with "&$") fails with
// "[<operation>] array: expected a reference to a var (starts with &$)".
std::string ArrayVarName(const std::string& word, const std::string& operation);

// f(classifier) with a kind-3 record's network as its BPN_ImageClassifier<Img>.
template <class F>
void OnImageClassifier(const QZ_BPN::BPNMapRec& rec, const std::string& operation, F&& f) {
    QZ_BPN::DispatchImageClassifier(rec, operation, f);
}

// The image class of an image classifier class: Img of BPN_ImageClassifier<Img>.
template <class Classifier>
struct ClassifierImageOf;
template <class Img>
struct ClassifierImageOf<QZ_BPN::BPN_ImageClassifier<Img>> {
    using type = Img;
};
template <class Classifier>
using ClassifierImage = typename ClassifierImageOf<Classifier>::type;

// "class image set of type <type> is expected" unless the set's type is the classifier's.
void RequireSetOfClassifierType(const QZ_BPN::BPNMapRec& classifier, const QZ_BPN::ClassSetMapRec& set,
                                const std::string& operation);

// The image class of a set class: Img of ClassFeatureSet<Img> and ClassImageSet<Img>.
template <class Set>
struct SetImageOf;
template <template <class> class SetTemplate, class Img>
struct SetImageOf<SetTemplate<Img>> {
    using type = Img;
};
template <class Set>
using SetImage = typename SetImageOf<Set>::type;

}  // namespace QZ_Korvcore_V3::bpn_cmds
