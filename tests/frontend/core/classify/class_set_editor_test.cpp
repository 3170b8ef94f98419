// The class image set and class feature set editors against a fake request link.
#include <gtest/gtest.h>

#include <fstream>

#include "frontend/core/classify/class_set_editor.h"
#include "tests/frontend/core/classify/fake_class_desktop.h"

namespace fe_classify_test {
namespace {

using Korvane::ClassSetEditor;
using Kind = ClassSetEditor::Kind;
using Answer = Korvane::EditorPrompts::Answer;

// The two help numbers differ, so a test can tell which section an editor of a given kind has
// read: 710 for features, 720 for images. The script name under createcfs is the one a new editor
// shows before any script is selected.
const Strings kSetIni = {"[classfeatureset]", "help=710", "", "[classimageset]", "help=720", "",
                      "[createcfs]",       "name=x",   "scriptname=/scripts/features.qzs", ""};

// An editor on its own fake desktop. The desktop must stay declared before the editor: members are
// built in declaration order, and the editor is constructed from the desktop and sends its
// requests through it afterwards.
struct Editor {
    explicit Editor(Kind kind) : desktop(kSetIni), editor(desktop, kind, nullptr) {}
    FakeClassDesktop desktop;
    ClassSetEditor editor;
};

TEST(FeClassSetEditor, StartsEmptyAndModified) {
    Editor f(Kind::Feature);
    EXPECT_EQ(f.editor.HelpContext(), 710);
    EXPECT_EQ(f.editor.ScriptName(), "/scripts/features.qzs");
    EXPECT_TRUE(f.editor.Modified());
    EXPECT_TRUE(f.editor.ClassTableEnabled());
    EXPECT_FALSE(f.editor.ImageTableEnabled());
    EXPECT_EQ(f.editor.Classes().Heading(), (Strings{"name", "id", "nr images"}));
    EXPECT_EQ(f.editor.Features().Heading(), (Strings{"name", "id", "value"}));
    Editor i(Kind::Image);
    EXPECT_EQ(i.editor.HelpContext(), 720);
    EXPECT_EQ(i.editor.Caption(), "Class Image Set");
    // Take hands out the requests recorded since the last Take. Building an editor sends none,
    // because the set does not exist until Created or Opened is called.
    EXPECT_TRUE(i.desktop.Take().empty());
}

TEST(FeClassSetEditor, TheFirstClassFillsRowOneTheSecondAddsARow) {
    Editor e(Kind::Feature);
    e.editor.Created("shapes  (Class feature set of ByteImage)", "shapes", "two classes");
    e.editor.AddClassClicked();
    // The refused click only reports the error. It leaves no request behind, as the Take at the
    // end of the test lists just the two named classes.
    EXPECT_EQ(e.desktop.Errors(), (Strings{"empty field for add class"}));
    // Queued answers are used up one per request, so the first class gets id 0 and the second id
    // 1. These become the id column of the grid.
    e.desktop.queues["cfs_addclass"] = {"0", "1"};
    e.editor.ClassNameEdited("squares");
    e.editor.AddClassClicked();
    // The count is 1 and not 2: the first class takes over the empty row already in the grid, and
    // only the next one appends a row.
    EXPECT_EQ(e.editor.Classes().RowCount(), 1);
    EXPECT_EQ(e.editor.Classes().Row(1), (Strings{"squares", "0", "0"}));
    EXPECT_TRUE(e.editor.ImageTableEnabled());
    EXPECT_TRUE(e.editor.ClassNameEdit().empty());
    e.editor.ClassNameEdited("bars");
    e.editor.AddClassClicked();
    EXPECT_EQ(e.editor.Classes().RowCount(), 2);
    EXPECT_EQ(e.editor.Classes().Row(2), (Strings{"bars", "1", "0"}));
    EXPECT_EQ(e.editor.Classes().Selected(), 2);
    // A class without images shows no image: nothing else is asked.
    EXPECT_EQ(e.desktop.Take(), (Strings{"cfs_addclass shapes squares", "cfs_addclass shapes bars"}));
}

// The server has no values for a class without images; a refused request still leaves a set
// read from its file unchanged.
TEST(FeClassSetEditor, AFeatureSetWhoseFirstClassIsEmptyOpensWithoutValues) {
    Editor e(Kind::Feature);
    // A table answer is a count followed by name and id pairs, here two classes: empty with id 0
    // and full with id 1. An answer's key may be the bare command or the command with its
    // arguments, which lets the two image counts below differ.
    e.desktop.answers["cfs_getclasstab"] = "2 empty 0 full 1";
    e.desktop.answers["cfs_nrofimages /s/b.cfs empty"] = "0";
    e.desktop.answers["cfs_nrofimages /s/b.cfs full"] = "4";
    e.desktop.answers["cfs_getfeaturenametab"] = "1 area 0";
    e.editor.Opened(Korvane::ClassFeatureSetFile{"/s/b.cfs", "b.cfs  (Class feature set of ByteImage)", "", ""});
    // Opening selects the first class. It has 0 images, so neither an image nor feature values are
    // requested, although the second class has 4. The feature names are still read, which gives a
    // row with an empty value.
    EXPECT_EQ(e.desktop.Take(), (Strings{"cfs_getclasstab /s/b.cfs", "cfs_nrofimages /s/b.cfs empty",
                                         "cfs_nrofimages /s/b.cfs full", "cfs_getfeaturenametab /s/b.cfs"}));
    EXPECT_EQ(e.editor.Features().Row(1), (Strings{"area", "0", ""}));
    EXPECT_FALSE(e.editor.Modified());
    // A failing entry is the whole request text. The exception leaves Opened, and the modified
    // flag keeps the false it got from the successful open before.
    e.desktop.failing.insert("cfs_getclasstab /s/c.cfs");
    EXPECT_THROW(e.editor.Opened(Korvane::ClassFeatureSetFile{"/s/c.cfs", "c.cfs", "", ""}), Korvane::EServerInterface);
    EXPECT_FALSE(e.editor.Modified());
}

TEST(FeClassSetEditor, AFeatureSetOpenedFromItsFileLoadsClassesAndFeatures) {
    Editor e(Kind::Feature);
    e.desktop.answers["cfs_getclasstab"] = "2 squares 0 bars 1";
    e.desktop.answers["cfs_nrofimages /s/a.cfs squares"] = "3";
    e.desktop.answers["cfs_nrofimages /s/a.cfs bars"] = "0";
    e.desktop.answers["cfs_getfeaturenametab"] = "2 area 0 height 1";
    // A count and then one value per feature, in the order of the feature name table: 120 goes to
    // area and 8 to height.
    e.desktop.answers["cfs_getfeaturesimage"] = "2 120 8";
    Korvane::ClassFeatureSetFile file{"/s/a.cfs", "a.cfs  (Class feature set of ByteImage)", "info", "/s/f.qzs"};
    e.editor.Opened(file);
    // The order matters: the image counts decide whether there is an image to show, the image is
    // fetched under a temporary name, drawn and deleted, and then the features follow. On opening,
    // the pair of feature requests is expected twice; a scroll sends it once.
    EXPECT_EQ(e.desktop.Take(), (Strings{"cfs_getclasstab /s/a.cfs", "cfs_nrofimages /s/a.cfs squares",
                                         "cfs_nrofimages /s/a.cfs bars", "cfs_getimage /s/a.cfs __tmpCFSimage squares 0",
                                         "picture __tmpCFSimage 200x200", "delete __tmpCFSimage",
                                         "cfs_getfeaturenametab /s/a.cfs", "cfs_getfeaturesimage /s/a.cfs squares 0",
                                         "cfs_getfeaturenametab /s/a.cfs", "cfs_getfeaturesimage /s/a.cfs squares 0"}));
    const ClassSetEditor& w = e.editor;
    EXPECT_FALSE(w.Modified());
    EXPECT_EQ(w.Caption(), "a.cfs  (Class feature set of ByteImage)");
    EXPECT_EQ(w.ScriptName(), "/s/f.qzs");
    EXPECT_EQ(w.ClassCount(), 2);
    // The scroll bar holds image indexes, which start at 0, so three images give a maximum of 3 -
    // 1 = 2.
    EXPECT_EQ(w.ScrollMaximum(), 2);
    EXPECT_EQ(w.ImageIndex(), "0");
    EXPECT_EQ(w.Features().Row(1), (Strings{"area", "0", "120"}));
    EXPECT_EQ(w.Features().Row(2), (Strings{"height", "1", "8"}));
    EXPECT_EQ(w.ImagePicture().height, 200);

    // Scrolling shows the next image with its features.
    e.editor.ImageScrolled(2);
    EXPECT_EQ(e.desktop.Take(), (Strings{"cfs_getimage /s/a.cfs __tmpCFSimage squares 2",
                                         "picture __tmpCFSimage 200x200", "delete __tmpCFSimage",
                                         "cfs_getfeaturenametab /s/a.cfs", "cfs_getfeaturesimage /s/a.cfs squares 2"}));
    EXPECT_EQ(w.ImageIndex(), "2");

    // The class without images: no picture, nothing removed, still unmodified.
    e.editor.ClassRowClicked(2);
    // The count read on opening already says that bars has 0 images, so the click clears picture
    // and index without asking the server.
    EXPECT_TRUE(e.desktop.Take().empty());
    EXPECT_EQ(w.ImagePicture().height, 0);
    EXPECT_TRUE(w.ImageIndex().empty());
    // With no image on display there is no index to send. The click must do nothing at all, not
    // even mark the set as modified.
    e.editor.RemoveImageClicked();
    EXPECT_TRUE(e.desktop.Take().empty());
    EXPECT_FALSE(w.Modified());
}

TEST(FeClassSetEditor, ImagesAddedAndRemoved) {
    Editor e(Kind::Image);
    e.editor.Created("cars  (Class image set of ByteImage)", "cars", "i", "0", "0");
    e.desktop.answers["cis_addclass"] = "0";
    e.editor.ClassNameEdited("sedan");
    e.editor.AddClassClicked();
    e.desktop.Take();
    // The image to add is the desktop's second selected one. None is set yet, so the click ends in
    // an error; the Take after the next click shows that no request was sent for it.
    e.editor.AddImageClicked();
    EXPECT_EQ(e.desktop.Errors().back(), "use 2nd selected to select image");
    e.desktop.second = "car1";
    // The answer to an add is the index of the new image, not a count. Index 1 is fetched and
    // shown, becomes the scroll maximum and position, and gives the class an image count of 1 + 1
    // = 2.
    e.desktop.answers["cis_addimage"] = "1";
    e.desktop.answers["getheight __tmpCISimage"] = "64";
    e.desktop.answers["getwidth __tmpCISimage"] = "32";
    e.desktop.answers["cis_getminpixel"] = "0";
    e.desktop.answers["cis_getmaxpixel"] = "255";
    e.editor.AddImageClicked();
    // The picture is scaled so that its longer side fills the box of 180 and the proportions stay:
    // height 64 becomes 180 and width 32 becomes 32 * 180 / 64 = 90. The size is written height
    // first.
    EXPECT_EQ(e.desktop.Take(), (Strings{"cis_addimage cars car1 sedan", "cis_getimage cars __tmpCISimage sedan 1",
                                         "getheight __tmpCISimage", "getwidth __tmpCISimage",
                                         "picture __tmpCISimage 180x90", "delete __tmpCISimage",
                                         "cis_getminpixel cars", "cis_getmaxpixel cars"}));
    const ClassSetEditor& w = e.editor;
    // The size edits show the image on display (a set without a size check).
    EXPECT_EQ(w.ImageHeight() + "x" + w.ImageWidth(), "64x32");
    EXPECT_EQ(w.MinPixel() + " " + w.MaxPixel(), "0 255");
    EXPECT_EQ(w.ScrollMaximum(), 1);
    EXPECT_EQ(w.ScrollPosition(), 1);
    EXPECT_EQ(w.Classes().Cell(1, 2), "2");
    // A square image fills the box.
    e.desktop.answers["getwidth __tmpCISimage"] = "64";
    // The answer to a removal is the number of images left, unlike the index that an add returns.
    // One left means that the last index is 0, so image 0 is shown next.
    e.desktop.answers["cis_removeimage"] = "1";
    e.editor.RemoveImageClicked();
    EXPECT_EQ(e.desktop.Take(), (Strings{"cis_removeimage cars sedan 1", "cis_getimage cars __tmpCISimage sedan 0",
                                         "getheight __tmpCISimage", "getwidth __tmpCISimage",
                                         "picture __tmpCISimage 180x180", "delete __tmpCISimage",
                                         "cis_getminpixel cars", "cis_getmaxpixel cars"}));
    EXPECT_EQ(w.ScrollMaximum(), 0);
    EXPECT_EQ(w.ScrollPosition(), 0);
    EXPECT_EQ(w.ImageIndex(), "0");
    // The last image removed resets the picture and the scroll bar.
    e.desktop.answers["cis_removeimage"] = "0";
    e.editor.RemoveImageClicked();
    EXPECT_EQ(e.desktop.Take(), (Strings{"cis_removeimage cars sedan 0"}));
    EXPECT_EQ(w.Classes().Cell(1, 2), "0");
    EXPECT_EQ(w.ImagePicture().height, 0);
    EXPECT_TRUE(w.ImageIndex().empty());
    // With no image left, count - 1 would give -1, so the bar goes back to a maximum of 1 with its
    // position at 0.
    EXPECT_EQ(w.ScrollMaximum(), 1);
    EXPECT_EQ(w.ScrollPosition(), 0);
}

TEST(FeClassSetEditor, ExtractSendsTheSetNameInDoubleQuotes) {
    Editor e(Kind::Image);
    // The name holds a space on purpose: without the quotes the extract request would fall apart
    // into one argument too many.
    e.editor.Created("c", "/my sets/cars.cis", "");
    e.desktop.answers["cis_addclass"] = "0";
    e.editor.ClassNameEdited("sedan");
    e.editor.AddClassClicked();
    e.desktop.Take();
    e.editor.ExtractImageClicked();
    EXPECT_EQ(e.desktop.Errors(), (Strings{"empty field for extract image name"}));
    e.editor.ExtractImageEdited("one");
    e.editor.ExtractImageClicked();
    // The request ends in a space because the image index is its last argument and is empty: the
    // class has no images. The extracted image is then activated on the display.
    EXPECT_EQ(e.desktop.Take(), (Strings{"cis_getimage \"/my sets/cars.cis\" one sedan ", "display one activated"}));
    Editor plain(Kind::Feature);
    plain.editor.Created("c", "/s/a.cfs", "");
    plain.editor.ExtractImageEdited("two");
    plain.editor.ExtractImageClicked();
    // Here there is no class either, so both the class name and the index are empty and two spaces
    // remain at the end.
    EXPECT_EQ(plain.desktop.Take()[0], "cfs_getimage \"/s/a.cfs\" two  ");
}

TEST(FeClassSetEditor, FeaturesAndTheirScript) {
    Editor e(Kind::Feature);
    e.editor.Created("c", "/s/a.cfs", "");
    e.editor.AddFeatureClicked();
    EXPECT_EQ(e.desktop.Errors(), (Strings{"empty field for add feature"}));
    e.desktop.queues["cfs_addfeature"] = {"0", "1"};
    e.editor.FeatureNameEdited("area");
    e.editor.AddFeatureClicked();
    e.editor.FeatureNameEdited("height");
    e.editor.AddFeatureClicked();
    EXPECT_EQ(e.editor.Features().Row(2), (Strings{"height", "1", ""}));
    EXPECT_EQ(e.editor.Features().Selected(), 2);
    // After a removal the grid is filled from the server's table and not by dropping the row, so
    // this answer decides what is left: area alone. Height is the one removed, since the feature
    // added last is selected.
    e.desktop.answers["cfs_getfeaturenametab"] = "1 area 0";
    e.editor.RemoveFeatureClicked();
    EXPECT_EQ(e.desktop.Take(), (Strings{"cfs_addfeature /s/a.cfs area", "cfs_addfeature /s/a.cfs height",
                                         "cfs_removefeature /s/a.cfs height", "cfs_getfeaturenametab /s/a.cfs"}));
    EXPECT_EQ(e.editor.FeatureCount(), 1);

    // Select: the set's script name, modified also when refused.
    e.editor.Save();
    ASSERT_FALSE(e.editor.Modified());
    e.desktop.Take();
    e.desktop.openFiles = {"/scripts/other.qzs"};
    e.desktop.failing = {"cfs_setscriptname /s/a.cfs /scripts/other.qzs"};
    e.editor.SelectScriptClicked();
    EXPECT_EQ(e.editor.ScriptName(), "/scripts/other.qzs");
    EXPECT_TRUE(e.editor.Modified());
    // The dialog starts at the script named before.
    EXPECT_EQ(e.desktop.openDialogs.back().second, "/scripts/features.qzs");

    // Execute loads the script, computes every image's features and removes the script.
    e.desktop.failing.clear();
    e.desktop.Take();
    e.editor.ExecuteClicked();
    EXPECT_EQ(e.desktop.Take(), (Strings{"laddscript __iscriptCFS /scripts/other.qzs", "cfs_calcfeatures /s/a.cfs __iscriptCFS",
                                         "removescript __iscriptCFS", "cfs_getfeaturenametab /s/a.cfs"}));
    EXPECT_EQ(e.desktop.Ini().ReadString("createcfs", "scriptname"), "/scripts/other.qzs");
    // Its failures are not caught: the first one ends the sequence.
    e.desktop.failing = {"cfs_calcfeatures /s/a.cfs __iscriptCFS"};
    // Because the calculation fails, removescript is not sent: the failed request is the last one
    // recorded. A failed request is recorded like any other.
    EXPECT_THROW(e.editor.ExecuteClicked(), Korvane::EServerInterface);
    EXPECT_EQ(e.desktop.Take().back(), "cfs_calcfeatures /s/a.cfs __iscriptCFS");
}

TEST(FeClassSetEditor, AServerElsewhereGetsTheScriptText) {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/fe_cfs_script_XXXXXX";
    const std::string folder = std::string(mkdtemp(pattern)) + "/";
    std::ofstream(folder + "f.qzs") << "area = 1\r\nheight = 2\n";
    Editor e(Kind::Feature);
    e.editor.Created("c", "s", "");
    // A server on another machine cannot open a path of this one, so Execute reads the file itself
    // and sends its text with setscript instead of naming the file with laddscript. The line end
    // \r\n arrives as \n.
    e.desktop.local = false;
    e.desktop.openFiles = {folder + "f.qzs"};
    e.editor.SelectScriptClicked();
    e.desktop.Take();
    e.editor.ExecuteClicked();
    EXPECT_EQ(e.desktop.Take()[0], "setscript __iscriptCFS area = 1\nheight = 2\n");
    std::filesystem::remove_all(folder);
    // Only the path was remembered from the selection, so the text is read anew at each Execute.
    // With the file gone the read fails, and that surfaces as the same exception as a refused
    // request.
    EXPECT_THROW(e.editor.ExecuteClicked(), Korvane::EServerInterface);
}

TEST(FeClassSetEditor, SaveAndSaveAs) {
    for (const Kind kind : {Kind::Image, Kind::Feature}) {
        Editor e(kind);
        const std::string p = kind == Kind::Image ? "cis_" : "cfs_";
        e.editor.Created("set  (Class image set of ByteImage)", "set", "");
        e.desktop.saveFile = "/s/new.cis";
        e.editor.SaveAs();
        // The set is written under its old name and then renamed to the path. From here on its
        // name on the server equals its file, which is why the later Save sends the same path
        // twice.
        EXPECT_EQ(e.desktop.Take(), (Strings{p + "writetofile set /s/new.cis", p + "rename set /s/new.cis"}));
        EXPECT_EQ(e.desktop.saveDialogs.back().filterIndex, kind == Kind::Image ? 7 : 6);
        EXPECT_EQ(e.desktop.saveDialogs.back().defaultExtension, kind == Kind::Image ? "cis" : "cfs");
        EXPECT_EQ(e.editor.Name(), "/s/new.cis");
        // The caption keeps the part in parentheses and replaces the name before it with the file
        // name without its folder, followed by three spaces instead of two.
        EXPECT_EQ(e.editor.Caption(), "new.cis   (Class image set of ByteImage)");
        EXPECT_FALSE(e.editor.Modified());
        e.editor.ClassNameEdited("a");
        e.editor.AddClassClicked();
        e.desktop.Take();
        e.desktop.failing = {p + "writetofile /s/new.cis /s/new.cis"};
        e.editor.Save();
        // A refused write must leave the set modified; otherwise closing would no longer ask and
        // the added class would be lost.
        EXPECT_TRUE(e.editor.Modified());
        e.desktop.failing.clear();
        e.editor.Save();
        EXPECT_FALSE(e.editor.Modified());
    }
}

TEST(FeClassSetEditor, TheCloseQuestionOfANewSet) {
    Editor e(Kind::Feature);
    e.editor.Created("fresh  (Class feature set of ByteImage)", "fresh", "");
    // Replies are used in order. Cancel keeps the window open and changes nothing, so the same
    // question comes again; No lets it close without writing.
    e.desktop.replies = {Answer::Cancel, Answer::No};
    EXPECT_FALSE(e.editor.CloseQuery());
    EXPECT_TRUE(e.editor.CloseQuery());
    EXPECT_EQ(e.desktop.questions, (Strings{"save class feature set: fresh (Cancel)", "save class feature set: fresh (Cancel)"}));
    EXPECT_TRUE(e.desktop.Take().empty());
    Editor y(Kind::Image);
    y.editor.Created("c", "fresh", "");
    // No reply is queued here, and the set is written before the window may close. The set has no
    // path yet, so its name serves as the file name too.
    EXPECT_TRUE(y.editor.CloseQuery());
    EXPECT_EQ(y.desktop.questions, (Strings{"save class image set: fresh (Cancel)"}));
    EXPECT_EQ(y.desktop.Take(), (Strings{"cis_writetofile fresh fresh"}));
}

}  // namespace
}  // namespace fe_classify_test
