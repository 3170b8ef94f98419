/*
 * Lets command lines create, seed, evolve, read and delete named genetic engines whose candidates
 * are scored by workspace scripts. The handlers find their engine in a table kept as state of the
 * workspace. Those that build or change a population first test that the name is not busy, then
 * mark it busy while the engine works, because the engine calls back into the workspace through
 * its fitness script. The two reading commands skip that test. An engine has to be created before
 * the other commands can use its name.
 */
#include "commands/genetic/ga_cmds.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/genetic/fitness_script.h"
#include "base/number_text.h"
#include "genetic/ga_error.h"
#include "genetic/ga_text.h"
#include "genetic/gen_alg_fp.h"
#include "interpreter/command_args.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_GA {

namespace {
using QZ_Korvcore_V3::KorvsysCmdInt;
using QZ_Korvcore_V3::TimerBracket;

// One of the two fitness commands is set, by the form of creation. They and the engine live on the
// heap, so moving an entry into the map leaves their addresses unchanged. Members are destroyed in
// reverse order, so the engine goes before the command it was built with.
struct GAEntry {
    std::unique_ptr<FitnessScriptCmd> fitnessCmd;
    std::unique_ptr<FitnessAllScriptCmd> fitnessAllCmd;
    std::unique_ptr<GenAlgFP> genAlg;
    // Kept so that DeleteCmd can remove the workspace variable.
    std::string paramVarName;
};

// The engines by name (exact comparison), kept by the workspace, and the names whose engine is
// at work: its fitness script runs commands, and none of them may replace, delete or rebuild
// the engine under it.
struct GATab {
    std::map<std::string, GAEntry> entries;
    // A name is present only while its count is above zero, so finding it is enough to know that
    // it is busy.
    std::map<std::string, int> busy;
};

GATab& TabOf(KorvsysCmdInt& ws) { return ws.CommandSetState<GATab>(); }

// Marks a name busy for the life of the guard.
class Busy {
public:
    Busy(GATab& tab, const std::string& name) : tab(tab), name(name) { ++tab.busy[name]; }
    // Runs on an exception too, so a failing script does not leave the name locked.
    ~Busy() {
        if (--tab.busy[name] == 0) tab.busy.erase(name);
    }
    // A copy would count down a second time for one count up.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    GATab& tab;
    std::string name;
};

void CheckNotBusy(const GATab& tab, const std::string& operation, const std::string& name) {
    if (tab.busy.contains(name)) throw Error(operation, "gaName is in use: " + name);
}

// Reaching the end of the line while reading the last word sets the end bit alone and is no error.
void CheckInput(const std::istream& args, const std::string& operation) {
    if (args.fail()) throw Error(operation, "input error");
}

// "&$name": at least three characters; the name without the two.
std::string ReferencedName(const std::string& reference, const std::string& operation, const std::string& message) {
    if (reference.size() < 3 || !reference.starts_with("&$")) throw Error(operation, message);
    return reference.substr(2);
}

GAEntry& EntryOf(GATab& tab, const std::string& operation, const std::string& name) {
    const auto it = tab.entries.find(name);
    if (it == tab.entries.end()) throw Error(operation, "unknown gaName: " + name);
    return it->second;
}

// The engine of a command that builds or evolves its population, which runs the fitness script.
GenAlgFP& EngineToChange(GATab& tab, const std::string& operation, const std::string& name) {
    // An unknown name is reported before a busy one. The result refers into the map, so callers
    // put a Busy guard on the name before the engine runs scripts, which may still add or delete
    // other engines.
    GAEntry& entry = EntryOf(tab, operation, name);
    CheckNotBusy(tab, operation, name);
    return *entry.genAlg;
}

std::string ReadName(std::istream& args) {
    std::string name;
    QZ_Korvcore_V3::ReadNameWord(args, name);
    return name;
}

template <bool TableForm>
void CreateCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "GACreateCmd";
    std::string gaName;
    std::string fitnessName;
    int popSize = 0;
    std::string paramTab;
    int trace = 0;
    std::string traceFileName;
    args >> gaName >> fitnessName >> popSize >> paramTab >> trace;
    QZ_Korvcore_V3::ReadNameWord(args, traceFileName);
    CheckInput(args, kOperation);
    const std::string varName =
        ReferencedName(paramTab, kOperation, "paramTab is a reference to a var (starts with &$)");
    // The description is parsed before the old engine is erased, so a failure up to here leaves
    // that engine in place; after the erase a failed build leaves the name without one.
    const FPParamDescTab descTab = StrToFPParamDescTab(ws->GetArrayStr(varName));

