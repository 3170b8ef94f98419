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
