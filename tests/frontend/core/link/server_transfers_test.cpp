// The link's transfers against a real korvhost, in both byte orders.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/link/link_test_support.h"

namespace {

using Korvane::EServerInterface;
using Korvane::TServerInterface;
using fe_link_test::RecordingShell;
using korv_e2e::KorvhostProcess;
using korv_e2e::WireOrder;

// Drives a TServerInterface against a live server process, with each test run once per wire order.
// SetUp makes a private folder, an init file, a server and a connected link, and TearDown takes
// them apart starting from the link, so no image or file carries over from one test to the next.
// The tests build images with text commands through Exec, move pixels over the link's typed calls
// and compare them with numbers known beforehand. Some provoke errors, and a later call on the
// same link then shows that the connection still works.
class FeTransfers : public ::testing::TestWithParam<WireOrder> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fe_transfers_XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array. The slash
        // is added here because the tests append file names directly.
        folder_ = std::string(mkdtemp(pattern)) + "/";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // TInitFile is given the file.
        std::ofstream(folder_ + "Korvane.ini") << "[version]\nversion=V3.47\n\n";
        ini_ = std::make_unique<Korvane::TInitFile>(folder_, "Korvane.ini");
        const std::uint16_t port = korv_e2e::FreeLoopbackPort();
        // The server's order and the link's native flag must both follow GetParam(); with only one
        // of them changed, the two ends would read each other's numbers back to front.
        server_ = std::make_unique<KorvhostProcess>(KorvhostProcess::ServerArguments(port, GetParam(), 30));
        ASSERT_TRUE(server_->WaitUntilListening());
        link_ = std::make_unique<TServerInterface>(shell_, *ini_, "", "127.0.0.1", 30,
                                                   GetParam() == WireOrder::Native, port);
        ASSERT_TRUE(link_->TryConnect());
    }
    // Runs even when an ASSERT in SetUp failed, so link_ may still be empty; reset() on an empty
    // pointer does nothing. The link goes before the server it talks to, and the folder goes last.
    void TearDown() override {
        link_.reset();
        server_.reset();
        std::filesystem::remove_all(folder_);
    }
    std::string Exec(const std::string& command) {
        std::string answer;
        link_->ExecCmd(command, false, answer);
        return answer;
    }
    // n must be the pixel count of the whole image, such as 6 for 2 by 3; any other count ends in
    // an EServerInterface.
    std::vector<std::int32_t> Int32Pixels(const std::string& name, int n) {
        std::vector<std::int32_t> pixels(static_cast<std::size_t>(n));
        link_->GetAsInt32(pixels.data(), n, name);
        return pixels;
    }

    RecordingShell shell_;
    std::string folder_;
    std::unique_ptr<Korvane::TInitFile> ini_;
    std::unique_ptr<KorvhostProcess> server_;
    std::unique_ptr<TServerInterface> link_;
};

TEST_P(FeTransfers, EchoTestsPass) {
    link_->EchoTest();
    link_->EchoAllTest();
    link_->EchoBigTest(0);
    link_->EchoBigTest(5000);
    // The echo calls hand nothing back to the test, so the verdict rests on the shell having
    // recorded no box.
    EXPECT_TRUE(shell_.Of("box").empty());
    EXPECT_TRUE(link_->IsConnected());
}

