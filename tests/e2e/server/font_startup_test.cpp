// Start-up of a real korvhost with its bitmap fonts: the shipped fonts install, and a font
// step that fails keeps the server from starting, with the failure's text on its console.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/image_classes.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/support/env_var.h"

namespace {

using korv_e2e::KorvhostProcess;

TEST(FontStartUp, ShippedFontsInstall) {
    const std::uint16_t port = korv_e2e::FreeLoopbackPort();
    KorvhostProcess server(KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Native));
    ASSERT_TRUE(server.WaitUntilListening()) << server.StandardOutput();
    EXPECT_NE(server.StandardOutput().find("\nInstalled fonts: korv10 korv20\n"), std::string::npos)
        << server.StandardOutput();
}

// A data directory of its own, whose fontsQZ.txt lists one font file.
class BadFontStartUp : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("korv_badfonts_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void List(const std::string& text) const { std::ofstream(Path("fontsQZ.txt")) << text; }

    // The console of a korvhost started on that directory, which must fail to start.
    std::string FailedStart() const {
        korv_test::EnvVar sysdir("KORVHOST_SYSDIR", dir.c_str());
        const std::uint16_t port = korv_e2e::FreeLoopbackPort();
        KorvhostProcess server(KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Native));
        EXPECT_NE(server.WaitForExit(), 0);
        return server.StandardOutput();
    }
};

TEST_F(BadFontStartUp, EachFailureAbortsWithItsText) {
    using namespace QZ_Korvcore_V3;
    const std::string font = Path("broken.qz");
    struct Case {
        const char* what;
        std::string listText;
        std::string fileText;  // written as the font file when not empty
        std::string error;
    };
    const Case cases[] = {
        {"damaged", font, "QZ ByteImage 5 5 \nshort", "[NumImage::ReadBinFromStream] read error, nr read = 5"},
        {"missing", font, "", "[Image::ReadFromFile] unable to open file " + font},
        {"empty list", " \n", "", "[FileCam] empty file:" + Path("fontsQZ.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(font);
        if (!c.fileText.empty()) std::ofstream(font, std::ios::binary) << c.fileText;
        List(c.listText);
        const std::string out = FailedStart();
        const std::string expected = "Installed fonts:" + c.error + "\nKorvsysCmdInt initialisation aborted\n";
        EXPECT_NE(out.find(expected), std::string::npos) << out;
    }

    // Not a ByteImage, and a ByteImage that is one dark blob.
    Int16Image(4, 4).WriteToFile(font, IOType::BinIO);
    List(font);
    EXPECT_NE(FailedStart().find("[FileCam::SnapShot] unexpected image type in file:" + font), std::string::npos);
    ByteImage(30, 30).WriteToFile(font, IOType::BinIO);
    EXPECT_NE(FailedStart().find("[InstallFonts] not correct number of chars in font, should be: 95\n"),
              std::string::npos);

    // No list file at all: looked for in the working folder, then in the data directory.
    std::filesystem::remove(Path("fontsQZ.txt"));
    const std::string out = FailedStart();
    EXPECT_NE(out.find("can NOT find file: fontsQZ.txt\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[FileCam] can not open file:" + Path("fontsQZ.txt") + "\nKorvsysCmdInt initialisation aborted"),
              std::string::npos)
        << out;
}

}  // namespace
