/*
 * Shared steps of the classifier commands: finding a network, checking its kind, and reading
 * numbers, sample sets and array names from a request. A failed check throws an Error with the
 * caller's operation text. The record from LookupBPN feeds the kind checks, and the network then
 * fixes how many numbers ReadSampleSet takes per row.
 */
#include "commands/classifiers/classifier_frame.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;

QZ_BPN::BPNMapRec& LookupBPN(const std::string& name, const std::string& operation) {
    QZ_BPN::BPNMapRec* rec = QZ_BPN::FindBPN(name);
    // An unknown name ends here, so callers get a reference and need no null test. It refers to
    // the record found, not to a copy.
    if (rec == nullptr) throw Error(operation, "unknown bpnName: " + name);
    return *rec;
}

void RequireKind(const QZ_BPN::BPNMapRec& rec, QZ_BPN::BPNType kind, const std::string& operation) {
    if (rec.bpnType != kind) throw Error(operation, kOtherKindOfBPN);
}

QZ_BPN::BPN& AnyNetwork(const QZ_BPN::BPNMapRec& rec, const std::string& operation, const char* otherKind) {
    // The range test relies on the enumerator order: a kind placed between these two would be
    // accepted as well.
    if (rec.bpnType < QZ_BPN::kPlainNetwork || rec.bpnType > QZ_BPN::kImageClassifier)
        throw Error(operation, otherKind);
    return QZ_BPN::NetworkOf(rec, operation);
}

std::vector<double> ReadReals(std::istream& args, int count, const std::string& operation, const char* message) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        double v = 0;
        // A missing or malformed number throws, so a returned vector has exactly count values; a
        // count of zero gives an empty one.
        if (!(args >> v)) throw Error(operation, message);
        values.push_back(v);
    }
    return values;
}

std::int32_t ReadCount(std::istream& args, const std::string& operation, const char* message) {
    std::int32_t count = 0;
    if (!(args >> count) || count < 0) throw Error(operation, message);
    return count;
}

// With two inputs and one output, "2 0 1 1 0 2 1 0" gives inputs {0,1} and {1,0} and targets {1}
// and {0}.
SampleSet ReadSampleSet(std::istream& args, const QZ_BPN::BPN& net, const std::string& operation) {
    SampleSet set;
    const std::int32_t nrInputSets = ReadCount(args, operation, "invalid set size");
    for (std::int32_t i = 0; i < nrInputSets; ++i)
        set.inputs.push_back(ReadReals(args, net.NrInputs(), operation, "not enough inputs"));
    const std::int32_t nrTargetSets = ReadCount(args, operation, "invalid set size");
    if (nrTargetSets != nrInputSets) throw Error(operation, "input set size is different from output set size");
    for (std::int32_t i = 0; i < nrTargetSets; ++i)
        set.targets.push_back(ReadReals(args, net.NrOutputs(), operation, "not enough targets"));
    return set;
}

std::string ArrayVarName(const std::string& word, const std::string& operation) {
    // "&$out" yields "out"; "&$" alone is refused, so the name is never empty.
    if (word.size() < 3 || !word.starts_with("&$"))
        throw Error(operation, "array: expected a reference to a var (starts with &$)");
    return word.substr(2);
}

void RequireSetOfClassifierType(const QZ_BPN::BPNMapRec& classifier, const QZ_BPN::ClassSetMapRec& set,
                                const std::string& operation) {
    if (set.imageType != classifier.imageType)
        throw Error(operation, "class image set of type " + classifier.imageType + " is expected");
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
