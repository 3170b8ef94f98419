#pragma once
// The fitness commands by which a script of the workspace scores the engine's candidates. The
// parameters pass through a workspace array variable; the script is called with the bound as
// %p1 and that variable's name as %p2.

#include <memory>
#include <string>
#include <vector>

#include "genetic/fitness.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_GA {

// One script run per parameter vector: the variable holds the values as "%.10g" texts, and the
// script's return value is the fitness.
class FitnessScriptCmd : public FitnessCmd {
public:
    FitnessScriptCmd(const std::string& scriptName, QZ_Korvcore_V3::KorvsysCmdInt* cmdInt,
                     const std::string& paramVarName)
        : scriptName(scriptName), cmdInt(cmdInt), paramVarName(paramVarName) {}
    double Execute(const std::vector<double>& params, double maxError) override;
    std::unique_ptr<FitnessCmd> Clone() const override { return std::make_unique<FitnessScriptCmd>(*this); }

private:
    std::string scriptName;
    QZ_Korvcore_V3::KorvsysCmdInt* cmdInt;
    std::string paramVarName;
};

// One script run per table: element i of the variable holds individual i's vector text, and the
// script overwrites it with a text that begins with that individual's fitness.
class FitnessAllScriptCmd : public FitnessAllCmd {
public:
    FitnessAllScriptCmd(const std::string& scriptName, QZ_Korvcore_V3::KorvsysCmdInt* cmdInt,
                        const std::string& paramVarName)
        : scriptName(scriptName), cmdInt(cmdInt), paramVarName(paramVarName) {}
    void Execute(std::vector<GAIndividual>& table, double maxError) override;
    std::unique_ptr<FitnessAllCmd> Clone() const override { return std::make_unique<FitnessAllScriptCmd>(*this); }

private:
    std::string scriptName;
    QZ_Korvcore_V3::KorvsysCmdInt* cmdInt;
    std::string paramVarName;
};

// The vector text of a parameter vector: each value with 16 significant digits, left-aligned in
// 23 characters and followed by a blank (the engine's text form without its count).
std::string ParamsVectorText(const std::vector<double>& params);

}  // namespace QZ_GA