    GATab& tab = TabOf(*ws);
    CheckNotBusy(tab, kOperation, gaName);
    tab.entries.erase(gaName);
    std::string paramVarName;
    // Draws numbers until the name is free, so the new engine does not take over a variable that
    // already exists.
    do {
        paramVarName = "tmp_ga_params_" + QZ_Util::IntToStr(ws->GetNewLocalVarNr());
    } while (ws->IsVar(paramVarName));

    GAEntry entry;
    entry.paramVarName = paramVarName;
    // Taken before the constructor, so a script run during it cannot create an engine under the
    // same name.
    const Busy busy(tab, gaName);
    if constexpr (TableForm) {
        entry.fitnessAllCmd = std::make_unique<FitnessAllScriptCmd>(fitnessName, ws, paramVarName);
        entry.genAlg = std::make_unique<GenAlgFP>(descTab, *entry.fitnessAllCmd, popSize, trace, traceFileName);
    } else {
        entry.fitnessCmd = std::make_unique<FitnessScriptCmd>(fitnessName, ws, paramVarName);
        entry.genAlg = std::make_unique<GenAlgFP>(descTab, *entry.fitnessCmd, popSize, trace, traceFileName);
    }
    tab.entries.insert_or_assign(gaName, std::move(entry));
}

void DeleteCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "GADeleteCmd";
    const std::string gaName = ReadName(args);
    CheckInput(args, kOperation);
    GATab& tab = TabOf(*ws);
    const GAEntry& entry = EntryOf(tab, kOperation, gaName);
    CheckNotBusy(tab, kOperation, gaName);
    // entry refers into the map, so the variable goes first; after the erase its name could no
    // longer be read.
    ws->RemoveVar(entry.paramVarName);
    tab.entries.erase(gaName);
}

void RandomInitializeCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "GARandomInitializeCmd";
    const std::string gaName = ReadName(args);
    int populationSize = 0;
    args >> populationSize;
    CheckInput(args, kOperation);
    GATab& tab = TabOf(*ws);
    GenAlgFP& engine = EngineToChange(tab, kOperation, gaName);
    const Busy busy(tab, gaName);
    const TimerBracket timed(*ws);
    engine.RandomInitialize(populationSize);
}

// The founder is the rest of the line; exactly as many numbers as the engine has genes are read,
// missing and unreadable ones (and all after the first unreadable one) counting as 0.
void SetFounderCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "GASetFounderCmd";
    const std::string gaName = ReadName(args);
    GATab& tab = TabOf(*ws);
    // Looked up before the numbers are read, because the engine's gene count sets how many are
    // needed; an unknown name is thus reported before an input error.
    GenAlgFP& engine = EngineToChange(tab, kOperation, gaName);
    int populationSize = 0;
    std::string founderText;
    args >> populationSize;
    std::getline(args, founderText);
    // Every line reaches the command with a line end: a founder without a character before it
    // is missing.
    if (founderText.empty()) args.setstate(std::ios::failbit);
    CheckInput(args, kOperation);
    // Starts as zeros. With three genes and "1.5 x 2" the stream stores 1.5, writes 0 at x and
    // then stays failed, so the third value keeps its initial 0.
    std::vector<double> founder(engine.GetParamDescTab().size());
    std::istringstream values(founderText);
    for (double& v : founder) values >> v;
    const Busy busy(tab, gaName);
    const TimerBracket timed(*ws);
    engine.SetFounder(populationSize, founder);
}

void SetFoundersCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "GASetFoundersCmd";
    const std::string gaName = ReadName(args);
    std::string reference;
    args >> reference;
    CheckInput(args, kOperation);
    const std::string varName =
        ReferencedName(reference, kOperation, "founders: expected a reference to a var (starts with &$)");
    GATab& tab = TabOf(*ws);
    GenAlgFP& engine = EngineToChange(tab, kOperation, gaName);
    const int count = ws->GetSizeArray(varName);
    const std::string rows = QZ_Util::IntToStr(static_cast<int>(engine.GetParamDescTab().size()));
    // Builds the text that StrToPopulation reads: the number of vectors, then for each its gene
    // count and its values. Two founders "1 2" and "3 4" give the numbers 2 2 1 2 2 3 4.
    std::string text = QZ_Util::IntToStr(count);
    for (int i = 0; i < count; ++i) {
        text += " " + rows + " " + ws->GetVar(varName + "[" + QZ_Util::IntToStr(i) + "]");
    }
    const std::vector<std::vector<double>> founders = StrToPopulation(text);
    const Busy busy(tab, gaName);
    const TimerBracket timed(*ws);
    engine.SetFounders(founders);
}

void OptimizeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "GAOptimizeCmd";
    const std::string gaName = ReadName(args);
    int maxGenerations = 0;
    double minError = 0;
    double deltaError = 0;
    double microP = 0;
    args >> maxGenerations >> minError >> deltaError >> microP;
    CheckInput(args, kOperation);
    GATab& tab = TabOf(*ws);
    GenAlgFP& engine = EngineToChange(tab, kOperation, gaName);
    const Busy busy(tab, gaName);
    double best = 0;
    {
        const TimerBracket timed(*ws);
        best = engine.Optimize(maxGenerations, minError, deltaError, microP);
    }
    reply << best;
}

void GetSolutionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "GAGetSolutionCmd";
    const std::string gaName = ReadName(args);
    CheckInput(args, kOperation);
    // There is no busy test here, so a fitness script can ask for the solution of the engine that
    // is running it.
    GenAlgFP& engine = *EntryOf(TabOf(*ws), kOperation, gaName).genAlg;
    std::vector<double> solution;
    {
        const TimerBracket timed(*ws);
        solution = engine.GetSolution();
    }
    reply << ParamsVectorText(solution);
}

void GetPopulationCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "GAGetPopulationCmd";
    const std::string gaName = ReadName(args);
    std::string reference;
    args >> reference;
    CheckInput(args, kOperation);
    const std::string varName =
        ReferencedName(reference, kOperation, "parents: expected a reference to a var (starts with &$)");
    GenAlgFP& engine = *EntryOf(TabOf(*ws), kOperation, gaName).genAlg;
    std::vector<std::vector<double>> population;
    {
        const TimerBracket timed(*ws);
        population = engine.GetPopulation();
    }
    // Written after the timed block has ended, size first and then the elements, in the same
    // vector text that GetSolutionCmd answers.
    ws->SetSizeArray(varName, static_cast<int>(population.size()));
    for (std::size_t i = 0; i < population.size(); ++i) {
        ws->SetArrayVar(varName, static_cast<int>(i), ParamsVectorText(population[i]));
    }
}

// The two create rows share one handler template; its flag chooses between a script run per
// candidate and a run per table.
QZ_Korvcore_V3::CmdIntRows GACmdRows() {
    static constexpr QZ_Korvcore_V3::CmdIntRow kRows[] = {
        {"ga_create", CreateCmd<false>, "<gaName> <fitnessName><popSize><trace><traceFileName> <paramTab>"},
        {"ga_createall", CreateCmd<true>, "<gaName> <fitnessName><popSize><trace><traceFileName> <paramTab>"},
        {"ga_delete", DeleteCmd, "<gaName>"},
        {"ga_randominitialize", RandomInitializeCmd, "<gaName> <populationSize>"},
        {"ga_setfounder", SetFounderCmd, "<gaName> <populationSize> <founder>"},
        {"ga_setfounders", SetFoundersCmd, "<gaName> <&$parents>"},
        {"ga_optimize", OptimizeCmd, "<gaName> <maxGenerations><minError><deltaError><microP>"},
        {"ga_getsolution", GetSolutionCmd, "<gaName>"},
        {"ga_getpopulation", GetPopulationCmd, "<gaName> <&$population>"},
    };
    return kRows;
}

constexpr QZ_Korvcore_V3::CmdIntFamily kFamilies[] = {GACmdRows};
}  // namespace
}  // namespace QZ_GA

namespace QZ_Korvcore_V3 {
// The entry point for other code: the handlers and their table have internal linkage, and this
// call hands them to the workspace.
void InsertGACmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, QZ_GA::kFamilies); }
}  // namespace QZ_Korvcore_V3