TEST_P(FeTransfers, TypedArraysAndQueries) {
    Exec("create b Int16Image 2 3");
    // create takes the height first, but setpixel takes the column first: i = 4 sets column 1, row
    // 1 to 4 * 1000 - 2500 = 1500, the fifth value in row-major order.
    for (int i = 0; i < 6; ++i) Exec("setpixel b " + std::to_string(i % 3) + " " + std::to_string(i / 3) + " " + std::to_string(i * 1000 - 2500));
    EXPECT_EQ(Int32Pixels("b", 6), (std::vector<std::int32_t>{-2500, -1500, -500, 500, 1500, 2500}));
    EXPECT_EQ(link_->GetHeight("b"), 2);
    EXPECT_EQ(link_->GetWidth("b"), 3);

    Exec("create f DoubleImage 1 2");
    Exec("setpixel f 1 0 -2.25");
    // The 9s differ from the expected value, so an array that was never filled cannot pass.
    double doubles[2] = {9, 9};
    link_->GetAsDouble(doubles, 2, "f");
    EXPECT_EQ(doubles[1], -2.25);
    Exec("create g FloatImage 1 1");
    Exec("setpixel g 0 0 0.5");
    float floats[1] = {9};
    link_->GetAsFloat(floats, 1, "g");
    EXPECT_EQ(floats[0], 0.5f);

    Exec("create cf ComplexFloatImage 1 1");
    Exec("setpixel cf 0 0 (1.5,-2)");
    // One complex pixel fills two floats, real part first, so the count passed is 1 for an array
    // of 2.
    float complexFloat[2] = {};
    link_->GetAsComplexFloat(complexFloat, 1, "cf");
    EXPECT_EQ(complexFloat[0], 1.5f);
    EXPECT_EQ(complexFloat[1], -2.0f);
    Exec("create cd ComplexDoubleImage 1 1");
    Exec("setpixel cd 0 0 (0.25,4)");
    double complexDouble[2] = {};
    link_->GetAsComplexDouble(complexDouble, 1, "cd");
    EXPECT_EQ(complexDouble[1], 4.0);
    Exec("create rgb RGB161616Image 1 1");
    Exec("setpixel rgb 0 0 (1,2,65535)");
    // 65535 does not fit a signed 16-bit value and shows up as -1; the casts below turn it back
    // before the text is built.
    std::int16_t channels[3] = {};
    link_->GetAs161616(channels, 1, "rgb");
    // The channels arrive last first, as the colour text lists them in reverse.
    EXPECT_EQ(Korvane::RGB16ToStr(static_cast<std::uint16_t>(channels[0]), static_cast<std::uint16_t>(channels[1]),
                                  static_cast<std::uint16_t>(channels[2])),
              "(1,2,65535)");
    link_->SetRGB888Image("set", "clipboard", 1, 2, {0x102030, 0x405060});
    std::int32_t packed[2] = {};
    link_->GetAs888(packed, 2, "set");
    EXPECT_EQ(packed[1], 0x405060);

    // Files on the server's side.
    const std::string file = folder_ + "server side.qz";
    // This name contains a space and is therefore passed in quotes; the .qza names below have none
    // and go bare.
    link_->WriteImage("set", "\"" + file + "\"");
    link_->ReadImage("set2", "\"" + file + "\"");
    link_->GetAs888(packed, 2, "set2");
    EXPECT_EQ(packed[0], 0x102030);
    link_->WriteAscii("set", folder_ + "set.qza");
    link_->ReadAscii("set3", folder_ + "set.qza");
    link_->GetAs888(packed, 2, "set3");
    EXPECT_EQ(packed[1], 0x405060);

    Exec("create h ByteImage 1 4");
    Exec("setpixel h 1 0 3");
    Exec("setpixel h 2 0 3");
    // The four pixels are 0, 3, 3, 0, and there is one bin for each value from lowest to highest,
    // which gives the counts 2, 0, 0, 2.
    const Korvane::HistogramData histogram = link_->GetHistogram("h", "", "HistogramFrequency");
    EXPECT_EQ(histogram.lowest, 0);
    EXPECT_EQ(histogram.highest, 3);
    EXPECT_EQ(histogram.bins, (std::vector<std::int32_t>{2, 0, 0, 2}));
    Exec("create m ByteImage 1 4");
    Exec("setpixel m 2 0 1");
    // The mask is set only at column 2, where h holds 3. One pixel is counted, and the bins start
    // at the lowest value found, not at 0.
    const Korvane::HistogramData masked = link_->GetHistogram("h", "m", "HistogramFrequency");
    EXPECT_EQ(masked.lowest, 3);
    EXPECT_EQ(masked.bins, std::vector<std::int32_t>{1});
}

TEST_P(FeTransfers, AWrongCountRunsTheRoutineAtBothGuards) {
    Exec("create w ByteImage 2 2");
    std::vector<std::int32_t> pixels(3);
    try {
        link_->GetAsInt32(pixels.data(), 3, "w");
        ADD_FAILURE() << "no error";
    } catch (const EServerInterface& e) {
        EXPECT_STREQ(e.what(), "incorrect buf size");
    }
    // The recovery shows as two recorded sleeps. The link is connected again by the time the
    // caller sees the exception, so the caller need not reconnect.
    EXPECT_EQ(shell_.Of("sleep").size(), 2u);
    EXPECT_TRUE(link_->IsConnected());
    EXPECT_EQ(Int32Pixels("w", 4).size(), 4u);  // the new connection starts clean
}

