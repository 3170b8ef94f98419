// The classifier window against a fake request link: its sets and files, the net made anew, the
// feature selection, the training loop with its history, the evaluation details, the
// classification and the optimiser.
#include <gtest/gtest.h>

#include "frontend/core/classify/classifier_window.h"
#include "frontend/core/graph/plot_canvas.h"
#include "tests/frontend/core/classify/fake_class_desktop.h"
#include "tests/frontend/core/graph/recording_plot.h"

namespace fe_classify_test {
namespace {

using Korvane::ClassifierWindow;
using Answer = Korvane::EditorPrompts::Answer;

// The settings of both modes, each prefix's keys in the order the window reads them.
Strings ClassifierIni() {
    Strings lines = {"[bpnclassifier]", "help=740"};
    // One value per setting, in the order of the ClassifierSetting enumeration, 28 in all. The
    // loop indexes the list without a range check, so it must be at least kClassifierSettings
    // long. The entries for details and bias start with the current choice, followed by the items
    // of the list: "NoBias NoBias BiasNodes" selects NoBias out of NoBias and BiasNodes.
    const Strings values = {"30", "10", "0.001", "0.5", "0.1", "0.6", "extracted", "LowDetails NoDetails LowDetails HighDetails",
                            "NoBias NoBias BiasNodes", "0.5", "-0.2", "0.2", "/s/f.qzs", "2", "10", "0", "4", "0.1", "0.9",
                            "0", "0.5", "8", "100", "0.6", "5", "0.001", "0.0001", "0.01"};
    for (const char* prefix : {"C_", "F_"}) {
        for (int i = 0; i < Korvane::kClassifierSettings; ++i) {
            lines.push_back(prefix + std::string(Korvane::ClassifierSettingKey(static_cast<Korvane::ClassifierSetting>(i))) +
                            "=" + values[static_cast<std::size_t>(i)]);
        }
    }
    lines.push_back("");
    return lines;
}

// A classifier window on its own fake desktop. As the window is constructed from the desktop and
// keeps using it, the desktop must stay declared first.
struct Classifier {
    Classifier() : desktop(ClassifierIni()), window(desktop, nullptr) {}
    // An image classifier of a training file that also serves for evaluation.
    void MakeImage(const std::string& name = "/c/net.bpn") {
        Korvane::ClassifierCreation made;
        made.name = name;
        made.caption = "net.bpn  (BPN image classifier)";
        made.setFile = "/s/train.cis";
        // The name of a set on the server is a fixed prefix plus the classifier's name. Renaming
        // the classifier therefore means renaming its sets, and the tests below spell these names
        // out.
        made.setName = "__train_cis_for_" + name;
        made.imageType = "ByteImage";
        made.nrInputs = "768";
        made.nrClasses = "2";
        made.size1 = "8";
        made.size2 = "0";
        made.bias = "NoBias";
        window.Created(made);
        // Drops whatever Created has sent, so that a test sees just the requests of its own steps.
        desktop.Take();
    }
    // The selection has one digit per feature in the order of the list, so "0110" picks height and
    // width. The number of inputs is fixed at 2 below, so another selection passed here should
    // also hold two ones.
    void MakeFeature(const std::string& selection = "0110") {
        Korvane::ClassifierCreation made;
        made.featureMode = true;
        made.name = "/c/f.bpn";
        made.setFile = "/s/train.cfs";
        made.setName = "__train_cfs_for_/c/f.bpn";
        made.imageType = "ByteImage";
        made.features = {"area", "height", "width", "holes"};
        made.selection = selection;
        made.nrInputs = "2";
        made.nrClasses = "2";
        made.size1 = "4";
        made.size2 = "0";
        made.bias = "NoBias";
        window.Created(made);
        desktop.Take();
    }
    FakeClassDesktop desktop;
    ClassifierWindow window;
};

TEST(FeClassifier, SettingsOfTheModeReadAndWrittenInTableOrder) {
    Classifier c;
    c.window.SetMode(ClassifierWindow::ImageMode);
    EXPECT_EQ(c.window.HelpContext(), 740);
    EXPECT_EQ(c.window.Edit().maxNrEpochs, "30");
    EXPECT_EQ(c.window.Edit().learnRate, "0.5");
    // "learnrate" stands before "learnratelow": each key finds its own line.
    EXPECT_EQ(c.window.Edit().learnRateLow, "0.1");
    EXPECT_EQ(c.window.Edit().momentumHigh, "0.5");
    EXPECT_EQ(c.window.EvalDetails().text, "LowDetails");
    EXPECT_EQ(c.window.BiasNodes().items, (Strings{"NoBias", "BiasNodes"}));
    EXPECT_EQ(c.window.Edit().microP, "0.01");
    EXPECT_FALSE(c.window.State().selectFeaturesGroup || c.window.State().featuresGroup ||
                 c.window.State().bestFeaturesGroup);
    c.window.Edit().stopError = "0.25";
    // Closing writes the settings back under the prefix of the current mode. The window is in
    // image mode, so C_stoperror becomes 0.25 and F_stoperror keeps its 0.001.
    c.window.CloseClicked();
    EXPECT_EQ(c.desktop.Ini().ReadString("bpnclassifier", "C_stoperror"), "0.25");
    EXPECT_EQ(c.desktop.Ini().ReadString("bpnclassifier", "F_stoperror"), "0.001");
    // A choice is written back with its whole item list behind it; with the current choice alone,
    // the next start would find no items to offer.
    EXPECT_EQ(c.desktop.Ini().ReadString("bpnclassifier", "C_details"), "LowDetails NoDetails LowDetails HighDetails");
    // Feature mode keeps its groups.
    Classifier f;
    f.window.SetMode(ClassifierWindow::FeatureMode);
    EXPECT_TRUE(f.window.State().selectFeaturesGroup && f.window.State().featuresGroup);
}

TEST(FeClassifier, TheTrainingFileOfTheEvaluationSetIsSharedAndDeletedOnce) {
    Classifier c;
    c.MakeImage();
    // The evaluation set from another file, then back to the training file: the shared set
    // takes the evaluation name.
    c.desktop.answers["cis_readfromfile"] = "ByteImage";
    // The answer to reading an image set is its image type. It has to equal the classifier's type,
    // ByteImage, or the set is refused.
    c.window.LoadEvalCIS("/s/eval.cis");
    // The training set is not deleted here, though the evaluation lets go of it: it still serves
    // for training. From now on there are two sets on the server.
    EXPECT_EQ(c.desktop.Take(), (Strings{"cis_readfromfile __eval_cis_for_/c/net.bpn /s/eval.cis"}));
    EXPECT_EQ(c.window.EvalSetName(), "__eval_cis_for_/c/net.bpn");
    // Loading the evaluation file as training set reads nothing: the shared set takes the training name.
    c.window.LoadTrainCIS("/s/eval.cis");
    // The old training set is no longer shared, so it is deleted first. That frees its name for
    // the rename of the evaluation set, which now serves both purposes under the training name.
    EXPECT_EQ(c.desktop.Take(), (Strings{"cis_delete __train_cis_for_/c/net.bpn",
                                         "cis_rename __eval_cis_for_/c/net.bpn __train_cis_for_/c/net.bpn"}));
    EXPECT_EQ(c.window.TrainSetName(), "__train_cis_for_/c/net.bpn");
    EXPECT_EQ(c.window.EvalSetName(), "__train_cis_for_/c/net.bpn");
    EXPECT_EQ(c.window.Edit().trainName, "/s/eval.cis");
    c.window.Destroyed();
    // Both purposes hold the same set name at this point, so one delete is right: a second one
    // would ask for a set that is already gone.
    EXPECT_EQ(c.desktop.Take(), (Strings{"bpn_delete /c/net.bpn", "cis_delete __train_cis_for_/c/net.bpn"}));
}

TEST(FeClassifier, ANewTrainingFileKeepsTheSharedSetServingForEvaluation) {
    Classifier c;
    c.MakeImage();
    c.desktop.answers["cis_readfromfile"] = "ByteImage";
    c.window.LoadTrainCIS("/s/more.cis");
    // The shared set is moved to the evaluation name before the new file is read, because the new
    // set needs the training name. The evaluation keeps the old data that way, and its edit still
    // shows /s/train.cis.
    EXPECT_EQ(c.desktop.Take(), (Strings{"cis_rename __train_cis_for_/c/net.bpn __eval_cis_for_/c/net.bpn",
                                         "cis_readfromfile __train_cis_for_/c/net.bpn /s/more.cis",
                                         "bpn_setnamelearnset /c/net.bpn \"/s/more.cis\""}));
    EXPECT_EQ(c.window.EvalSetName(), "__eval_cis_for_/c/net.bpn");
    EXPECT_EQ(c.window.Edit().evalName, "/s/train.cis");
    EXPECT_TRUE(c.window.DetailsStale());
    // A set of another image type is deleted again and refused.
    c.desktop.answers["cis_readfromfile"] = "Int16Image";
    c.window.LoadTrainCIS("/s/wide.cis");
    // The old training set is deleted before the new file is read, and the type is known only
    // after reading. A refused file therefore leaves the classifier without a training set, and
    // both the set name and the edit are emptied.
    EXPECT_EQ(c.desktop.Take(), (Strings{"cis_delete __train_cis_for_/c/net.bpn",
                                         "cis_readfromfile __train_cis_for_/c/net.bpn /s/wide.cis",
                                         "cis_delete __train_cis_for_/c/net.bpn"}));
    EXPECT_EQ(c.desktop.Errors().back(), "Class image set is of a different image type as classifier");
    EXPECT_TRUE(c.window.TrainSetName().empty());
    EXPECT_TRUE(c.window.Edit().trainName.empty());
    // Without a training set Start refuses.
    c.window.StartClicked();
    // The empty set name stops the run before its first request.
    EXPECT_EQ(c.desktop.Errors().back(), "no train file specified");
    EXPECT_TRUE(c.desktop.Take().empty());
}

TEST(FeClassifier, SaveAsRenamesBothSetsOrTheOneSharedSet) {
    {
        Classifier c;
        c.MakeImage();
        c.desktop.answers["cis_readfromfile"] = "ByteImage";
        c.window.LoadEvalCIS("/s/eval.cis");
        c.desktop.Take();
        c.desktop.saveFile = "/c/renamed.bpn";
        c.window.SaveAs();
        // The net is written under its old name and then renamed. Both sets follow, since their
        // names contain the classifier's name and later requests build on the new one.
        EXPECT_EQ(c.desktop.Take(), (Strings{"bpn_writetofile /c/net.bpn /c/renamed.bpn",
                                             "bpn_rename /c/net.bpn /c/renamed.bpn",
                                             "cis_rename __eval_cis_for_/c/net.bpn __eval_cis_for_/c/renamed.bpn",
                                             "cis_rename __train_cis_for_/c/net.bpn __train_cis_for_/c/renamed.bpn"}));
        EXPECT_EQ(c.window.EvalSetName(), "__eval_cis_for_/c/renamed.bpn");
        EXPECT_EQ(c.window.TrainSetName(), "__train_cis_for_/c/renamed.bpn");
        EXPECT_EQ(c.window.Edit().name, "/c/renamed.bpn");
        EXPECT_EQ(c.window.Caption(), "renamed.bpn   (BPN image classifier)");
        EXPECT_FALSE(c.window.ClassifierModified());
        EXPECT_EQ(c.desktop.saveDialogs.back().filterIndex, 8);
        EXPECT_EQ(c.desktop.saveDialogs.back().defaultExtension, "bpn");
    }
    {
        Classifier c;
        c.MakeImage();
        c.desktop.saveFile = "/c/renamed.bpn";
        c.window.SaveAs();
        // Training and evaluation share one set here, so it is renamed once; a second rename would
        // look for a name that no longer exists.
        EXPECT_EQ(c.desktop.Take(), (Strings{"bpn_writetofile /c/net.bpn /c/renamed.bpn",
                                             "bpn_rename /c/net.bpn /c/renamed.bpn",
                                             "cis_rename __train_cis_for_/c/net.bpn __train_cis_for_/c/renamed.bpn"}));
        EXPECT_EQ(c.window.EvalSetName(), "__train_cis_for_/c/renamed.bpn");
    }
    {
        // A feature classifier writes its changed training set too; a failed write keeps it modified.
        Classifier c;
        c.MakeFeature();
        // TrainSetModified gives access to the flag itself, so the test can set it without
        // changing the set.
        c.window.TrainSetModified() = true;
        c.desktop.failing = {"bpn_writetofile /c/f.bpn /c/f.bpn"};
        c.window.Save();
        EXPECT_TRUE(c.window.ClassifierModified());
        c.desktop.failing.clear();
        c.desktop.Take();
        c.window.Save();
        // The net goes to its own file and the set back to the file it was read from. Both flags
        // are cleared only now, after the two writes have gone through.
        EXPECT_EQ(c.desktop.Take(), (Strings{"bpn_writetofile /c/f.bpn /c/f.bpn",
                                             "cfs_writetofile __train_cfs_for_/c/f.bpn /s/train.cfs"}));
        EXPECT_FALSE(c.window.ClassifierModified() || c.window.TrainSetModified());
    }
}

TEST(FeClassifier, TheCloseQuestion) {
    Classifier c;
    c.MakeImage();
    c.desktop.replies = {Answer::Cancel};
    EXPECT_FALSE(c.window.CloseQuery());
    EXPECT_EQ(c.desktop.questions, (Strings{"save classifier: /c/net.bpn (Cancel)"}));
    c.desktop.failing = {"bpn_writetofile /c/net.bpn /c/net.bpn"};
    // No reply is left in the queue, and the window tries to save. The write fails, so closing is
    // refused: the unsaved net would be lost otherwise.
    EXPECT_FALSE(c.window.CloseQuery());
    c.desktop.failing.clear();
    EXPECT_TRUE(c.window.CloseQuery());
    EXPECT_FALSE(c.window.ClassifierModified());
}

TEST(FeClassifier, ResizeAndResetMakeTheNetAnew) {
    Classifier c;
    c.MakeImage();
    c.desktop.answers["cis_getminpixel"] = "0";
    c.desktop.answers["cis_getmaxpixel"] = "255";
    c.window.Edit().size1 = "12";
    c.window.SizeChanged();
    EXPECT_TRUE(c.window.State().resize);
    // Leaving the size edit with a changed size reminds the user in the status line, as the net on
    // the server still has the old size 8.
    c.window.SizeLeft();
    EXPECT_EQ(c.desktop.shell.statuses.back(), "resize to continue");
    c.window.Edit().currentEpoch = "40";
    c.window.ResizeClicked();
    // The new net takes the name of the old one, so the old one is deleted first. The pixel range
    // 0 to 255 is asked from the training set because the create request ends with it: 768 inputs,
    // layers of 12 and 0, 2 classes, NoBias, 0, 255.
    EXPECT_EQ(c.desktop.Take(),
              (Strings{"bpn_delete /c/net.bpn", "cis_getminpixel __train_cis_for_/c/net.bpn",
                       "cis_getmaxpixel __train_cis_for_/c/net.bpn",
                       "bpn_createimageclassifier /c/net.bpn ByteImage 768 12 0 2 NoBias 0 255",
                       "bpn_setnamelearnset /c/net.bpn \"/s/train.cis\""}));
    EXPECT_FALSE(c.window.State().resize);
    EXPECT_TRUE(c.window.State().start && c.window.State().maxNrEpochs && c.window.State().evalEpochs);
    // The 40 epochs belonged to the deleted net, so the count must not carry over to the new one.
    EXPECT_TRUE(c.window.Edit().currentEpoch.empty());
    c.window.ResetClicked();
    // A reset keeps the net and sends only the range for its new values, -0.2 to 0.2 from the
    // settings.
    EXPECT_EQ(c.desktop.Take(), (Strings{"bpn_reset /c/net.bpn -0.2 0.2"}));
}

TEST(FeClassifier, TheFeatureSelectionGoesToBothSets) {
    Classifier c;
    c.MakeFeature("1010");
    EXPECT_EQ(c.window.SelectList().checked, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(c.window.State().select);
    c.window.UnmarkAllClicked();
    // With nothing marked the net would have no inputs, so the click is refused and sends nothing.
    c.window.SelectClicked();
    EXPECT_EQ(c.desktop.Errors(), (Strings{"select one or more features"}));
    // Positions count from 0, so marking 1 and 3 gives the selection 0101, that is height and
    // holes.
    c.window.FeatureChecked(1, true);
    c.window.FeatureChecked(3, true);
    EXPECT_TRUE(c.window.State().select);
    c.window.SelectClicked();
    // One selection request is for the training set and one for the evaluation set. The two are
    // the same set here, so the same text appears twice. The net is made anew after that, since
    // its inputs come from the selection.
    EXPECT_EQ(c.desktop.Take(), (Strings{"cfs_setselecttab __train_cfs_for_/c/f.bpn 0101",
                                         "cfs_setselecttab __train_cfs_for_/c/f.bpn 0101", "bpn_delete /c/f.bpn",
                                         "bpn_createfeatureclassifier /c/f.bpn __train_cfs_for_/c/f.bpn 4 0 NoBias",
                                         "bpn_setnamelearnset /c/f.bpn \"/s/train.cfs\""}));
    EXPECT_EQ(c.window.Edit().nrInputs, "2");
    // The selection is kept in the set itself, so changing it counts as a change of the training
    // set, which a save then has to write.
    EXPECT_TRUE(c.window.TrainSetModified());
    EXPECT_FALSE(c.window.State().select);
}

TEST(FeClassifier, ANewFeatureTrainingFileTakesTheCarriedSelectionToBothSets) {
    Classifier c;
    c.MakeFeature();
    c.desktop.answers["cfs_getselecttab"] = "0110";
    c.window.LoadEvalCFS("/s/eval.cfs");
    // The evaluation set receives the selection of the training set. Both must use the same
    // features, or the net would be fed different inputs in evaluation than in training.
    EXPECT_EQ(c.desktop.Take(), (Strings{"cfs_readfromfile __eval_cfs_for_/c/f.bpn /s/eval.cfs",
                                         "cfs_getselecttab __train_cfs_for_/c/f.bpn",
                                         "cfs_setselecttab __eval_cfs_for_/c/f.bpn 0110"}));
    c.window.LoadTrainCFS("/s/other.cfs");
    // The selection is read before the old set is deleted, as it would be lost with it. Afterwards
    // it goes to the new training set and to the evaluation set.
    EXPECT_EQ(c.desktop.Take(), (Strings{"cfs_getselecttab __train_cfs_for_/c/f.bpn", "cfs_delete __train_cfs_for_/c/f.bpn",
                                         "cfs_readfromfile __train_cfs_for_/c/f.bpn /s/other.cfs",
                                         "bpn_setnamelearnset /c/f.bpn \"/s/other.cfs\"",
                                         "cfs_setselecttab __train_cfs_for_/c/f.bpn 0110",
                                         "cfs_setselecttab __eval_cfs_for_/c/f.bpn 0110"}));
    EXPECT_FALSE(c.window.TrainSetModified());
    // Without a training set its selection cannot be asked for: nothing is loaded.
    c.window.TrainSetName().clear();
    // The request ends in a space because the set name behind it is empty.
    c.desktop.failing = {"cfs_getselecttab "};
    c.window.LoadTrainCFS("/s/third.cfs");
    EXPECT_EQ(c.desktop.Take(), (Strings{"cfs_getselecttab "}));
    EXPECT_TRUE(c.window.TrainSetName().empty());
}

// A training run of three cycles of ten epochs, each evaluated.
struct TrainingRun : Classifier {
    TrainingRun() {
        MakeImage();
        window.Edit().maxNrEpochs = "30";
        window.Edit().evalEpochs = "10";
        window.Edit().stopError = "0.001";
        window.Edit().maxHisError = "0.5";
        desktop.queues["bpn_traincis"] = {"0.9 0.4", "0.6 0.3", "0.3 0.1"};
        desktop.queues["bpn_evaluatecis"] = {"0.8 0.45 1 0\n", "0.5 0.35 1 0\n", "0.2 0.15 0 0\n"};
    }
};

TEST(FeClassifier, TrainingRunsInCyclesAndKeepsTheHistory) {
    TrainingRun r;
    bool startDuringRun = true;
    // The pump callback runs in the middle of the run, the only time its state can be seen. The
    // findings are gathered with a logical and, so one wrong moment is enough to turn the flag
    // false.
    r.desktop.onPump = [&] { startDuringRun = startDuringRun && !r.window.State().start && r.window.Running(); };
    r.window.StartClicked();
    const Strings train = {"bpn_traincis /c/net.bpn __train_cis_for_/c/net.bpn 10 0.5 0.1"};
    // The evaluations within a run ask for NoDetails, whatever the details setting says
    // (LowDetails here): the run needs just the errors.
    const Strings eval = {"bpn_evaluatecis /c/net.bpn __train_cis_for_/c/net.bpn 0.6 NoDetails"};
    EXPECT_EQ(r.desktop.Take(), (Strings{train[0], eval[0], train[0], eval[0], train[0], eval[0]}));
    // Three cycles with three pumps each. The pumps are what lets a click on Stop get through
    // while the run is going on.
    EXPECT_EQ(r.desktop.pumps, 9);
    EXPECT_TRUE(startDuringRun);
    const ClassifierWindow& w = r.window;
    // A point's index is its epoch divided by the cycle length, so 30 / 10 + 1 = 4 points. Point 0
    // stays at 0 because no cycle ends at epoch 0.
    EXPECT_EQ(w.TrainErrors(), (std::vector<double>{0, 0.4, 0.3, 0.1}));
    EXPECT_EQ(w.EvalErrors(), (std::vector<double>{0, 0.45, 0.35, 0.15}));
    EXPECT_EQ(w.Edit().currentEpoch, "30");
    EXPECT_EQ(w.Edit().maxError + " " + w.Edit().meanError, "0.3 0.1");
    EXPECT_EQ(w.Edit().meanEvalError + " " + w.Edit().missClass, "0.15 0");
    EXPECT_TRUE(w.State().start && w.State().reset && w.State().close);
    // After a finished run the epoch limits stay locked, since the history is laid out for them.
    // Making the net anew releases them, as the resize test shows.
    EXPECT_FALSE(w.State().stop || w.State().maxNrEpochs || w.State().evalEpochs);
    EXPECT_TRUE(w.ClassifierModified() && w.HistoryValid() && w.DetailsStale());
    // Both curves are drawn through their four points; the last training mean (0.1) lies below
    // the last evaluation mean (0.15), so lower in the box.
    fe_graph_test::RecordingPlot plot(300, 200);
    r.window.Paint(plot);
    const Strings red = plot.LinesIn(Korvane::kPlotRed);
    const Strings blue = plot.LinesIn(Korvane::kPlotBlue);
    ASSERT_EQ(red.size(), 4u);
    ASSERT_GE(blue.size(), 4u);
    // Takes the number behind the last comma of a recorded line, the y of its end point. y grows
    // downwards, so the larger value is the lower point.
    const auto endY = [](const std::string& line) { return std::stoi(line.substr(line.rfind(',') + 1)); };
    EXPECT_GT(endY(blue.back()), endY(red.back()));
    // A finished run starts again from epoch 0.
    r.desktop.queues["bpn_traincis"] = {"0.2 0.05"};
    r.desktop.queues["bpn_evaluatecis"] = {"0.2 0.04 0 0\n"};
    // The new stop error 0.06 lies above the means 0.05 and 0.04 of the first cycle. The run ends
    // after that cycle, with one training and one evaluation request and the epoch at 10.
    r.window.Edit().stopError = "0.06";
    r.window.StartClicked();
    EXPECT_EQ(r.desktop.Take().size(), 2u);
    EXPECT_EQ(w.Edit().currentEpoch, "10");
    EXPECT_EQ(w.TrainErrors()[1], 0.05);
}

TEST(FeClassifier, StopEndsTheRunAfterTheCycleInProgress) {
    TrainingRun r;
    r.desktop.onPump = [&] {
        // Stop is clicked at the very first pump. The cycle is still finished and evaluated, which
        // gives two requests and epoch 10 instead of 30.
        if (r.desktop.pumps == 1) r.window.StopClicked();
        // Start stays off until the cycle has returned; a second Start does nothing.
        EXPECT_FALSE(r.window.State().start);
        // This call comes from inside the running StartClicked. It must be ignored, or a second
        // loop would run nested in the first and use up its answers.
        r.window.StartClicked();
    };
    r.window.StartClicked();
    EXPECT_EQ(r.desktop.Take().size(), 2u);
    EXPECT_EQ(r.window.Edit().currentEpoch, "10");
    EXPECT_TRUE(r.window.State().start);
}

TEST(FeClassifier, TheRunsLimits) {
    {
        // The mean error starts at 100000: a stop error that large ends the run before any request.
        TrainingRun r;
        r.window.Edit().stopError = "100000";
        r.window.StartClicked();
        EXPECT_TRUE(r.desktop.Take().empty());
        EXPECT_TRUE(r.window.State().start);
        // The history is laid out before the first check of the stop error, so it has its 30 / 10
        // + 1 = 4 points even though no cycle ran.
        EXPECT_EQ(r.window.TrainErrors().size(), 4u);
    }
    {
        // Evaluation epochs that are no number count 10000 per cycle; the request carries the text.
        TrainingRun r;
        r.window.Edit().maxNrEpochs = "20000";
        r.window.Edit().evalEpochs = "ten";
        r.window.StartClicked();
        const Strings sent = r.desktop.Take();
        // 20000 / 10000 gives two cycles with two requests each, and 2 + 1 = 3 points of history.
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[0], "bpn_traincis /c/net.bpn __train_cis_for_/c/net.bpn ten 0.5 0.1");
        EXPECT_EQ(r.window.EvalEpochs(), 10000);
        EXPECT_EQ(r.window.TrainErrors().size(), 3u);
        EXPECT_EQ(r.window.Edit().currentEpoch, "20000");
    }
    {
        // Evaluation epochs 1: the first cycle sets point 0 of both curves too.
        TrainingRun r;
        r.window.Edit().maxNrEpochs = "2";
        r.window.Edit().evalEpochs = "1";
        r.window.StartClicked();
        // The limit of 2 epochs allows two cycles, so the third queued answer stays unused. The
        // means 0.4 and 0.3 go to points 1 and 2, and point 0 repeats the first.
        EXPECT_EQ(r.window.TrainErrors(), (std::vector<double>{0.4, 0.4, 0.3}));
        EXPECT_EQ(r.window.EvalErrors(), (std::vector<double>{0.45, 0.45, 0.35}));
    }
    {
        // A limit that is no multiple of the cycle: the last cycle's point is the last one kept.
        TrainingRun r;
        r.window.Edit().maxNrEpochs = "25";
        r.window.StartClicked();
        // After 20 epochs the limit of 25 is not reached, so a third full cycle runs and ends at
        // 30. The history needs a fourth point for it, though 25 / 10 + 1 gives just 3.
        EXPECT_EQ(r.window.TrainErrors(), (std::vector<double>{0, 0.4, 0.3, 0.1}));
        EXPECT_EQ(r.window.Edit().currentEpoch, "30");
    }
    {
        TrainingRun r;
        // With 0 epochs per cycle the epoch count would never grow towards its limit, so the value
        // is refused before anything is sent or locked.
        r.window.Edit().evalEpochs = "0";
        r.window.StartClicked();
        EXPECT_EQ(r.desktop.Errors(), (Strings{"evaluation epochs must be >= 1"}));
        EXPECT_TRUE(r.desktop.Take().empty());
        EXPECT_TRUE(r.window.State().maxNrEpochs && r.window.State().evalEpochs);
    }
    {
        // Without an evaluation set the run trains only.
        TrainingRun r;
        r.window.EvalSetName().clear();
        r.window.StartClicked();
        // Three training requests remain of the six. The evaluation history is still laid out with
        // four points, which keep their 0.
        EXPECT_EQ(r.desktop.Take().size(), 3u);
        EXPECT_EQ(r.window.EvalErrors(), (std::vector<double>{0, 0, 0, 0}));
    }
}

TEST(FeClassifier, ARunEndsAtAnErrorWithTheButtonsRestored) {
    struct Case {
        std::string what, stopError, maxHisError;
        bool failTraining;
        std::string message;
    };
    // Three ways a run can fail: at a request, at the stop error and at the maximum of the
    // history. In each case Start, Reset and Close must work again, or the window could not be
    // used any more.
    const Case cases[] = {
        {"refused request", "0.001", "0.5", true, ""},
        {"stop error no number", "small", "0.5", false, "'small' is not a valid floating point value"},
        {"history maximum no number", "0.001", "?", false, "'?' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        TrainingRun r;
        r.window.Edit().stopError = c.stopError;
        r.window.Edit().maxHisError = c.maxHisError;
        if (c.failTraining) r.desktop.failing = {"bpn_traincis /c/net.bpn __train_cis_for_/c/net.bpn 10 0.5 0.1"};
        // Shown stale details come from an earlier evaluation; the run does not mark them.
        r.window.StartClicked();
        const ClassifierWindow& w = r.window;
        EXPECT_TRUE(w.State().start && w.State().reset && w.State().close) << c.what;
        EXPECT_FALSE(w.State().stop || w.Running()) << c.what;
        ASSERT_FALSE(r.desktop.Errors().empty()) << c.what;
        // The text for a refused request comes from the request link, so that case has an empty
        // message here and just the presence of an error is checked.
        if (!c.message.empty()) {
            EXPECT_EQ(r.desktop.Errors().back(), c.message) << c.what;
        }
    }
    // A mean error that is no number ends the run as well.
    TrainingRun r;
    // Some number parsers accept "nan", but here it must count as no number: a comparison with it
    // is false, so the stop error could never be reached. The evaluation of that cycle is no
    // longer sent.
    r.desktop.queues["bpn_traincis"] = {"0.9 nan"};
    r.window.StartClicked();
    EXPECT_EQ(r.desktop.Errors().back(), "'nan' is not a valid floating point value");
    EXPECT_EQ(r.desktop.Take().size(), 1u);
}

TEST(FeClassifier, EvaluationDetailsAndExtract) {
    Classifier c;
    c.MakeImage();
    c.window.EvalDetails().text = "HighDetails";
    // The first line sums up the errors; each further line is one image: expected id, resulting
    // id, confidence, image index, number of outputs and the outputs. In "0 1 0.8 4 2 0.2 0.8",
    // image 4 of class 0 was taken for class 1.
    c.desktop.answers["bpn_evaluatecis"] = "0.9 0.3 1 1\n0 1 0.8 4 2 0.2 0.8 \n1 1 0.3 0 2 0.45 0.55 \n";
    c.desktop.answers["cis_getclasstab"] = "2 cat 0 dog 1";
    c.window.ShowTab(ClassifierWindow::EvalTab);
    // The result lines carry only class ids, so the class table is read afterwards to turn 0 and 1
    // into cat and dog and to head the output columns.
    EXPECT_EQ(c.desktop.Take(), (Strings{"bpn_evaluatecis /c/net.bpn __train_cis_for_/c/net.bpn 0.6 HighDetails",
                                         "cis_getclasstab __train_cis_for_/c/net.bpn"}));
    const ClassifierWindow& w = c.window;
    EXPECT_EQ(w.EvalGrid().Heading(), (Strings{"expected", "result", "confidence", "image index", "cat", "dog"}));
    ASSERT_EQ(w.EvalGrid().RowCount(), 2);
    EXPECT_EQ(w.EvalGrid().Row(1), (Strings{"cat", "dog", "0.8", "4", "0.2", "0.8"}));
    EXPECT_EQ(w.EvalGrid().Row(2), (Strings{"dog", "dog", "0.3", "0", "0.45", "0.55"}));
    EXPECT_FALSE(w.DetailsStale());
    // Shown again: not asked again.
    c.window.ShowTab(ClassifierWindow::EvalTab);
    EXPECT_TRUE(c.desktop.Take().empty());
    c.window.Edit().extractImage = "";
    c.window.ExtractClicked();
    EXPECT_EQ(c.desktop.Errors().back(), "empty field for extract image name");
    c.window.Edit().extractImage = "wrong";
    // The row says which image to extract: the expected class cat and image index 4. The class
    // must be the expected one and not the result, because the index counts within the class the
    // image is stored in.
    c.window.EvalRowClicked(1);
    c.window.ExtractClicked();
    EXPECT_EQ(c.desktop.Take(), (Strings{"cis_getimage __train_cis_for_/c/net.bpn wrong cat 4", "display wrong activated"}));
    // No misclassification: one empty row, and the tab asks again next time.
    c.desktop.answers["bpn_evaluatecis"] = "0.1 0.05 0 0\n";
    c.window.EvalClicked();
    EXPECT_EQ(w.EvalGrid().RowCount(), 1);
    // Six empty cells: the four fixed columns and one for each of the two classes.
    EXPECT_EQ(w.EvalGrid().Row(1), Strings(6, ""));
    EXPECT_TRUE(w.DetailsStale());
    c.desktop.Take();
    c.window.ShowTab(ClassifierWindow::EvalTab);
    EXPECT_EQ(c.desktop.Take().size(), 2u);
}

TEST(FeClassifier, ClassifyListsTheOutputOfEveryClass) {
    Classifier c;
    c.MakeImage();
    c.window.ClassifyClicked();
    EXPECT_EQ(c.desktop.Errors(), (Strings{"use 2nd selected to select image"}));
    c.desktop.second = "probe";
    c.desktop.answers["BPN_ClassifyImageOutputTab"] = "0.93";
    // The first line is the number of entries, then one pair of class id and output per line. The
    // rows keep this order, so the class with the highest output, 1 for dog, comes first and fills
    // the name and id edits.
    c.desktop.answers["GetArrayStr"] = "2\n(1,0.93)\n(0,0.07)\n";
    c.desktop.answers["cis_getclasstab"] = "2 cat 0 dog 1";
    c.window.ClassifyClicked();
    // The outputs are left in a variable on the server. It is read in a second request and removed
    // at the end, after the class names have been fetched.
    EXPECT_EQ(c.desktop.Take(), (Strings{"BPN_ClassifyImageOutputTab /c/net.bpn probe &$__tmpBPNvarTab",
                                         "GetArrayStr &$__tmpBPNvarTab", "cis_getclasstab __train_cis_for_/c/net.bpn",
                                         "RemoveVar &$__tmpBPNvarTab"}));
    const ClassifierWindow& w = c.window;
    EXPECT_EQ(w.Edit().confidence, "0.93");
    EXPECT_EQ(w.ClassifyGrid().Row(1), (Strings{"dog", "1", "0.93"}));
    EXPECT_EQ(w.ClassifyGrid().Row(2), (Strings{"cat", "0", "0.07"}));
    EXPECT_EQ(w.Edit().className + " " + w.Edit().classId, "dog 1");
    EXPECT_EQ(c.desktop.shell.Of("time").back(), "time of BPN_ClassifyImageOutputTab /c/net.bpn probe &$__tmpBPNvarTab");
    // Without a training set the classes have no names.
    c.window.TrainSetName().clear();
    // Without a set there is no class table to look the ids up in. The outputs are still listed,
    // with a placeholder for each name.
    c.window.ClassifyClicked();
    EXPECT_EQ(w.ClassifyGrid().Row(1)[0], "<no name information>");
    EXPECT_EQ(w.ClassifyGrid().Row(2)[0], "<no name information>");
}

TEST(FeClassifier, AFeatureClassifierClassifiesWithItsScript) {
    Classifier c;
    c.MakeFeature();
    c.window.Edit().scriptName = "/s/f.qzs";
    c.desktop.second = "probe";
    c.desktop.answers["cfs_getselecttab"] = "0110";
    c.desktop.answers["GetArrayStr"] = "1\n(0,0.7)\n";
    c.window.ClassifyClicked();
    // The script is loaded under a temporary name for this one request and removed directly after
    // it. The selection 0110 is asked from the training set and sent along, so the image is judged
    // by the features the net was made with.
    EXPECT_EQ(c.desktop.Take(),
              (Strings{"laddscript __iscriptBPN_CFS /s/f.qzs", "cfs_getselecttab __train_cfs_for_/c/f.bpn",
                       "BPN_ClassifySelectedFeaturesOutputTab /c/f.bpn probe __iscriptBPN_CFS 0110 &$__tmpBPNvarTab",
                       "removescript __iscriptBPN_CFS", "GetArrayStr &$__tmpBPNvarTab",
                       "cfs_getclasstab __train_cfs_for_/c/f.bpn", "RemoveVar &$__tmpBPNvarTab"}));
}

TEST(FeClassifier, MaxGenerationsZeroMakesAndDeletesTheOptimiser) {
    Classifier c;
    c.MakeImage();
    // The limit is checked before the first generation. The optimiser is still created and deleted
    // on the server, but no optimize request goes between the two, and the best values stay empty.
    c.window.Edit().maxGen = "0";
    c.window.StartOptClicked();
    EXPECT_EQ(c.desktop.Take(),
              (Strings{"bpn_createimageoptimizer 8 100 0.6 __train_cis_for_/c/net.bpn __train_cis_for_/c/net.bpn 2 10 0 4 "
                       "0.1 0.9 0 0.5",
                       "bpn_deleteimageoptimizer"}));
    const ClassifierWindow& w = c.window;
    EXPECT_EQ(w.Edit().generationNr, "1");
    EXPECT_TRUE(w.Edit().hidden1Best.empty() && w.Edit().error.empty());
    EXPECT_TRUE(w.State().startOpt && w.State().acceptOpt && w.State().close);
    EXPECT_FALSE(w.State().stopOpt);
}

TEST(FeClassifier, TheOptimiserRunsOneGenerationPerRequest) {
    Classifier c;
    c.MakeFeature();
    // The optimiser has its own marks, apart from the selection list of the net. With none marked
    // it is not even created.
    c.window.UnmarkAllOptClicked();
    c.window.StartOptClicked();
    EXPECT_EQ(c.desktop.Errors(), (Strings{"select one or more features"}));
    EXPECT_TRUE(c.desktop.Take().empty());
    c.window.MarkAllOptClicked();
    c.window.Edit().maxGen = "3";
    c.desktop.answers["cfs_getfeaturenametab"] = "4 area 0 height 1 width 2 holes 3";
    // Each answer holds the error, the two layer sizes, the learn rate, the momentum and the best
    // selection. The second generation brings the error from 0.5 down to 0.2, and its values are
    // the ones shown.
    c.desktop.queues["bpn_featureoptimize"] = {"0.5 3 0 0.2 0.1 1111", "0.2 4 1 0.3 0.2 0110"};
    c.desktop.onPump = [&] {
        EXPECT_FALSE(c.window.State().startOpt || c.window.State().acceptOpt || c.window.State().close);
        // Stopping at the second pump leaves two generations out of the three allowed. The
        // optimiser is deleted after a stop just as after a full run.
        if (c.desktop.pumps == 2) c.window.StopOptClicked();
    };
    c.window.StartOptClicked();
    EXPECT_EQ(c.desktop.Take(),
              (Strings{"cfs_getfeaturenametab __train_cfs_for_/c/f.bpn",
                       "bpn_createfeatureoptimizer 8 100 0.6 __train_cfs_for_/c/f.bpn __train_cfs_for_/c/f.bpn 2 10 0 4 "
                       "0.1 0.9 0 0.5 1111",
                       "bpn_featureoptimize 1 0.001 0.0001 0.01", "bpn_featureoptimize 1 0.001 0.0001 0.01",
                       "bpn_deletefeatureoptimizer"}));
    const ClassifierWindow& w = c.window;
    EXPECT_EQ(w.Edit().error + " " + w.Edit().hidden1Best + " " + w.Edit().hidden2Best + " " + w.Edit().learnRateBest +
                  " " + w.Edit().momentumBest,
              "0.2 4 1 0.3 0.2");
    EXPECT_EQ(w.Edit().generationNr, "2");
    EXPECT_EQ(w.BestSelection(), "0110");
    // The digits of 0110 stand for area, height, width and holes, so the second and third names
    // are listed, each with a space and a line end.
    EXPECT_EQ(w.Edit().bestFeatures, "height \nwidth \n");

    // Accept: the best values, the selection 0110 checked, the net made anew twice, then trained.
    c.desktop.answers["bpn_traincfs"] = "0.1 0.05";
    c.desktop.answers["bpn_evaluatecfs"] = "0.1 0.05 0 0\n";
    // The callback expects the optimiser's buttons to be off, which is meant for the optimiser run
    // alone. Accept starts a training run that pumps too, so the callback has to go first.
    c.desktop.onPump = nullptr;
    c.window.Edit().maxNrEpochs = "10";
    c.window.AcceptOptClicked();
    EXPECT_EQ(w.SelectList().checked, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(w.Edit().size1 + " " + w.Edit().size2 + " " + w.Edit().learnRate + " " + w.Edit().momentum, "4 1 0.3 0.2");
    // Accept also sets the reset range to -0.1 to 0.1 in place of the -0.2 to 0.2 from the
    // settings, and the bias choice to NoBias.
    EXPECT_EQ(w.Edit().minReset + " " + w.Edit().maxReset + " " + c.window.BiasNodes().text, "-0.1 0.1 NoBias");
    const Strings sent = c.desktop.Take();
    const Strings made = {"bpn_delete /c/f.bpn", "bpn_createfeatureclassifier /c/f.bpn __train_cfs_for_/c/f.bpn 4 1 NoBias",
                          "bpn_setnamelearnset /c/f.bpn \"/s/train.cfs\""};
    // The selection comes first, once for training and once for evaluation, both on the shared
    // set. Applying it makes the net a first time. The random generator is then seeded with 1 and
    // the net is made again, so its start values follow from the fixed seed.
    Strings expected = {"cfs_setselecttab __train_cfs_for_/c/f.bpn 0110", "cfs_setselecttab __train_cfs_for_/c/f.bpn 0110"};
    expected.insert(expected.end(), made.begin(), made.end());
    expected.push_back("InitRandomGen 1");
    expected.insert(expected.end(), made.begin(), made.end());
    // The training uses the accepted learn rate 0.3 and momentum 0.2. With a limit of 10 epochs
    // and cycles of 10, one cycle runs, hence one training and one evaluation request.
    expected.push_back("bpn_traincfs /c/f.bpn __train_cfs_for_/c/f.bpn 10 0.3 0.2");
    expected.push_back("bpn_evaluatecfs /c/f.bpn __train_cfs_for_/c/f.bpn 0.6 NoDetails");
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(w.CurrentTab(), ClassifierWindow::TrainingTab);
    EXPECT_EQ(w.Edit().nrInputs, "2");
}

TEST(FeClassifier, AcceptInImageModeMakesTheNetOnce) {
    Classifier c;
    c.MakeImage();
    c.window.Edit().maxGen = "1";
    // An image classifier has no features to choose, so the answer ends after the momentum, with
    // no selection behind it.
    c.desktop.answers["bpn_imageoptimize"] = "0.3 6 0 0.4 0.3";
    c.window.StartOptClicked();
    c.desktop.Take();
    c.window.Edit().maxNrEpochs = "0";
    c.window.AcceptOptClicked();
    const Strings sent = c.desktop.Take();
    // No selection has to be applied here, so the creation that goes with it drops out. The
    // seeding is the first request, and the net is made once after it.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "bpn_delete /c/net.bpn"), 1);
    EXPECT_EQ(sent[0], "InitRandomGen 1");
    EXPECT_EQ(c.window.Edit().size1, "6");
}

TEST(FeClassifier, AnOptimiserErrorEndsTheRunAndDeletesIt) {
    Classifier c;
    c.MakeImage();
    c.window.Edit().maxGen = "5";
    c.desktop.failing = {"bpn_imageoptimize 1 0.001 0.0001 0.01"};
    c.window.StartOptClicked();
    const Strings sent = c.desktop.Take();
    EXPECT_EQ(sent.back(), "bpn_deleteimageoptimizer");
    // Create, the one failed generation and delete. The optimiser must also be deleted after an
    // error, as it would otherwise stay behind on the server.
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_TRUE(c.window.State().startOpt && c.window.State().acceptOpt);
    EXPECT_EQ(c.desktop.Errors().size(), 1u);
}

TEST(FeClassifier, AClassifierOpenedFromItsFile) {
    Classifier c;
    Korvane::ClassifierFile file;
    file.name = "/c/net.bpn";
    file.caption = "net.bpn  (BPN image classifier)";
    file.imageType = "ByteImage";
    file.inputs = "768";
    file.size1 = "8";
    file.size2 = "0";
    file.classes = "2";
    file.learnSetName = "/s/train.cis";
    file.learnError = "0.02";
    // The set has already been read on the server under this name, built from the prefix and the
    // classifier's name as in a newly created classifier.
    file.trainingSet = "__train_cis_for_/c/net.bpn";
    file.minPixel = "0";
    file.maxPixel = "255";
    c.window.Opened(file);
    // The set read under the training name serves both: no request.
    EXPECT_TRUE(c.desktop.Take().empty());
    EXPECT_EQ(c.window.TrainSetName(), "__train_cis_for_/c/net.bpn");
    EXPECT_EQ(c.window.EvalSetName(), "__train_cis_for_/c/net.bpn");
    EXPECT_EQ(c.window.Edit().trainName, "/s/train.cis");
    EXPECT_EQ(c.window.Edit().evalName, "/s/train.cis");
    // The file stores one learn error, which is shown as the maximum error.
    EXPECT_EQ(c.window.Edit().maxError, "0.02");
    EXPECT_FALSE(c.window.ClassifierModified());
    EXPECT_TRUE(c.window.State().start);
    EXPECT_EQ(c.window.GetMode(), ClassifierWindow::ImageMode);
    // A classifier just opened equals its file, so closing needs no question and no write.
    EXPECT_TRUE(c.window.CloseQuery());
    EXPECT_TRUE(c.desktop.questions.empty());
}

}  // namespace
}  // namespace fe_classify_test
