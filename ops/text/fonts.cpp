/*
 * Cuts character cells out of font pictures and keeps them in one process-wide table. InstallFonts
 * takes the listed pictures through a FileCam, and CutFont finds the glyphs as blobs, ordered by
 * their left edge, so a glyph's place in the picture decides its character code. CharToImage,
 * FontHeight and AvailableFonts read the same table and know only fonts installed before the call.
 * The table takes no lock, so installing has to be finished before other threads look fonts up.
 */
#include "ops/text/fonts.h"

#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "base/error.h"
#include "base/word_reader.h"
#include "cameras/file_cam.h"
#include "core/mask.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blob_analysis/blob_tables.h"
#include "ops/blobs/label_blobs.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/convert/convert.h"
#include "ops/geometry/roi_insert.h"
#include "ops/morphology/dilation_erosion.h"
#include "ops/ordinal/thresholds.h"
#include "platform/split_path.h"
#include "platform/sys_file.h"

namespace QZ_Korvcore_V3 {

namespace {
using Font = std::array<ByteImage, kNrFontChars>;

// Fonts are only added at start-up; readers keep references into the table, so a font, once
// stored, never moves (a replaced font is kept alive too).
struct FontTable {
    // The map's key order is the order in which AvailableFonts lists the names.
    std::map<std::string, std::shared_ptr<const Font>> fonts;
    // Only holds ownership: references handed out by CharToImage before a replacement stay valid.
    std::vector<std::shared_ptr<const Font>> replaced;
};

// The table is built on the first call, so it exists whichever function is used first.
FontTable& Table() {
    static FontTable table;
    return table;
}

// The caller passes its own name as operation, so the error appears under the public function that
// was called.
const Font& FindFont(const std::string& operation, const std::string& fontName) {
    const auto it = Table().fonts.find(fontName);
    if (it == Table().fonts.end()) throw Error(operation, "unknown font name:" + fontName);
    return *it->second;
}

std::string FontNameOf(const std::string& listedName) {
    std::string drive, dir, fname, ext;
    QZ_OS_Specific::SplitPath(listedName, drive, dir, fname, ext);
    return fname;
}

// Glyph pixels (0 to 250) become blobs; the closing joins the parts of one glyph.
std::int32_t LabelGlyphs(const ByteImage& fontImage, Int16Image& labels) {
    Int16Image glyphs;
    Convert(fontImage, glyphs);
    Threshold<short>(glyphs, 0, 250);
    // An 11 by 11 square around its centre closes gaps of up to 10 pixels, such as that between a
    // dot and its stem. Neighbouring glyphs must stand further apart, or they merge and the blob
    // count no longer fits.
    const Mask<int> square(11, 11, 5, 5, std::vector<int>(121, 1));
    Closing(glyphs, labels, square);
    return LabelBlobs(labels, Connected::EightConnected);
}

// The leftmost blob gives the cell; every other blob is cut centred on itself from the cell's
// top row, at the size of the cut before it (smaller once a cut was clipped).
std::shared_ptr<Font> CutFont(const ByteImage& fontImage) {
    Int16Image labels;
    const std::int32_t nrBlobs = LabelGlyphs(fontImage, labels);
    if (nrBlobs != kNrFontChars)
        throw Error("InstallFonts", "not correct number of chars in font, should be: " + std::to_string(kNrFontChars));
    BlobAnalyseTab tab;
    const BlobAnalyseSet set{BA_Height, BA_TopLeft, BA_Width};
    BlobAnalysis(labels, set, nrBlobs, tab, SortDown, BA_TopLeft, static_cast<int>(UseXOrY::UseX),
                 DefaultBlobAnalyseModifier);
    // The loop below writes one array entry per table row, so the row count must be exactly the
    // array's size.
    if (tab.size() != static_cast<std::size_t>(kNrFontChars))
        throw Error("InstallFonts", "not correct number of chars in font, should be: " + std::to_string(kNrFontChars));

    const BlobAnalyseResult& cell = tab[0];
    const std::int32_t cellTop = cell.top;
    const std::int32_t cellHeight = cell.bottom - cell.top + 1;
    const std::int32_t cellWidth = cell.right - cell.left + 1;
    auto font = std::make_shared<Font>();
    (*font)[0].Resize(HeightWidth(cellHeight, cellWidth));
    // Entry 0 is the blank, code 32: its blob only lends the cell size, and its pixels are plain
    // white.
    SetAllPixels<unsigned char>((*font)[0], 255);
    for (std::size_t i = 1; i < tab.size(); ++i) {
        const std::int32_t glyphWidth = tab[i].right - tab[i].left + 1;
        // Half the spare width goes to the left of the glyph. With a cell 20 wide and a glyph in
        // columns 100 to 107, the cut starts at 100 - 6 = 94 and leaves 6 columns on either side.
        // A glyph wider than the cell gives a negative difference and loses columns on both sides.
        const XYCoord topLeft{tab[i].left - (cellWidth - glyphWidth) / 2, cellTop};
        ROI(fontImage, (*font)[i], topLeft, (*font)[i - 1].GetHeightWidth());
    }
    return font;
}
}  // namespace

void InstallFonts(const std::string& fontListFile) {
    std::cout << "Installed fonts:";
    const std::string listPath = QZ_Util::Unquote(QZ_OS_Specific::FindSysFile(fontListFile));
    FileCam<ByteImage> camera(listPath);
    const int n = camera.NrOfFiles();
    for (int k = 0; k < n; ++k) {
        ByteImage fontImage;
        camera.SnapShot(fontImage, 0);
        const std::string name = FontNameOf(camera.GetLastFileName());
        // Cut before the table is touched, so a picture that fails leaves no empty entry under its
        // name.
        std::shared_ptr<const Font> font = CutFont(fontImage);
        auto& slot = Table().fonts[name];
        if (slot) Table().replaced.push_back(slot);
        slot = std::move(font);
        std::cout << ' ' << name;
    }
    std::cout << std::endl;
}

const ByteImage& CharToImage(const std::string& fontName, char character) {
    const Font& font = FindFont("CharToImage", fontName);
    const auto code = static_cast<unsigned char>(character);
    // Code 126 gives index 94, the last of the 95 entries; 'A', code 65, gives 33. Going through
    // unsigned char makes codes above 127 fail here even where char is signed.
    if (code < 32 || code > 126)
        throw Error("CharToImage", "character not printable:" + std::to_string(static_cast<signed char>(character)));
    return font[code - 32u];
}

// Entry 0 has the full cell height, whereas later cells can be lower after a clipped cut.
int FontHeight(const std::string& fontName) { return FindFont("FontHeight", fontName)[0].GetHeight(); }

std::string AvailableFonts() {
    std::string names;
    for (const auto& entry : Table().fonts) {
        if (!names.empty()) names += ' ';
        names += entry.first;
    }
    return names;
}

}  // namespace QZ_Korvcore_V3