TEST_P(FeTransfers, AnErrorAnswerWhereDataWasExpectedEndsInAReconnect) {
    std::vector<std::int32_t> pixels(4);
    EXPECT_THROW(link_->GetAsInt32(pixels.data(), 4, "nosuchimage"), EServerInterface);
    EXPECT_TRUE(link_->IsConnected());
    // Bytes left over from the failed transfer would spoil this answer. The second sum has another
    // result, so a stale 7 cannot pass for it.
    EXPECT_EQ(Exec("= 3 + 4").substr(0, 1), "7");
    EXPECT_THROW(link_->FetchDisplayBlock("nosuchimage", 1), EServerInterface);
    EXPECT_EQ(Exec("= 3 + 5").substr(0, 1), "8");
}

TEST_P(FeTransfers, DisplayBlocksHoldTheReducedPixels) {
    Exec("create d ByteImage 4 6");
    Exec("setpixel d 5 3 200");
    Korvane::DisplayBlock block = link_->FetchDisplayBlock("d", 2);
    EXPECT_EQ(block.reduceFactor, 2);
    EXPECT_EQ(block.imageType, "ByteImage");
    EXPECT_EQ(block.height, 4);
    EXPECT_EQ(block.width, 6);
    // Factor 2 shrinks 4 by 6 pixels to 2 by 3, hence six bytes, while height and width above
    // still give the full size.
    EXPECT_EQ(block.bytes.size(), 6u);

    Exec("create c RGB888Image 1 2");
    Exec("setpixel c 1 0 (255,128,1)");
    block = link_->FetchDisplayBlock("c", 1);
    ASSERT_EQ(block.colours.size(), 2u);
    // Colour pixels arrive in colours, one number each with red highest: 255 * 65536 + 128 * 256 +
    // 1 = 16744449.
    EXPECT_EQ(block.colours[1], 255 * 65536 + 128 * 256 + 1);
}

TEST_P(FeTransfers, LocalFilesRoundTrip) {
    Exec("create src Int32Image 2 2");
    Exec("setpixel src 1 1 -77");
    const std::string binary = folder_ + "src image.qz";
    link_->LWrite("src", "\"" + binary + "\"");
    link_->LRead("back", "\"" + binary + "\"");
    // Column 1, row 1 at width 2 is index 1 * 2 + 1 = 3, so the value set comes last.
    EXPECT_EQ(Int32Pixels("back", 4), (std::vector<std::int32_t>{0, 0, 0, -77}));

    const std::string text = folder_ + "src.qza";
    link_->LWriteAscii("src", text);
    link_->LReadAscii("again", text);
    EXPECT_EQ(Int32Pixels("again", 4)[3], -77);

    // BMP and JPEG files are decoded by the front end and sent as RGB888 images.
    std::ofstream(folder_ + "x.bmp.qz") << "any";
    // Three letters are no picture, so the six pixels checked below cannot stem from the file's
    // content.
    link_->LRead("pic", folder_ + "x.bmp.qz");
    std::vector<std::int32_t> colours(6);
    link_->GetAs888(colours.data(), 6, "pic");
    EXPECT_EQ(colours[5], 0x101112);

    const std::pair<std::function<void()>, std::string> refusals[] = {
        {[&] { link_->LRead("", binary); }, "image name is empty string"},
        {[&] { link_->LRead("x", "\"half"); }, "file name with single quote\"half"},
        {[&] { link_->LRead("x", folder_ + "none"); }, "file does not exists: " + folder_ + "none"},
        {[&] { link_->LWrite("x", ""); }, "lwrite: no file name specified"},
        {[&] { link_->LWrite("x", folder_ + "no/such/dir/f"); }, "can not open file to write: " + folder_ + "no/such/dir/f"},
    };
    for (const auto& [call, text] : refusals) {
        try {
            call();
            ADD_FAILURE() << "no error for " << text;
        } catch (const EServerInterface& e) {
            EXPECT_EQ(e.what(), text);
        }
    }
    // A link that has to recover records sleeps, as the wrong-count test shows; none here means
    // the refusals left the connection alone.
    EXPECT_TRUE(shell_.Of("sleep").empty());
}

TEST_P(FeTransfers, DeletingAnAbsentImageIsSilent) {
    link_->DeleteImage("nosuchimage");
    // The right answer to the next command shows that the deletion left no unread reply behind.
    EXPECT_EQ(Exec("= 2 + 2").substr(0, 1), "4");
    Exec("create gone ByteImage 1 1");
    link_->DeleteImage("gone");
    EXPECT_NE(Exec("isimage gone").substr(0, 2), "ok");
}

INSTANTIATE_TEST_SUITE_P(Orders, FeTransfers, ::testing::Values(WireOrder::Network, WireOrder::Native),
                         [](const auto& info) { return info.param == WireOrder::Network ? "Network" : "Native"; });

}  // namespace
