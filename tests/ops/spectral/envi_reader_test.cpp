/*
 * Writes pairs of header and data files, reads them with ReadENVI and compares the image with the
 * samples written. For each line the file holds all samples of one band, then those of the next;
 * the image holds all bands of one pixel together, so the checks map one index order to the other.
 * RoundTrip joins the steps: BilBlock makes the samples, the fixture writes them, ExpectBipOf
 * checks class, size and values. Other tests cover key lookup, refusal texts, data from a pipe and
 * randomly damaged pairs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/image_classes.h"
#include "ops/spectral/envi_reader.h"
#include "tests/ops/spectral/envi_test_files.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

class EnviReaderTest : public korv_test::EnviFolder {};

// Sample (y * bands + b) * samples + x of a bil block: a value that differs per line, band and
// pixel and, for the wide types, uses the sign and the high bytes.
template <class T>
std::vector<T> BilBlock(int samples, int lines, int bands) {
    std::vector<T> block;
    for (int y = 0; y < lines; ++y)
        for (int b = 0; b < bands; ++b)
            for (int x = 0; x < samples; ++x) {
                // 64-bit arithmetic, since v * 16843009 leaves the int range from v = 128 on. The
                // casts keep the low bits, so bytes run 200, 207 and so on and wrap to 0 at v = 8.
                const std::int64_t v = 100 * y + 10 * b + x;
                if constexpr (sizeof(T) == 1) block.push_back(static_cast<T>(v * 7 + 200));
                else if constexpr (sizeof(T) == 2) block.push_back(static_cast<T>(-30000 + v * 257));
                else block.push_back(static_cast<T>(-2000000000 + v * 16843009));
            }
    return block;
}

template <class T>
void ExpectBipOf(const Image* image, const std::vector<T>& block, int samples, int lines, int bands) {
    // The class shows which sample width the reader chose, and the typed pointer below depends on
    // it. A failed ASSERT leaves only this function, so the caller carries on after it.
    const auto* typed = dynamic_cast<const IntImage<T>*>(image);
    ASSERT_NE(typed, nullptr) << "wrong image class";
    ASSERT_EQ(typed->GetHeight(), lines);
    ASSERT_EQ(typed->GetWidth(), samples * bands);
    ASSERT_EQ(typed->GetNrChans(), bands);
    const T* p = typed->GetFirstPixelPtr();
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < samples; ++x)
            for (int b = 0; b < bands; ++b)
                ASSERT_EQ(*p++, block[(static_cast<std::size_t>(y) * bands + b) * samples + x])
                    << "line " << y << " pixel " << x << " band " << b;
}

template <class T>
void RoundTrip(EnviReaderTest& t, int dataType, int samples, int lines, int bands) {
    const auto block = BilBlock<T>(samples, lines, bands);
    // Each call reuses the names s.hdr and s.raw; opening them for writing truncates them, so no
    // samples of a larger earlier shape remain.
    t.WriteText("s.hdr", EnviReaderTest::Header(samples, lines, bands, dataType));
    t.WriteSamples("s.raw", block);
    const auto image = ReadENVI(t.Path("s.hdr"));
    ExpectBipOf(image.get(), block, samples, lines, bands);
}

}  // namespace

// Each bits-per-sample range gives its image class; sizes include one band, one line, one pixel,
// and lines longer than the reader's blocks of samples (a partial last block too).
TEST_F(EnviReaderTest, ReadsEverySampleWidthBackExactly) {
    struct Size { int samples, lines, bands; };
    for (const Size s : {Size{2, 1, 3}, Size{1, 1, 1}, Size{7, 5, 1}, Size{1, 4, 6}, Size{13, 9, 4},
                         Size{256, 2, 3}, Size{600, 3, 16}, Size{70001, 5, 1}}) {
        SCOPED_TRACE(testing::Message() << s.samples << " x " << s.lines << " x " << s.bands);
        // The header's data type is taken as a bit count, and both ends of each range are tried: 1
        // to 8, 9 to 16 and 17 to 32. A type of 1 still means a full byte per sample, not packed
        // bits.
        for (int dataType : {1, 4, 8}) RoundTrip<unsigned char>(*this, dataType, s.samples, s.lines, s.bands);
        for (int dataType : {9, 12, 16}) RoundTrip<short>(*this, dataType, s.samples, s.lines, s.bands);
        for (int dataType : {17, 32}) RoundTrip<int>(*this, dataType, s.samples, s.lines, s.bands);
    }
}

// Shapes around the reader's vector tiles (16, 8 or 4 bands of 1, 2 or 4 bytes by four times as
// many samples): too narrow for one tile, exactly one, one more band or sample than whole tiles
// (the last tile overlaps), and several tiles with both remainders.
TEST_F(EnviReaderTest, ReadsShapesAroundTheVectorTiles) {
    auto shapes = [](int tileBands) {
        // For tileBands = 16 this gives 15, 16, 17 and 35 bands, each with 63, 64, 65 and 149
        // samples: sixteen shapes.
        std::vector<std::pair<int, int>> bandsSamples;
        for (int bands : {tileBands - 1, tileBands, tileBands + 1, 2 * tileBands + 3})
            for (int samples : {4 * tileBands - 1, 4 * tileBands, 4 * tileBands + 1, 9 * tileBands + 5})
                bandsSamples.emplace_back(bands, samples);
        return bandsSamples;
    };
    for (const auto& [bands, samples] : shapes(16)) {
        SCOPED_TRACE(testing::Message() << samples << " samples x " << bands << " bands");
        RoundTrip<unsigned char>(*this, 1, samples, 3, bands);
    }
    for (const auto& [bands, samples] : shapes(8)) {
        SCOPED_TRACE(testing::Message() << samples << " samples x " << bands << " bands");
        RoundTrip<short>(*this, 12, samples, 3, bands);
    }
    for (const auto& [bands, samples] : shapes(4)) {
        SCOPED_TRACE(testing::Message() << samples << " samples x " << bands << " bands");
        RoundTrip<int>(*this, 32, samples, 3, bands);
    }
}

// Results of 16 MiB and more are written past the caches a block of pixels at a time; lines here
// are no whole number of blocks and start off the 64-byte lines. Every 8- and 16-bit value
// occurs; 32-bit values are random.
template <class T>
void ReadsLargeBlockExactly(EnviReaderTest& t, int dataType, int samples, int bands) {
    // lineCount is the number of values in a line. The + 1 makes up for the division rounding
    // down, so the block passes 16 MiB: with 999 x 37 bytes a line has 36963, 16777216 / 36963
    // gives 453, and 454 lines hold 16781202 bytes.
    const std::int64_t lineCount = std::int64_t{samples} * bands;
    const int lines = static_cast<int>((std::int64_t{16} << 20) / (lineCount * std::int64_t{sizeof(T)}) + 1);
    std::vector<T> block(static_cast<std::size_t>(lineCount * lines));
    std::mt19937 random(7);
    // 40503 is odd, so multiplying by it and keeping the low 8 or 16 bits runs through every value
    // once before repeating. The fixed seed makes the 32-bit values the same on each run.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = sizeof(T) == 4 ? static_cast<T>(random()) : static_cast<T>(i * 40503u);
    t.WriteText("big.hdr", EnviReaderTest::Header(samples, lines, bands, dataType));
    t.WriteSamples("big.raw", block);
    const auto image = ReadENVI(t.Path("big.hdr"));
    const auto* typed = dynamic_cast<const IntImage<T>*>(image.get());
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(typed->GetHeight(), lines);
    ASSERT_EQ(typed->GetWidth(), samples * bands);
    const T* p = typed->GetFirstPixelPtr();
    // Mismatches are counted instead of asserted one by one, so a bad read gives one message and
    // not millions. first is a position in the image's order, set only at the first mismatch
    // because wrong++ yields 0 just once.
    std::int64_t wrong = 0, first = -1;
    for (std::int64_t y = 0; y < lines; ++y)
        for (std::int64_t x = 0; x < samples; ++x)
            for (std::int64_t b = 0; b < bands; ++b, ++p)
                if (*p != block[static_cast<std::size_t>((y * bands + b) * samples + x)] && wrong++ == 0)
                    first = (y * samples + x) * bands + b;
    EXPECT_EQ(wrong, 0) << "first wrong value at " << first;
}

TEST_F(EnviReaderTest, ReadsLargeBlocksExactly) {
    ReadsLargeBlockExactly<unsigned char>(*this, 1, 999, 37);
    ReadsLargeBlockExactly<short>(*this, 12, 1000, 20);
    ReadsLargeBlockExactly<int>(*this, 32, 1001, 6);
    // Fewer bands than a vector tile has rows.
    ReadsLargeBlockExactly<unsigned char>(*this, 1, 2999, 5);
    ReadsLargeBlockExactly<short>(*this, 12, 3001, 3);
    ReadsLargeBlockExactly<int>(*this, 32, 2999, 3);
}

// Fewer bands than a vector tile has rows (16, 8 or 4 for 1, 2 or 4 bytes), and one band: every
// line width up to 70 and around 128, and around lines of one and two 16 KB blocks of pixels.
template <class T>
void ReadsNarrowBandsOnEveryWidth(EnviReaderTest& t, int dataType) {
    constexpr int kTileBands = 16 / static_cast<int>(sizeof(T));
    for (int bands = 1; bands < kTileBands; ++bands) {
        std::vector<int> widths;
        for (int samples = 1; samples <= 70; ++samples) widths.push_back(samples);
        // Pixels that fit in 16 KB, rounded down: three bands of shorts take 6 bytes, so 16384 / 6
        // gives 2730, and the widths added are 2729, 2730, 2731 and 5465 besides those around 128.
        const int block = (16 << 10) / (bands * static_cast<int>(sizeof(T)));
        for (int samples : {127, 128, 129, block - 1, block, block + 1, 2 * block + 5}) widths.push_back(samples);
        for (int samples : widths) {
            SCOPED_TRACE(testing::Message() << samples << " samples x " << bands << " bands");
            // The second line shows whether the end of the first was handled without shifting or
            // overwriting what follows.
            RoundTrip<T>(t, dataType, samples, 2, bands);
        }
    }
}

TEST_F(EnviReaderTest, ReadsNarrowBandsOnEveryWidth) {
    ReadsNarrowBandsOnEveryWidth<unsigned char>(*this, 1);
    ReadsNarrowBandsOnEveryWidth<short>(*this, 12);
    ReadsNarrowBandsOnEveryWidth<int>(*this, 32);
}

TEST_F(EnviReaderTest, InterleavesBandsPerPixel) {
    WriteText("s.hdr", Header(2, 1, 3, 1));
    // In the file band 0 is 1, 2, band 1 is 3, 4 and band 2 is 5, 6, so pixel 0 collects 1, 3, 5
    // and pixel 1 collects 2, 4, 6. The literal result does not rest on the index formula used in
    // ExpectBipOf.
    WriteSamples<unsigned char>("s.raw", {1, 2, 3, 4, 5, 6});
    const auto image = ReadENVI(Path("s.hdr"));
    const auto* bytes = dynamic_cast<const ByteImage*>(image.get());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(bytes->GetFirstPixelPtr(), bytes->GetFirstPixelPtr() + 6),
              (std::vector<unsigned char>{1, 3, 5, 2, 4, 6}));
}

// Samples are little-endian and the wide ones signed.
TEST_F(EnviReaderTest, ReadsLittleEndianSignedSamples) {
    WriteText("s.hdr", Header(2, 1, 1, 16));
    // The bytes are spelled out because WriteSamples would write shorts in the machine's own byte
    // order. 01 02 must read as 0x0201, and ff ff as -1 rather than 65535.
    WriteText("s.raw", std::string("\x01\x02\xff\xff", 4));
    const auto image = ReadENVI(Path("s.hdr"));
    const auto* shorts = dynamic_cast<const Int16Image*>(image.get());
    ASSERT_NE(shorts, nullptr);
    EXPECT_EQ(shorts->GetFirstPixelPtr()[0], 0x0201);
    EXPECT_EQ(shorts->GetFirstPixelPtr()[1], -1);
}

// Any name with the stem finds the pair; the stem ends at the last full stop, even in a folder.
TEST_F(EnviReaderTest, FindsThePairFromAnyNameWithTheStem) {
    WriteText("scene.hdr", Header(2, 1, 3, 1));
    WriteSamples<unsigned char>("scene.raw", {1, 2, 3, 4, 5, 6, 99});  // a longer file is fine
    // scene.dat and "scene." are not files here: only the part before the last full stop counts,
    // and the pair is found from that. Width 6 is 2 samples of 3 bands.
    for (const char* name : {"scene.hdr", "scene.raw", "scene.dat", "scene."})
        EXPECT_EQ(ReadENVI(Path(name))->GetWidth(), 6) << name;
    std::filesystem::create_directory(Path("data.old"));
    WriteText("data.hdr", Header(1, 1, 1, 1));
    WriteSamples<unsigned char>("data.raw", {5});
    // The last full stop lies in the folder name, so the stem is data and the pair beside the
    // folder is read: width 1, not 6.
    EXPECT_EQ(ReadENVI(Path("data.old/scene"))->GetWidth(), 1);
}

TEST_F(EnviReaderTest, LooksUpTheFirstOccurrenceOfAKey) {
    // A key is matched as plain text anywhere in the header. "bands = " is therefore found first
    // inside "default bands = {1,2}", whose value is no number; with the lines the other way round
    // it yields 3. An integer may have other text after it, while a string runs to the end of the
    // line or header and keeps its trailing space.
    const std::string header = "ENVI\ndefault bands = {1,2}\nbands = 3\nsamples = 12 junk\ninterleave = bil \n";
    EXPECT_EQ(GetEnviInt(header, "samples = "), 12);
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { GetEnviInt(header, "bands = "); }),
              "[StrToInt] illegal int: {1,2}");
    EXPECT_EQ(GetEnviInt("ENVI\nbands = 3\ndefault bands = {1}\n", "bands = "), 3);
    EXPECT_EQ(GetEnviString(header, "interleave = "), "bil ");
    EXPECT_EQ(GetEnviString("ENVI\ninterleave = bsq", "interleave = "), "bsq");
    // The spaces round the equals sign are part of the key, so samples=640 is not found.
    EXPECT_EQ(ErrorOf([&] { GetEnviInt("ENVI\nsamples=640\n", "samples = "); }),
              "[ReadEnvi] can not find key samples = ");
}

// Every refusal, with its text, in the order the reader meets it.
TEST_F(EnviReaderTest, RefusesBadPairsWithTheirTexts) {
    const std::string hdr = Path("s.hdr"), raw = Path("s.raw");
    // An empty header means that no header file is written, and writeData false does the same for
    // the data file. name is what ReadENVI gets; error quotes that name, or the .raw file when
    // opening or reading the data fails.
    struct Case { std::string header; std::vector<unsigned char> data; bool writeData; std::string name, error; };
    const std::vector<unsigned char> six{1, 2, 3, 4, 5, 6};
    // The interleave must be exactly bil: upper case or a trailing space is refused. Short data
    // are one byte under the need, such as 11 bytes where 2 x 3 samples of 16 bits take 12. 65536
    // x 65536 is refused for its size, while 40000 x 40000, or 1600000000 bytes, passes that check
    // and fails on the six-byte data file.
    const Case cases[] = {
        {"", six, true, "noextension", "[ReadENVI] can not find extension for file noextension"},
        {"ENV", six, true, hdr, "[ReadENVI] is not a valid ENVI file: " + hdr},
        {"envi\nsamples = 1\n", six, true, hdr, "[ReadENVI] is not a valid ENVI file: " + hdr},
        {"ENVI\nsamples=2\nbands = 3\nlines = 1\ndata type = 1\ninterleave = bil\n", six, true, hdr,
         "[ReadEnvi] can not find key samples = "},
        {"ENVI\nsamples = 2\nlines = 1\ndata type = 1\ninterleave = bil\n", six, true, hdr,
         "[ReadEnvi] can not find key bands = "},
        {"ENVI\nsamples = 2\nbands = 3\nlines = 1\ndata type = 1\n", six, true, hdr,
         "[ReadEnvi] can not find key interleave = "},
        {Header(2, 1, 3, 1, "bsq"), six, true, hdr, "[ReadENVI] interleave parameter is not supported for file " + hdr},
        {Header(2, 1, 3, 1, "bip"), six, true, hdr, "[ReadENVI] interleave parameter is not supported for file " + hdr},
        {Header(2, 1, 3, 1, "BIL"), six, true, hdr, "[ReadENVI] interleave parameter is not supported for file " + hdr},
        {Header(2, 1, 3, 1, "bil "), six, true, hdr, "[ReadENVI] interleave parameter is not supported for file " + hdr},
        {Header(2, 1, 3, 1), six, false, hdr, "[ReadENVI] unable to open file " + raw},
        {Header(2, 1, 3, 64), six, true, Path("s.xyz"), "[ReadENVI] data type not supported for file " + Path("s.xyz")},
        {Header(2, 1, 3, 1), {1, 2, 3, 4, 5}, true, hdr, "[ReadENVI] read error in file " + raw},
        {Header(2, 1, 3, 16), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true, hdr, "[ReadENVI] read error in file " + raw},
        {Header(6, 1, 1, 1), {1, 2, 3, 4, 5}, true, hdr, "[ReadENVI] read error in file " + raw},
        {Header(1, 3, 1, 32), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true, hdr, "[ReadENVI] read error in file " + raw},
        {Header(0, 1, 3, 1), six, true, hdr, "[ReadENVI] samples, lines and bands must be positive in file " + hdr},
        {Header(2, -1, 3, 1), six, true, hdr, "[ReadENVI] samples, lines and bands must be positive in file " + hdr},
        {Header(2, 1, 0, 1), six, true, hdr, "[ReadENVI] samples, lines and bands must be positive in file " + hdr},
        {Header(65536, 65536, 1, 1), six, true, hdr, "[ReadENVI] image too large in file " + hdr},
        {Header(2147483647, 1, 2147483647, 32), six, true, hdr, "[ReadENVI] image too large in file " + hdr},
        {Header(40000, 40000, 1, 1), six, true, hdr, "[ReadENVI] read error in file " + raw},
    };
    for (const Case& c : cases) {
        // Both files go first, so a case without a header or data cannot pick up those of the case
        // before. remove returns false for a missing file and does not throw.
        std::filesystem::remove(hdr);
        std::filesystem::remove(raw);
        if (!c.header.empty()) WriteText("s.hdr", c.header);
        if (c.writeData) WriteSamples("s.raw", c.data);
        EXPECT_EQ(ErrorOf([&] { ReadENVI(c.name); }), c.error) << c.header;
    }
    EXPECT_EQ(ErrorOf([&] { ReadENVI(Path("missing.hdr")); }),
              "[ReadENVI] unable to open file " + Path("missing.hdr"));
}

// A data file whose length cannot be told (a pipe) is read until it ends: a short one is refused,
// one band or several.
TEST_F(EnviReaderTest, ReadsDataFromAPipe) {
    struct Case { int samples, bands; std::size_t bytes; bool reads; };
    const Case cases[] = {{6, 1, 6, true}, {6, 1, 5, false}, {2, 3, 6, true}, {2, 3, 5, false}, {4000, 1, 4000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples x " << c.bands << " bands, " << c.bytes << " bytes");
        // mkfifo fails when the name is taken, so the pipe of the case before has to go.
        std::filesystem::remove(Path("p.raw"));
        ASSERT_EQ(mkfifo(Path("p.raw").c_str(), 0600), 0);
        WriteText("p.hdr", Header(c.samples, 1, c.bands, 1));
        std::vector<unsigned char> bytes(c.bytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
        // Opening a pipe for writing blocks until a reader opens the other end, hence the thread.
        // The temporary stream closes at the end of the statement, which gives the reader its end
        // of data. The header must be one the reader accepts: if it gave up before opening p.raw,
        // the writer would wait forever, and join with it.
        std::thread writer([&] {
            std::ofstream(Path("p.raw"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
        std::unique_ptr<Image> image;
        const std::string error = ErrorOf([&] { image = ReadENVI(Path("p.hdr")); });
        // Joined before an ASSERT below can return, as destroying a joinable thread ends the
        // program. ErrorOf turns the refusal into text, so this line is reached then too.
        writer.join();
        if (!c.reads) {
            EXPECT_EQ(error, "[ReadENVI] read error in file " + Path("p.raw"));
            continue;
        }
        ASSERT_EQ(error, korv_test::kNoError);
        const auto* typed = dynamic_cast<const ByteImage*>(image.get());
        ASSERT_NE(typed, nullptr);
        for (int x = 0; x < c.samples; ++x)
            for (int b = 0; b < c.bands; ++b)
                ASSERT_EQ(typed->GetFirstPixelPtr()[x * c.bands + b], bytes[static_cast<std::size_t>(b * c.samples + x)]);
    }
}

// Mutated headers and cut data: every outcome is an image that matches the header or an error,
// never a crash or an allocation beyond the data file.
TEST_F(EnviReaderTest, SurvivesMutatedHeadersAndTruncatedData) {
    std::mt19937 random(20261214);
    // Values near limits: 8, 9, 16 and 17 around the sample types, 46341 as the least number whose
    // square passes 2147483647, and 4294967297, which becomes 1 if cut to 32 bits.
    const long long wild[] = {0,           1,          2,          3,           -1,         -2147483647 - 1,
                              2147483647,  65536,      46341,      1 << 20,     32,         33,
                              8,           16,         17,         4294967297LL, 100000000, 9};
    // About one draw in three is a wild value; the others lie in 1..small, so that some headers
    // describe a shape the data can fill.
    auto pick = [&](int small) {
        return random() % 3 == 0 ? wild[random() % std::size(wild)] : static_cast<long long>(1 + random() % small);
    };
    // 480 bytes, just enough for the largest shape the small draws give: 6 samples, 5 lines and 4
    // bands of 4 bytes.
    std::vector<unsigned char> data(4 * 6 * 5 * 4);
    for (auto& d : data) d = static_cast<unsigned char>(random());
    WriteSamples("f.raw", data);
    const std::string interleaves[] = {"bil", "bsq", "bil\r", "", "bi"};
    int read = 0;
    for (int round = 0; round < 1000; ++round) {
        const long long samples = pick(6), lines = pick(5), bands = pick(4), type = pick(40);
        std::string header = Header(samples, lines, bands, type, interleaves[random() % 5 == 0 ? random() % 5 : 0]);
        // The new length runs from 0 to one below the old, so the header can end up empty; the
        // next step checks for that, as it would otherwise take a remainder by zero.
        if (random() % 4 == 0) header.resize(random() % header.size());  // cut the header
        if (!header.empty() && random() % 6 == 0) header[random() % header.size()] = static_cast<char>(random());
        WriteText("f.hdr", header);
        // The new length is 0 to 480 bytes. Growing the file again at the end of the round fills
        // the lost part with zeros, so the checks here look at sizes and not at sample values.
        std::filesystem::resize_file(Path("f.raw"), random() % (data.size() + 1));
        // A TextError counts as a proper refusal; an exception of another kind leaves the loop and
        // fails the test.
        try {
            const auto image = ReadENVI(Path("f.hdr"));
            ASSERT_GE(image->GetNrChans(), 1);
            // Width already includes the bands, so height times width times sample size is the
            // whole image, which must fit in the cut file.
            const std::int64_t bytes = std::int64_t{image->GetHeight()} * image->GetWidth() *
                                       (image->GetType() == ImageType::Byte ? 1 : image->GetType() == ImageType::Int16 ? 2 : 4);
            ASSERT_LE(bytes, static_cast<std::int64_t>(std::filesystem::file_size(Path("f.raw"))));
            ++read;
        } catch (const korv_detail::TextError&) {
        }
        std::filesystem::resize_file(Path("f.raw"), data.size());
    }
    EXPECT_GT(read, 0);  // the mutations leave some readable pairs
}
