// The classifier window's and creation dialog's request sequences against a real korvhost,
// from the shipped settings: every request answered without error, the plotted means those of
// the server's answers, and the classifier with both its sets gone from the server with the
// window, the file written by Save As read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frontend/core/classify/classifier_window.h"
#include "frontend/core/classify/creation_dialogs.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/words.h"
#include "tests/frontend/core/classify/fake_class_desktop.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/support/run_folders.h"

namespace fe_classify_test {
namespace {

Strings ShippedLines() {
    std::ifstream file(korv_test::DataFolder() + "Korvane.ini");
    Strings lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The fake desktop, its requests answered by the suite's korvhost and recorded with the answers.
class LiveDesktop : public FakeClassDesktop {
public:
    explicit LiveDesktop(Korvane::TServerInterface& link) : FakeClassDesktop(ShippedLines()), live_(*this, link) {}
    Korvane::RequestLink& Requests() override { return live_; }
    Korvane::Picture DisplayPicture(const std::string& imageName, std::int32_t height, std::int32_t width) override {
        return Korvane::PictureFromBlock(live_.link.GetDisplayImageGamma(imageName, height, width, 1.0));
    }
    // The answers to the requests of a command word, in order.
    Strings AnswersTo(const std::string& word) const {
        Strings found;
        for (const auto& [request, answer] : exchanges) {
            if (request.rfind(word + " ", 0) == 0) found.push_back(answer);
        }
        return found;
    }
    std::vector<std::pair<std::string, std::string>> exchanges;

private:
    struct Live : Korvane::RequestLink {
        Live(LiveDesktop& desktop, Korvane::TServerInterface& server) : owner(desktop), link(server) {}
        std::string Ask(const std::string& request) override {
            owner.lines.push_back(request);
            std::string answer;
            link.ExecCmd(request, true, answer);
            owner.exchanges.emplace_back(request, answer);
            return answer;
        }
        LiveDesktop& owner;
        Korvane::TServerInterface& link;
    };
    Live live_;
};

class KorvhostClassifier : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
    void SetUp() override {
        link_.Connect(shell_);
        char pattern[] = "/tmp/fe_classifier_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Two classes of 3 x 3 images of one grey each, `shift` added to every grey.
    std::string WriteSet(const std::string& set, int shift) {
        link_.Exec("cis_create " + set + " ByteImage shades 3 3");
        link_.Exec("cis_addclass " + set + " dark");
        link_.Exec("cis_addclass " + set + " bright");
        int n = 0;
        for (const auto& [cls, value] : {std::pair{"dark", 10}, {"dark", 40}, {"bright", 200}, {"bright", 240}}) {
            const std::string image = set + "_" + std::to_string(n++);
            link_.Exec("create " + image + " ByteImage 3 3");
            link_.Exec("setallpixels " + image + " " + std::to_string(value + shift));
            link_.Exec("cis_addimage " + set + " " + image + " " + cls);
        }
        const std::string file = folder_ + set + ".cis";
        link_.Exec("cis_writetofile " + set + " " + file);
        return file;
    }
    // True when the server answers the request without error.
    bool Answered(const std::string& request) {
        std::string answer;
        try {
            link_.Link().ExecCmd(request, false, answer);
            return true;
        } catch (const Korvane::EServerInterface&) {
            return false;
        }
    }

    fe_test::RecordingShell shell_;
    fe_test::SuiteLink link_;
    std::string folder_;
};

TEST_F(KorvhostClassifier, EveryRequestIsAnsweredAndTheServerObjectsGoWithTheWindow) {
    const std::string train = WriteSet("kctrain", 0);
    const std::string eval = WriteSet("kceval", 5);
    LiveDesktop desktop(link_.Link());
    const std::string bpn = folder_ + "live.bpn";

    Korvane::CreateClassifierDialog dialog(desktop, false);
    dialog.name = bpn;
    dialog.setFile = train;
    dialog.size1 = "3";
    Korvane::ClassifierCreation made;
    ASSERT_EQ(dialog.Create(made), Korvane::CreateClassifierDialog::Outcome::Created);
    EXPECT_EQ(made.nrInputs, "9");
    auto window = std::make_unique<Korvane::ClassifierWindow>(desktop, nullptr);
    window->Created(made);
    window->LoadEvalCIS(eval);
    EXPECT_EQ(window->EvalSetName(), "__eval_cis_for_" + bpn);

    // Two cycles from the shipped settings with a smaller limit; each point is an answer's mean.
    auto& e = window->Edit();
    e.maxNrEpochs = "20";
    e.evalEpochs = "10";
    e.stopError = "0";
    window->ResetClicked();
    window->StartClicked();
    EXPECT_EQ(e.currentEpoch, "20");
    const Strings trained = desktop.AnswersTo("bpn_traincis");
    const Strings evaluated = desktop.AnswersTo("bpn_evaluatecis");
    ASSERT_EQ(trained.size(), 2u);
    ASSERT_EQ(evaluated.size(), 2u);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_DOUBLE_EQ(window->TrainErrors()[k], std::stod(Korvane::WordsToStringList(trained[k - 1]).at(1)));
        EXPECT_DOUBLE_EQ(window->EvalErrors()[k], std::stod(Korvane::WordsToStringList(evaluated[k - 1]).at(1)));
    }
    window->EvalClicked();
    desktop.second = "kctrain_3";
    window->ClassifyClicked();
    EXPECT_EQ(window->ClassifyGrid().RowCount(), 2);

    // One generation of the optimiser, then Accept.
    e.popSize = "4";
    e.nrEpochs = "2";
    e.maxGen = "1";
    window->StartOptClicked();
    EXPECT_EQ(desktop.AnswersTo("bpn_imageoptimize").size(), 1u);
    EXPECT_EQ(e.generationNr, "1");
    window->AcceptOptClicked();
    EXPECT_EQ(e.size1, e.hidden1Best);
    EXPECT_EQ(desktop.AnswersTo("bpn_traincis").size(), 4u);

    const std::string saved = folder_ + "saved.bpn";
    desktop.saveFile = saved;
    window->SaveAs();
    EXPECT_EQ(desktop.Errors(), Strings{});
    EXPECT_TRUE(Answered("bpn_getnrlayers " + saved));
    EXPECT_TRUE(Answered("cis_getinfo __train_cis_for_" + saved));
    EXPECT_TRUE(Answered("cis_getinfo __eval_cis_for_" + saved));
    EXPECT_FALSE(Answered("bpn_getnrlayers " + bpn));

    const std::string hidden1 = e.hidden1Best;
    window->Destroyed();
    window.reset();
    EXPECT_EQ(desktop.Errors(), Strings{});
    EXPECT_FALSE(Answered("bpn_getnrlayers " + saved));
    EXPECT_FALSE(Answered("cis_getinfo __train_cis_for_" + saved));
    EXPECT_FALSE(Answered("cis_getinfo __eval_cis_for_" + saved));
    // The file holds the accepted net and names its training file.
    EXPECT_TRUE(Answered("bpn_readfromfile kcback " + saved));
    EXPECT_EQ(Korvane::Trim(link_.Exec("bpn_getnamelearnset kcback")), train);
    EXPECT_EQ(Korvane::Trim(link_.Exec("bpn_getsizelayer kcback 1")), hidden1);
}

}  // namespace
}  // namespace fe_classify_test
