// The calibration file QZ_MCP_Calib.txt: the settings line, the number of entries and one line
// per operation with a non-zero default. Tokens are separated by white space.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "base/error.h"
#include "base/number_text.h"
#include "parallel/mcp_calib.h"
#include "parallel/op_code_name.h"
#include "platform/processor_info.h"
#include "platform/sys_file.h"

namespace QZ_Korvcore_V3 {
namespace {

constexpr int kFileVersion = 347;
constexpr const char* kCalibFileName = "QZ_MCP_Calib.txt";

// Reads one field; on failure the field keeps its value and the stream stays failed.
template <class T>
void ReadField(std::istream& is, T& field) {
    T value{};
    if (is >> value) field = value;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const MCPCalibTab& tab) {
    // The values always in the default number format, whatever the target stream is set to.
    std::ostringstream entries;
    int count = 0;
    for (int op = 0; op < OpCode::NrOfOpCodes; ++op) {
        const MCPOpVals& entry = tab[op];
        if (entry.defaultVal == 0.0) continue;  // a NaN default counts as non-zero
        entries << OpCodeName(static_cast<OpCode>(op)) << ' ' << entry.best << ' ' << entry.last << ' '
                << entry.defaultVal << '\n';
        ++count;
    }
    return os << count << '\n' << entries.str();
}

std::ostream& operator<<(std::ostream& os, const MCPCalib& calib) {
    using namespace QZ_Util;
    os << IntToStr(kFileVersion) << ' ' << IntToStr(calib.nrThreads) << ' ' << calib.affinityMask << ' '
       << IntToStr(calib.threshold) << ' ' << BoolToStr(calib.autoMultiCore) << ' '
       << BoolToStr(calib.nestedParallel) << ' ' << IntToStr(calib.imageSize) << ' ' << FloatToStr(calib.gain)
       << '\n';
    return os << calib.calibTab;
}

std::istream& operator>>(std::istream& is, MCPCalibTab& tab) {
    // Entries the stream does not name keep their built-in values.
    tab = DefaultCalibTab();
    std::uint64_t count = 0;
    if (!(is >> count)) throw Error("[operator>> MCPCalibTab] input error, reading size");
    if (count > static_cast<std::uint64_t>(OpCode::NrOfOpCodes)) {
        std::cout << "To many elements in MCPCalibTab, ignoring inputs, using default values" << std::endl;
        return is;
    }
    // The count is only a limit: every name-value group up to the end of the stream is read.
    while (is) {
        std::string name;
        if (!(is >> name)) break;
        MCPOpVals values;
        if (!(is >> values.best >> values.last >> values.defaultVal))
            throw Error("[operator>> MCPCalibTab] input error, reading opcode values");
        tab[OpCodeFromName(name)] = values;
    }
    return is;
}

std::istream& operator>>(std::istream& is, MCPCalib& calib) {
    int version = 0;
    if (!(is >> version) || version != kFileVersion)
        throw Error("[MCPCalib::operator>>] Error reading MCP calibration file, wrong version of Korvane");

    std::string autoWord, nestedWord;
    ReadField(is, calib.nrThreads);
    ReadField(is, calib.affinityMask);
    ReadField(is, calib.threshold);
    ReadField(is, autoWord);
    ReadField(is, nestedWord);
    ReadField(is, calib.imageSize);
    ReadField(is, calib.gain);  // stored as read, without the check of SetGain
    if (is.fail()) throw Error("[operator>> MCPCalib] input error");

    calib.autoMultiCore = QZ_Util::StrToBool(autoWord);
    calib.nestedParallel = QZ_Util::StrToBool(nestedWord);
    calib.SetNrOfThreads(calib.nrThreads);  // keeps the value read, 0 meaning the physical cores
    calib.SetNestedParallel(calib.nestedParallel);
    return is >> calib.calibTab;
}

void MCPCalib::ReadFromFile(const std::string& fileName) {
    std::ifstream file(fileName);
    if (!file) throw Error("[MCPCalib::ReadFromFile] unable to open file " + fileName);
    file >> *this;
}

void MCPCalib::WriteToFile(const std::string& fileName) {
    std::ofstream file(fileName, std::ios::out | std::ios::trunc);
    if (!file) throw Error("[MCPCalib::WriteToFile] unable to open file " + fileName);
    file << *this;
    file.flush();
    if (!file) throw Error("[MCPCalib::WriteToFile] unable to write file " + fileName);
}

void MCPCalib::Init() {
    CreateMCPCommands();
    const std::string path = QZ_OS_Specific::FindSysFile(kCalibFileName);
    std::ifstream file(path);
    if (!file) {
        SetDefaultCalibTab();
        SetNrOfThreads(QZ_OS_Specific::GetNrOfPhysicalCores());
        std::cout << "using default values for Multi Core Processing calibration" << std::endl;
        return;
    }
    std::cout << "using Multi Core Processing calibration file: " << path << std::endl;
    file >> *this;
}

}  // namespace QZ_Korvcore_V3
