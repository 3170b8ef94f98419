/*
 * Scores candidates by running a workspace script. Parameters go into a workspace array variable,
 * the script runs with the bound and that variable's name, and the scores come back as its return
 * text or, for a whole table, inside the array elements. The variable must therefore stay
 * undisturbed between the writing and the reading of a run.
 */
#include "commands/genetic/fitness_script.h"

#include <algorithm>
#include <cstdint>

#include "base/number_text.h"
#include "base/word_text.h"
#include "genetic/ga_text.h"

namespace QZ_GA {

namespace {
// Runs the script with %p1 the bound and %p2 the variable's name; its return text.
std::string RunScript(QZ_Korvcore_V3::KorvsysCmdInt& ws, const std::string& scriptName, const std::string& varName,
                      double bound) {
    const std::string parameters = QZ_Util::FloatToStr(bound) + " " + varName;
    std::vector<std::string> lines = ws.GetScript(scriptName);
    return ws.ExecuteScript(scriptName, parameters, lines);
}
}  // namespace

std::string ParamsVectorText(const std::vector<double>& params) {
    std::string text = ParamsToStr(params);
    QZ_Util::PopFirstWord(text);
    return text;
}

double FitnessScriptCmd::Execute(const std::vector<double>& params, double maxError) {
    cmdInt->SetArray(paramVarName, ParamsToStrTab(params));
    return QZ_Util::StrToFloat(RunScript(*cmdInt, scriptName, paramVarName, maxError));
}

void FitnessAllScriptCmd::Execute(std::vector<GAIndividual>& table, double maxError) {
    cmdInt->SetSizeArray(paramVarName, static_cast<int>(std::min<std::size_t>(table.size(), INT32_MAX)));
    for (std::size_t i = 0; i < table.size(); ++i) {
        cmdInt->SetArrayVar(paramVarName, static_cast<int>(i), ParamsVectorText(table[i].params));
    }
    RunScript(*cmdInt, scriptName, paramVarName, maxError);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The first word is taken as the fitness, so text behind it is ignored. An element the
        // script leaves alone still holds its vector, and its first parameter would be read as the
        // fitness.
        const std::string element = cmdInt->GetArrayVar(paramVarName, static_cast<int>(i));
        table[i].fitness = QZ_Util::StrToFloat(QZ_Util::FirstWord(element));
    }
}

}  // namespace QZ_GA
