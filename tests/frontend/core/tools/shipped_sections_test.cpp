// The sections of the shipped Korvane.ini that the tool dialogs read: their keys found where
// they are written (a key's line is the first holding its text), the operator sections in lower
// case, and every line the dialogs and tools build from them accepted by a real korvhost.

#include <gtest/gtest.h>

#include <fstream>

#include "frontend/core/masks/binmorph_dialog.h"
#include "frontend/core/masks/convolution_dialog.h"
#include "frontend/core/masks/mask_library.h"
#include "frontend/core/masks/mask_values.h"
#include "frontend/core/masks/rank_dialog.h"
#include "frontend/core/masks/roi_script_dialog.h"
#include "frontend/core/tools/blob_analysis.h"
#include "frontend/core/tools/dynamic_tool.h"
#include "frontend/core/tools/lens_tool.h"
#include "frontend/core/tools/roi_tool.h"
#include "frontend/core/tools/threshold_tool.h"
#include "frontend/core/util/words.h"
#include "tests/frontend/core/tools/tool_fixture.h"
#include "tests/support/run_folders.h"

namespace {

using namespace Korvane;
using Strings = std::vector<std::string>;

// Returns the lines in file order, so the line numbers of a copy match those of the shipped file.
// A file that can't be opened gives an empty list, not an error.
Strings ShippedLines() {
    std::ifstream file(korv_test::DataFolder() + "Korvane.ini");
    Strings lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

struct SectionKeys {
    std::string section;
    Strings keys;
};

// The keys each dialog reads, in the order the Parts give them.
std::vector<SectionKeys> DialogKeys(const TInitFile& ini) {
    // These sections have fixed names. The ones appended below are named by values in the file
    // itself, so an operator or tool added to the file is checked without a change here.
    std::vector<SectionKeys> all = {
        {"convolution", {"help", "masklib", "height", "width", "orgx", "orgy", "divisor", "edge", "maskvalues",
                         "maskname", "command"}},
        {"roi", {"help", "x", "y", "height", "width", "command"}},
        {"thresholdtool", {"help", "imagetype", "invert", "auto_update", "wrap_red"}},
        {"fisheyetool", {"help", "interpolation", "omega", "omegamax", "scale", "scalemax"}},
        {"opticalcortool", {"help", "interpolation", "k1val", "k1max", "k2val", "k2max", "k3val", "k3max"}},
        {"dynamictool", {"tools"}},
        {"blobanalysisform", {"help", "analyse", "sort", "sorton", "xory", "modifier"}},
        {"grayscaleblobanalysisform", {"help", "analyse", "sort", "sorton", "xory", "modifier"}},
    };
    // Each word of the operator line is itself the name of a section, for example a word w leads
    // to the keys of [w].
    for (const auto& word : WordsToStringList(ini.ReadString("binmorphology", "operator"))) {
        all.push_back({word, {"help", "caption", "height", "width", "orgx", "orgy", "hitheight", "hitwidth", "hitorgx",
                              "hitorgy", "hitvalues", "missheight", "misswidth", "missorgx", "missorgy",
                              "missvalues", "command"}});
    }
    for (const auto& word : WordsToStringList(ini.ReadString("rank", "operator"))) {
        all.push_back({word, {"caption", "help", "masklib", "extralabel", "extraparam", "height", "width", "orgx",
                              "orgy", "edge", "maskvalues", "maskname", "command"}});
    }
    // Read as a combo box because the line starts with the chosen tool and then lists the choices;
    // taking plain words would count the chosen one twice. The names are lowered to match their
    // sections.
    ComboBoxModel tools;
    ini.ReadComboBox(tools, "dynamictool", "tools");
    for (const auto& tool : tools.items) all.push_back({LowerCase(tool), {"help", "command", "paramform"}});
    return all;
}

// Looks up each key as a dialog would and checks that the line found really is that key's. A
// missing section or key ends the test, since the checks after it need a valid line number; the
// other mismatches are reported and the loop goes on.
TEST(FeShippedDialogSections, EveryKeyIsFoundOnItsOwnLine) {
    fe_test::IniLines file(ShippedLines());
    const TInitFile& ini = file.Ini();
    for (const auto& [section, keys] : DialogKeys(ini)) {
        ASSERT_GE(ini.FindSection(section), 0) << section;
        EXPECT_EQ(section, LowerCase(section));
        for (const auto& key : keys) {
            const int line = ini.FindItem(section, key);
            ASSERT_GE(line, 0) << section << " " << key;
            // With position 0, rfind matches only at the start of the line. If a search for height
            // stopped at "hitheight=3", the text "height=" would stand at 3, the result would be
            // npos and the check would fail.
            EXPECT_EQ(ini.GetLine(line).rfind(key + "=", 0), 0u) << section << ": " << key << " found on " << ini.GetLine(line);
        }
    }
    // The operator families edit their script lines with their dialogs.
    EXPECT_EQ(ini.ReadString("binmorphology", "paramform"), "binmorphology");
    EXPECT_EQ(ini.ReadString("rank", "paramform"), "rank");
    // Every menu item of these dialogs names a lower-case operator section of its family.
    for (const auto& [family, form] : {std::pair<const char*, const char*>{"binmorphology", "binmorphology"},
                                       {"rank", "rank"}}) {
        for (const auto& word : WordsToStringList(ini.ReadString(family, "operator"))) {
            EXPECT_EQ(ini.ReadString(word, "paramform"), form) << word;
        }
    }
    EXPECT_EQ(ini.ReadString("roi", "paramform"), "roi");
    EXPECT_EQ(ini.ReadString("convolution", "paramform"), "convolution");
}

// Gives each test a desktop holding the shipped settings and a set of server images: a byte ramp,
// an RGB image, labelled blobs and a 16-bit grey image of the same size as the labels.
class ShippedDialogLines : public fe_tools_test::ToolSuite {
protected:
    void SetUp() override {
        desktop = Desktop(ShippedLines());
        // The order counts: the ramp is drawn before sdbyte is copied, so sdgray and sdgray16
        // carry it, and the blocks are drawn before they are labelled.
        for (const char* line : {"create sdbyte ByteImage 40 50", "ramppattern sdbyte 50 0 255",
                                 "create sdrgb RGB888Image 20 30", "create sdlabels Int16Image 40 50",
                                 "blockpattern sdlabels 2 2 6 7 1 20 20 ZeroImage", "labelblobs sdlabels EightConnected",
                                 "copy sdbyte sdgray", "convert sdgray sdgray16 Int16Image"}) {
            // The answer isn't checked here, but shown errors stay in the shell's list, so a
            // failed line makes the first ExpectNoError of the test fail.
            desktop->Exec(line);
        }
    }
    // No request was answered with an error.
    void ExpectNoError(const std::string& what) { EXPECT_EQ(desktop->Errors(), Strings{}) << what; }

    std::unique_ptr<fe_tools_test::FakeToolDesktop> desktop;
};

// Opens each mask dialog with its shipped defaults and presses Ok, then does the same for each
// mask in the convolution and rank libraries. Init, Show, an optional NameChosen and Ok follow in
// that order each time.
TEST_F(ShippedDialogLines, TheMaskDialogsLinesAndTheirLibraryMasks) {
    desktop->Show("sdbyte");
    ConvolutionDialog convolution(*desktop);
    // Empties the request log first, so that `sent` holds only what Ok sent. The assertion leaves
    // just this lambda, not the test, and guards the call to front. The `auto&` parameter lets the
    // three dialog classes share it.
    const auto run = [&](auto& dialog, const std::string& what) {
        desktop->Requests();
        dialog.OkClicked();
        const Strings sent = desktop->Requests();
        ASSERT_FALSE(sent.empty()) << what;
        ExpectNoError(what + ": " + sent.front());
    };
    convolution.Init();
    convolution.Show();
    run(convolution, "convolution");
    // With no destination set, the result is named after the source with %1 added, so sdbyte gives
    // sdbyte%1.
    EXPECT_EQ(desktop->shown.back(), "sdbyte%1 activated");
    for (const auto& name : MaskLibrary(desktop->Ini(), "convolution").Names()) {
        convolution.Init();
        convolution.Show();
        convolution.NameChosen(name);
        run(convolution, "convolution mask " + name);
    }
    TInitFile& ini = desktop->Ini();
    for (const auto& word : WordsToStringList(ini.ReadString("binmorphology", "operator"))) {
        BinMorphDialog dialog(*desktop);
        dialog.Init(word);
        dialog.Show();
        run(dialog, word);
    }
    for (const auto& word : WordsToStringList(ini.ReadString("rank", "operator"))) {
        RankDialog dialog(*desktop);
        dialog.Init(word);
        dialog.Show();
        run(dialog, word);
        // A rank operator's masks are looked up under its own section name, so each operator has
        // its own list to go through.
        for (const auto& name : MaskLibrary(ini, word).Names()) {
            dialog.Init(word);
            dialog.Show();
            dialog.NameChosen(name);
            run(dialog, word + " mask " + name);
        }
    }
    // The ROI dialog's line, sent as a script would.
    RoiScriptDialog roi(ini);
    // This dialog is given only the settings and no link. It takes a command line and returns the
    // edited one, so the test has to send that line itself.
    roi.SetCmdLine("roi sdbyte sdroi 0 0 10 10");
    roi.Show();
    roi.OkClicked();
    desktop->Exec(roi.GetNewCmdLine());
    ExpectNoError("roi script line");
}

// Runs the tools one after another on a single desktop. Errors add up over the whole test, so the
// first message that fails names the tool to look at.
TEST_F(ShippedDialogLines, TheToolsRequests) {
    // The reference stays usable after the later Show calls, which add windows and change only
    // which one is active. The lens and dynamic tools below still start on it.
    ImageWindowModel& byte = desktop->Show("sdbyte");
    RoiTool roi(*desktop, [] {});
    ASSERT_TRUE(roi.Start());
    roi.Show();
    roi.OkClicked();
    ExpectNoError("roi tool");
    for (const char* image : {"sdbyte", "sdrgb"}) {
        ImageWindowModel& window = desktop->Show(image);
        ThresholdTool tool(*desktop, [] {});
        ASSERT_TRUE(tool.Start(window));
        // The point (3, 3) lies inside both images, 40 by 50 and 20 by 30.
        tool.MouseAt(3, 3);
        tool.UpdateClicked();
        tool.AcceptClicked();
        tool.Close();
        ExpectNoError(std::string("threshold tool on ") + image);
    }
    for (const LensKind kind : {LensKind::FishEye, LensKind::OpticalCorrection}) {
        LensTool lens(*desktop, kind);
        lens.Start(byte);
        lens.Scrolled(0, 700);
        ExpectNoError(lens.Caption());
    }
    DynamicTool dynamic(*desktop);
    dynamic.Start(byte);
    for (const auto& tool : dynamic.Tools().items) {
        dynamic.ToolChosen(tool);
        ExpectNoError("dynamic tool " + tool);
    }
    ImageWindowModel& labels = desktop->Show("sdlabels");
    // Names the second image that the desktop reports as selected, for the grey-scale pass. It has
    // the 40 by 50 size of sdlabels.
    desktop->second = "sdgray16";
    for (const bool gray : {false, true}) {
        BlobAnalysisWindow blobs(*desktop, [] {}, [] {});
        ASSERT_TRUE(blobs.Start(labels, gray));
        blobs.SetAllClicked();
        blobs.AnalyseClicked();
        EXPECT_FALSE(blobs.Labels().empty());
        // Has to be set before ToFileClicked, because the desktop answers the save dialog with
        // this field.
        desktop->saveFile = desktop->file.Folder() + "shipped.csv";
        blobs.ToFileClicked();
        EXPECT_GT(blobs.FileLines().size(), 1u);
        blobs.Close();
        ExpectNoError(gray ? "grey-scale blob analysis" : "blob analysis");
    }
}

// A section whose source asks for it gets an empty window for the result first, at the active
// window's reduce factor; Ok then fills it.
TEST_F(ShippedDialogLines, ARunMakesTheResultWindowItsSectionAsksFor) {
    // Changes only the test's own settings, which were filled from the shipped lines.
    desktop->Ini().WriteString("convolution", "source", "copy");
    desktop->Show("sdbyte", 2);
    ConvolutionDialog convolution(*desktop);
    convolution.Init();
    convolution.Show();
    convolution.SetDest("sdconv");
    convolution.OkClicked();
    // The placeholder is 10 by 10 although the source is 40 by 50; only its reduce factor comes
    // from the active window.
    EXPECT_EQ(desktop->placeholders, Strings{"sdconv 10x10 r2"});
    ImageWindowModel* result = desktop->FindImageWindow("sdconv");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetImageType(), "ByteImage");
    // A factor of 2 shows that the result went into the placeholder window: DisplayImage finds it
    // by name and redraws it, whereas a new window would open at factor 1.
    EXPECT_EQ(result->GetReduceFactor(), 2);
    // A refused line is shown and the dialog goes on.
    convolution.Init();
    convolution.Show();
    // No image of this name was created, so the server refuses the line. The test needs only that
    // an error is shown and that OkClicked returns without throwing.
    convolution.SetSource("sdnothing");
    convolution.OkClicked();
    EXPECT_FALSE(desktop->Errors().empty());
}

}  // namespace
