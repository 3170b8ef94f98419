/*
 * Checks how an operation described in an ini section becomes a server command and how its answer
 * is shown. The first tests feed the parsing and planning functions directly. The fixture then
 * runs whole operations against a real korvhost: RunIniOperation takes the section, views that
 * confirm each dialog and the window state, and the shell's log shows which requests went out. The
 * tests set the active image by hand between operations, because a new image does not become the
 * active one in this setup.
 */
#include <gtest/gtest.h>

#include "frontend/core/app/operation.h"
#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using namespace Korvane;
using fe_test::IniLines;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;
using K = DrawnShape::Kind;

TEST(FeOperationResult, AnswersBecomeImagesDrawingsOrTexts) {
    auto circle = [](int x, int y, int r) {
        DrawnShape s;
        s.kind = K::Circle;
        s.x = x;
        s.y = y;
        s.radius = r;
        return s;
    };
    // The answer "(2,3) (10,7)" gives two corners that both belong to the box, so the width is 10
    // - 2 + 1 = 9 and the height 7 - 3 + 1 = 5.
    DrawnShape box;
    box.kind = K::Rectangle;
    box.x = 2;
    box.y = 3;
    box.width = 9;
    box.height = 5;
    // The kind is not set, so the line case relies on the default kind of a DrawnShape.
    DrawnShape line;
    line.x = 1;
    line.y = 2;
    line.x2 = 30;
    line.y2 = 40;
    DrawnShape polar1, polar2;
    polar1.kind = polar2.kind = K::PolarLine;
    polar1.r = 10.5;
    polar1.phi = 0.25;
    polar2.r = 20;
    polar2.phi = 1;
    struct Case {
        const char* result;
        const char* answer;
        const char* destination;
        Strings images;
        Strings ifThere;
        std::vector<DrawnShape> drawing;
        bool status;
    };
    // The parameter values of the command. The result word picks by place: image takes src,
    // 2ndimage dst and 4thimage fourth.
    const char* values = "src dst third fourth";
    // A destination takes the place of the first value, as copy1 does for src. The combined words
    // such as 2nd3rdimage fill imagesIfThere instead of images. Circle radii are rounded, 3.5 to
    // 4, 5.4 to 5 and 7.6 to 8, while polar values keep their fractions. A count that is no number
    // gives no shapes, but the answer is still shown as status.
    const Case cases[] = {
        {"image", "", "", {"src"}, {}, {}, false},
        {"image", "", "copy1", {"copy1"}, {}, {}, false},
        {"2ndimage", "", "", {"dst"}, {}, {}, false},
        {"4thimage", "", "", {"fourth"}, {}, {}, false},
        {"bothimages", "", "", {"src", "dst"}, {}, {}, false},
        {"2nd3rdimage", "", "", {}, {"dst", "third"}, {}, false},
        {"2nd3rd4thimage", "", "", {}, {"dst", "third", "fourth"}, {}, false},
        {"box", "(2,3) (10,7)", "", {}, {}, {box}, true},
        {"line", "from (1,2) to (30,40)", "", {}, {}, {line}, true},
        {"circle", "(5,6) 3.5", "", {}, {}, {circle(5, 6, 4)}, true},
        {"circles", "2 (1,1) 5.4 q (9,9) 7.6 q", "", {}, {}, {circle(1, 1, 5), circle(9, 9, 8)}, true},
        {"circles", "x (1,1) 5.4 q", "", {}, {}, {}, true},
        {"polarlines", "2 (10.5,0.25) a (20,1) b", "", {}, {}, {polar1, polar2}, true},
        {"string", "some text", "", {}, {}, {}, true},
        {"nothing", "some text", "", {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        const auto plan = PlanResult(c.result, c.answer, values, c.destination);
        EXPECT_TRUE(plan.valid) << c.result;
        EXPECT_EQ(plan.images, c.images) << c.result;
        EXPECT_EQ(plan.imagesIfThere, c.ifThere) << c.result;
        EXPECT_EQ(plan.drawing, c.drawing) << c.result << " " << c.answer;
        EXPECT_EQ(plan.showStatus, c.status) << c.result;
    }
    EXPECT_FALSE(PlanResult("picture", "", values, "").valid);
    EXPECT_TRUE(PlanResult("stringlist", "a\nb\n", values, "").stringList);
}

TEST(FeOperationResult, TheCopyReplacesEveryMentionOfTheActiveImage) {
    // Values are compared as whole words, so "ab" stays as it is. The result is rebuilt with a
    // blank in front and one after each word, and extra blanks at the end are lost.
    EXPECT_EQ(ValuesOnCopy("a a b  ", "a", "a_1"), " a_1 a_1 b ");
    EXPECT_EQ(ValuesOnCopy("ab a", "a", "a_1"), " ab a_1 ");
    EXPECT_EQ(ValuesOnCopy("x", "a", "a_1"), " x ");
}

TEST(FeOperationResult, TheParamformPicksTheAction) {
    IniLines file({"[a]", "paramform=varparam", "", "[b]", "paramform=rank", "", "[c]", "paramform=slider", "",
                   "[d]", "command=x", ""});
    EXPECT_EQ(ParamFormActionOf(file.Ini(), "a"), ParamFormAction::VarParam);
    EXPECT_EQ(ParamFormActionOf(file.Ini(), "b"), ParamFormAction::Rank);
    // An unknown paramform and a missing one both come out as Invalid, so the message is given the
    // section name to tell which command is meant.
    EXPECT_EQ(ParamFormActionOf(file.Ini(), "c"), ParamFormAction::Invalid);
    EXPECT_EQ(ParamFormActionOf(file.Ini(), "d"), ParamFormAction::Invalid);
    EXPECT_EQ(InvalidParamFormMessage("c"), "Invalid paramform for cmd: c");
    EXPECT_EQ(VarParamSection("MirrorIt"), "mirrorit");
}

// Views that confirm every dialog and record what they are asked to show.
class RecordingViews : public OperationViews {
public:
    // Confirms without touching the form, so operations run with the defaults of the ini file, for
    // example Height 4 from "spinedit Height 4 1 100".
    bool ShowModal(ParamForm&) override { return true; }
    void InsertCmdLine(const std::string& line) override { inserted.push_back(line); }
    void ShowImage(const std::string& section, const std::string& name) override { shown.push_back(section + ":" + name); }
    // Counts shapes and not calls, so a call with an empty list leaves the number at 0.
    void ShowDrawing(const std::vector<DrawnShape>& shapes) override { drawings += static_cast<int>(shapes.size()); }
    void ShowStringList(const std::string& caption, const std::vector<std::string>& lines) override {
        lists.push_back(caption + ":" + std::to_string(lines.size()));
    }
    Strings inserted, shown, lists;
    int drawings = 0;
};

// The requests each operation sends, against a real korvhost; image names are unique to the
// test because the server's workspace outlives connections.
class FeOperationServer : public ::testing::Test {
protected:
    // Each section stands for one way of handling a result: a new image, a changed copy, a second
    // image, a drawing, and a result word that does not exist. One test expects an error at a
    // fixed line number, so adding or removing lines before [odd] breaks it.
    FeOperationServer()
        : port_(korv_e2e::FreeLoopbackPort()),
          server_(korv_e2e::KorvhostProcess::ServerArguments(port_, korv_e2e::WireOrder::Network)),
          file_({"[options]", "imagecreation=new new inplace", "", "[version]",
                 "version=V3.47", "", "[create]", "command=create", "result=image", "paramform=varparam",
                 "genimagename Name", "combobox Type ByteImage ByteImage", "spinedit Height 4 1 100",
                 "spinedit Width 6 1 100", "", "[mirror]", "command=mirror", "source=copy", "result=image",
                 "paramform=varparam", "selectedimage Image", "combobox Operation MirrorInXAxis MirrorInXAxis", "",
                 "[zoom]", "command=zoom", "result=2ndimage", "paramform=varparam", "selectedimage Image",
                 "genimagename Result", "spinedit Height 8 1 100", "spinedit Width 12 1 100",
                 "combobox Interpolation NearestPixelInterpolation", "", "[height]", "command=getheight",
                 "result=circles", "paramform=varparam", "selectedimage Image", "", "[odd]", "command=getwidth",
                 "result=picture", "paramform=varparam", "selectedimage Image", ""}) {}
    void SetUp() override {
        ASSERT_TRUE(server_.WaitUntilListening());
        link_ = std::make_unique<TServerInterface>(shell_, file_.Ini(), "", "127.0.0.1", 10, false, port_);
        ASSERT_TRUE(link_->Connect());
        // Connecting logs requests of its own; they are removed so that Requests returns only
        // those of the operations.
        shell_.log.clear();
        // The counter goes on over the whole test, so the names come out as opimg_1, then
        // opimg_1_2, then opimg_1_3.
        windows_.newImageName = [this](const std::string& base) { return base + "_" + std::to_string(++made_); };
    }
    // Picks the sent requests out of the shell's log by their ">> " mark, in sending order.
    Strings Requests() const {
        Strings requests;
        for (const auto& line : shell_.log) {
            if (line.rfind(">> ", 0) == 0) requests.push_back(line.substr(3));
        }
        return requests;
    }
    void Run(const std::string& section) {
        RunIniOperation(shell_, *link_, views_, file_.Ini(), section, windows_);
    }

    // Members are built in this order: the port must exist before the server's arguments use it.
    // The link comes after the server, the ini file and the shell, so it is destroyed before them.
    std::uint16_t port_;
    korv_e2e::KorvhostProcess server_;
    IniLines file_;
    RecordingShell shell_;
    RecordingViews views_;
    std::unique_ptr<TServerInterface> link_;
    OperationWindows windows_;
    int made_ = 0;
};

TEST_F(FeOperationServer, EachOperationSendsItsCommandLine) {
    // No image of this name exists; it is only the base from which the name of the created image
    // is made.
    windows_.activeImage = "opimg";
    Run("create");
    windows_.activeImage = "opimg_1";
    Run("mirror");
    Run("zoom");
    Run("height");
    // mirror has source=copy, so the active image is copied first and the command runs on the
    // copy; its odd blanks come from ValuesOnCopy. zoom has no source entry and reads opimg_1
    // itself, writing to a new name that is then shown because of 2ndimage.
    EXPECT_EQ(Requests(), (Strings{"create opimg_1 ByteImage 4 6", "copy opimg_1 opimg_1_2",
                                   "mirror  opimg_1_2 MirrorInXAxis ", "zoom opimg_1 opimg_1_3 8 12 NearestPixelInterpolation",
                                   "getheight opimg_1"}));
    EXPECT_EQ(views_.shown, (Strings{"create:opimg_1", "mirror:opimg_1_2", "zoom:opimg_1_3"}));
    EXPECT_EQ(shell_.statuses.back(), "4");
    EXPECT_EQ(views_.drawings, 0);  // a count of 4 circles, but no coordinates follow
    EXPECT_EQ(shell_.depth, 0);
}

TEST_F(FeOperationServer, ErrorsAndScriptWindowsSendNothingMore) {
    windows_.activeImage = "no_such_image_here";
    // The copy of a missing image fails on the server. The error reaches the caller, but the
    // shell's depth must be back at 0 and no image may be shown.
    EXPECT_THROW(Run("mirror"), EServerInterface);
    EXPECT_EQ(shell_.depth, 0);
    EXPECT_TRUE(views_.shown.empty());

    // The failed request is still in the log and would spoil the checks for no requests below.
    shell_.log.clear();
    windows_.scriptWindowActive = true;
    Run("zoom");
    EXPECT_TRUE(Requests().empty());
    // With a script window active the command line is inserted as text instead of being sent, and
    // both image names become the placeholder <imageName>.
    EXPECT_EQ(views_.inserted, (Strings{"zoom <imageName> <imageName> 8 12 NearestPixelInterpolation"}));

    windows_.scriptWindowActive = false;
    // The variables window can take neither an image operation nor a script line, so the operation
    // ends with an error message.
    windows_.variablesWindowActive = true;
    Run("zoom");
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(shell_.errors.back(), "Can not perform operation on this window");
}

TEST_F(FeOperationServer, AnUnknownResultWordIsAnErrorOfTheFile) {
    windows_.activeImage = "oddimg";
    Run("create");
    windows_.activeImage = "oddimg_1";
    Run("odd");
    EXPECT_EQ(shell_.Of("box"), (Strings{"Error in initialisation file: invalid result at line 42 :result=picture"}));
}

// The same fixture with the first word of imagecreation changed from new to inplace; that word
// governs operations with source=copy.
class FeOperationInPlace : public FeOperationServer {
protected:
    void SetUp() override {
        FeOperationServer::SetUp();
        // Has to come before the first Run, and it changes the ini data in memory that the
        // operations read.
        file_.Ini().WriteString("options", "imagecreation", "inplace new inplace");
    }
};

TEST_F(FeOperationInPlace, ACopySourceRunsOnTheActiveImageItself) {
    windows_.activeImage = "inplimg";
    Run("create");
    windows_.activeImage = "inplimg_1";
    Run("mirror");
    // No copy request goes out, and mirror names the active image directly. create still makes a
    // new name, so the setting affects only the copy source here.
    EXPECT_EQ(Requests(), (Strings{"create inplimg_1 ByteImage 4 6", "mirror inplimg_1 MirrorInXAxis"}));
    EXPECT_EQ(views_.shown.back(), "mirror:inplimg_1");
}

}  // namespace
