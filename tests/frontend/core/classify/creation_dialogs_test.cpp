// The four creation dialogs against a fake request link, and the windows they start.
#include <gtest/gtest.h>

#include "frontend/core/classify/class_set_editor.h"
#include "frontend/core/classify/classifier_window.h"
#include "frontend/core/classify/creation_dialogs.h"
#include "tests/frontend/core/classify/fake_class_desktop.h"

namespace fe_classify_test {
namespace {

using Korvane::ClassifierCreation;
using Korvane::CreateClassifierDialog;
using Korvane::CreateClassSetDialog;
using Outcome = CreateClassifierDialog::Outcome;

// One section for each dialog kind, named after what that dialog creates, with an empty line
// between sections. In imagetype and biasnodes the first word is the value in force: "Int16Image
// ByteImage Int16Image" makes the feature set dialog send Int16Image. The tests below compare
// whole request lines built from these values, so changing one here changes the expected requests
// too.
const Strings kCreateIni = {"[createcis]", "help=30", "name=cars", "info=sedans", "imagetype=ByteImage ByteImage Int16Image",
                            "height=0",    "width=0", "",
                            "[createcfs]", "name=shapes", "info=blobs", "imagetype=Int16Image ByteImage Int16Image",
                            "scriptname=/s/f.qzs", "",
                            "[createbpn]", "name=/c/net.bpn", "cis=/s/train.cis", "size1=8", "size2=0",
                            "biasnodes=NoBias NoBias BiasNodes", "",
                            "[createfeatbpn]", "name=/c/f.bpn", "cfs=/s/train.cfs", "size1=4", "size2=2",
                            "biasnodes=BiasNodes NoBias BiasNodes", ""};

TEST(FeCreateDialogs, AClassImageSetWithoutSizeCheck) {
    FakeClassDesktop desktop(kCreateIni);
    // The flag picks the kind: false reads [createcis] and sends cis_create, true reads
    // [createcfs] and sends cfs_create.
    CreateClassSetDialog dialog(desktop, false);
    EXPECT_EQ(dialog.HelpContext(), 30);
    EXPECT_EQ(dialog.name + " " + dialog.info + " " + dialog.imageType.text + " " + dialog.height + " " + dialog.width,
              "cars sedans ByteImage 0 0");
    dialog.name = "trucks";
    const auto made = dialog.Create();
    ASSERT_TRUE(made.has_value());
    // The request puts the type before the info, unlike the order of the edits, and ends with
    // height and width, here "0 0".
    EXPECT_EQ(desktop.Take(), (Strings{"cis_create trucks ByteImage sedans 0 0"}));
    EXPECT_EQ(made->caption, "trucks  (Class image set of ByteImage)");
    // A successful creation writes the edits back to the section, so the next dialog starts from
    // "trucks" and not from "cars".
    EXPECT_EQ(desktop.Ini().ReadString("createcis", "name"), "trucks");
    // The editor starts modified, so closing it asks.
    Korvane::ClassSetEditor editor(desktop, Korvane::ClassSetEditor::Kind::Image, nullptr);
    // The editor is filled from the creation's result alone; no set is read back through the link.
    editor.Created(made->caption, made->name, made->info, made->height, made->width);
    EXPECT_EQ(editor.ImageHeight() + "x" + editor.ImageWidth(), "0x0");
    EXPECT_TRUE(editor.Modified());
}

TEST(FeCreateDialogs, ARefusedCreationOpensNothingAndKeepsTheSection) {
    FakeClassDesktop desktop(kCreateIni);
    CreateClassSetDialog dialog(desktop, true);
    dialog.name = "dup";
    // A failure is matched on the whole request, so this line also pins its spelling: name, type
    // and info, with no height or width for a feature set.
    desktop.failing = {"cfs_create dup Int16Image blobs"};
    EXPECT_FALSE(dialog.Create().has_value());
    EXPECT_EQ(desktop.Errors().size(), 1u);
    // The section is written only after the request succeeded, so the old name survives the
    // refusal.
    EXPECT_EQ(desktop.Ini().ReadString("createcfs", "name"), "shapes");
    desktop.failing.clear();
    // An info with a space has to travel as one argument, so the request quotes it, while the
    // initialisation file keeps it without quotes.
    dialog.info = "two words";
    const auto made = dialog.Create();
    ASSERT_TRUE(made.has_value());
    // The refused request was recorded as well, so the list holds two lines and only the last one
    // is the creation that succeeded.
    EXPECT_EQ(desktop.Take().back(), "cfs_create dup Int16Image \"two words\"");
    EXPECT_EQ(made->caption, "dup  (Class feature set of Int16Image)");
    EXPECT_EQ(desktop.Ini().ReadString("createcfs", "info"), "two words");
    // The script name line stays after the name line.
    EXPECT_EQ(desktop.Ini().ReadString("createcfs", "scriptname"), "/s/f.qzs");
}

TEST(FeCreateDialogs, AnImageClassifierOfImagesOf32By24HasAnInputPerPixel) {
    FakeClassDesktop desktop(kCreateIni);
    CreateClassifierDialog dialog(desktop, false);
    EXPECT_EQ(dialog.Caption(), std::string("Create Image BPN"));
    // Keyed by first word, because each request also carries the name of the set. The class table
    // gives the count first and then name and number pairs, so "3 a 0 b 1 c 2" means three
    // classes.
    desktop.answers = {{"cis_readfromfile", "ByteImage"}, {"cis_getimageheight", "32"}, {"cis_getimagewidth", "24"},
                       {"cis_getminpixel", "0"},          {"cis_getmaxpixel", "255"},   {"cis_getclasstab", "3 a 0 b 1 c 2"}};
    ClassifierCreation made;
    ASSERT_EQ(dialog.Create(made), Outcome::Created);
    // The training set is read under a name derived from the classifier's own, which keeps the
    // sets of two classifiers apart.
    const std::string set = "__train_cis_for_/c/net.bpn";
    // The order matters: the set is read first, then asked for its measures, and only then can the
    // classifier be created from them. The inputs are 32 * 24 = 768, followed by the sizes 8 and
    // 0, the 3 classes, the bias choice and the pixel range 0 to 255.
    EXPECT_EQ(desktop.Take(), (Strings{"cis_readfromfile " + set + " /s/train.cis", "cis_getimageheight " + set,
                                       "cis_getimagewidth " + set, "cis_getminpixel " + set, "cis_getmaxpixel " + set,
                                       "cis_getclasstab " + set,
                                       "bpn_createimageclassifier /c/net.bpn ByteImage 768 8 0 3 NoBias 0 255",
                                       "bpn_setnamelearnset /c/net.bpn \"/s/train.cis\""}));
    EXPECT_EQ(made.nrInputs, "768");
    Korvane::ClassifierWindow window(desktop, nullptr);
    window.Created(made);
    EXPECT_EQ(window.Caption(), "/c/net.bpn  (BPN image classifier)");
    EXPECT_EQ(window.Edit().nrInputs, "768");
    EXPECT_EQ(window.Edit().nrClasses, "3");
    EXPECT_EQ(window.Edit().minPixel + " " + window.Edit().maxPixel, "0 255");
    // Training and evaluation both start on the one set that the dialog read.
    EXPECT_EQ(window.TrainSetName(), set);
    EXPECT_EQ(window.EvalSetName(), set);
    EXPECT_TRUE(window.State().start);
    EXPECT_FALSE(window.State().resize || window.State().selectFeaturesGroup);
    EXPECT_TRUE(window.ClassifierModified());
    EXPECT_EQ(desktop.Ini().ReadString("createbpn", "cis"), "/s/train.cis");
}

TEST(FeCreateDialogs, AFeatureClassifierTakesTheSetsFeaturesAndSelection) {
    FakeClassDesktop desktop(kCreateIni);
    CreateClassifierDialog dialog(desktop, true);
    EXPECT_EQ(dialog.Caption(), std::string("CreateFeatBPNForm"));
    // Class numbers start at 0, so a highest number of 1 gives 2 classes. The selection has one
    // character for each feature, in table order: "101" takes area and width and leaves height
    // out, which agrees with the 2 selected features.
    desktop.answers = {{"cfs_readfromfile", "ByteImage"},      {"cfs_maxclassid", "1"},
                       {"cfs_getnrselectedfeatures", "2"},      {"cfs_getfeaturenametab", "3 area 0 height 1 width 2"},
                       {"cfs_getselecttab", "101"}};
    ClassifierCreation made;
    ASSERT_EQ(dialog.Create(made), Outcome::Created);
    const std::string set = "__train_cfs_for_/c/f.bpn";
    // Unlike the image request, this one names the set itself and passes neither input nor class
    // counts; those are asked for to fill the window.
    EXPECT_EQ(desktop.Take(), (Strings{"cfs_readfromfile " + set + " /s/train.cfs", "cfs_maxclassid " + set,
                                       "cfs_getnrselectedfeatures " + set, "cfs_getfeaturenametab " + set,
                                       "cfs_getselecttab " + set,
                                       "bpn_createfeatureclassifier /c/f.bpn " + set + " 4 2 BiasNodes",
                                       "bpn_setnamelearnset /c/f.bpn \"/s/train.cfs\""}));
    Korvane::ClassifierWindow window(desktop, nullptr);
    window.Created(made);
    EXPECT_EQ(window.GetMode(), Korvane::ClassifierWindow::FeatureMode);
    EXPECT_EQ(window.Edit().nrClasses, "2");
    // The inputs follow the 2 selected features, not the 3 the set has.
    EXPECT_EQ(window.Edit().nrInputs, "2");
    EXPECT_EQ(window.SelectList().items, (Strings{"area", "height", "width"}));
    EXPECT_EQ(window.SelectList().checked, (std::vector<bool>{true, false, true}));
    // The second list starts with the same selection as the first.
    EXPECT_EQ(window.OptSelectList().checked, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(window.State().scriptGroup && window.State().selectFeaturesGroup);
    EXPECT_FALSE(window.State().pixelRange || window.State().resize || window.State().select);
    EXPECT_TRUE(window.State().start);
    // A selection shorter than the features counts the missing characters as "0".
    made.selection = "1";
    Korvane::ClassifierWindow shorter(desktop, nullptr);
    shorter.Created(made);
    // With "1" only area has a character, so height and width come out unchecked.
    EXPECT_EQ(shorter.SelectList().checked, (std::vector<bool>{true, false, false}));
}

TEST(FeCreateDialogs, TheNameCheckAndTheFailures) {
    FakeClassDesktop desktop(kCreateIni);
    CreateClassifierDialog dialog(desktop, true);
    ClassifierCreation made;
    // A single space is refused before anything is sent, so the list of requests stays empty.
    dialog.name = " ";
    EXPECT_EQ(dialog.Create(made), Outcome::Refused);
    EXPECT_EQ(desktop.Errors(), (Strings{"empty file name"}));
    EXPECT_TRUE(desktop.Take().empty());
    // Any other name goes as typed; a refused request closes the dialog, the set read stays.
    dialog.name = "";
    // The empty name leaves two spaces in a row in the request and a set name that ends at its
    // prefix. The text has to match exactly, or the request would succeed.
    desktop.failing = {"bpn_createfeatureclassifier  __train_cfs_for_ 4 2 BiasNodes"};
    EXPECT_EQ(dialog.Create(made), Outcome::Closed);
    // Five requests read and query the set and the sixth is the refused creation; the learn set's
    // name is not sent after it.
    EXPECT_EQ(desktop.Take().size(), 6u);
    // As with the sets, a failed creation leaves the section unchanged.
    EXPECT_EQ(desktop.Ini().ReadString("createfeatbpn", "name"), "/c/f.bpn");
    // Cancelling the file dialog of a double click leaves the edit as it was.
    dialog.SetFileDoubleClicked();
    EXPECT_EQ(dialog.setFile, "/s/train.cfs");
    // The dialog was opened even though no file came back, and the filter follows the kind of
    // classifier.
    EXPECT_EQ(desktop.openDialogs.back().first.front().first, "Class featureset (*.cfs)");
    desktop.openFiles = {"/s/other.cfs"};
    dialog.SetFileDoubleClicked();
    EXPECT_EQ(dialog.setFile, "/s/other.cfs");
}

}  // namespace
}  // namespace fe_classify_test
