// The sections of the shipped Korvane.ini that the class windows and creation dialogs read and
// write: every key found on its own line (a key's line is the first holding its text, so a key
// inside another must stand before it), and the classifier's settings of both modes.

#include <gtest/gtest.h>

#include <fstream>

#include "frontend/core/classify/classifier_window.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/support/run_folders.h"

namespace {

using Strings = std::vector<std::string>;

Strings ShippedLines() {
    std::ifstream file(korv_test::DataFolder() + "Korvane.ini");
    Strings lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

TEST(FeShippedClassSections, EveryKeyIsFoundOnItsOwnLine) {
    std::vector<std::pair<std::string, Strings>> sections = {
        {"blobmatcher", {"name", "imagetype", "nrofrotations", "beginangle", "endangle", "perimeterfillratio",
                         "fillsamplesize", "randomsamplesize", "evaluationset", "lowconfidency", "evaluationdetails",
                         "extractpatternimage", "extractevalimage", "findmaxerror", "findminconf", "help"}},
        {"classimageset", {"help"}},
        {"classfeatureset", {"help"}},
        {"createcis", {"name", "info", "imagetype", "height", "width", "help"}},
        {"createcfs", {"name", "scriptname", "info", "imagetype", "help"}},
        {"createbpn", {"name", "cis", "size1", "size2", "biasnodes", "help"}},
        {"createfeatbpn", {"name", "cfs", "size1", "size2", "biasnodes", "help"}},
        {"bpnclassifier", {"help"}},
    };
    for (const char* prefix : {"C_", "F_"}) {
        for (int i = 0; i < Korvane::kClassifierSettings; ++i) {
            sections.back().second.push_back(
                prefix + std::string(Korvane::ClassifierSettingKey(static_cast<Korvane::ClassifierSetting>(i))));
        }
    }
    fe_test::IniLines file(ShippedLines());
    const Korvane::TInitFile& ini = file.Ini();
    for (const auto& [section, keys] : sections) {
        ASSERT_GE(ini.FindSection(section), 0) << section;
        for (const auto& key : keys) {
            const int line = ini.FindItem(section, key);
            ASSERT_GE(line, 0) << section << " " << key;
            EXPECT_EQ(ini.GetLine(line).rfind(key + "=", 0), 0u) << section << ": " << key << " found on " << ini.GetLine(line);
        }
    }
    // The combo boxes offer what the server takes.
    Korvane::ComboBoxModel combo;
    ini.ReadComboBox(combo, "blobmatcher", "evaluationdetails");
    EXPECT_EQ(combo.items, (Strings{"NoDetails", "LowDetails", "HighDetails"}));
    ini.ReadComboBox(combo, "createbpn", "biasnodes");
    EXPECT_EQ(combo.items, (Strings{"Bias", "NoBias"}));
}

}  // namespace
