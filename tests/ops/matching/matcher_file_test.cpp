// The blob matcher's stream and file: the bytes written, round trips, the refusals of the reader
// with the state they leave, and bounded mutations of valid streams.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/random.h"
#include "core/image_io.h"
#include "ops/matching/blob_matcher.h"
#include "tests/ops/matching/matching_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Filled;
using korv_test::Picture;

// Checks how a BlobMatcher is written to and read back from a stream or file. The text holds a
// mark with the image class, the parameters, the table of names and ids, and the pattern images;
// signatures are not in it, so a reader has to build them again. ImageStream and StreamOf produce
// expected or valid text, and Read feeds text to a matcher that already exists, so that its state
// can be examined after a failure. The last tests feed randomly damaged text and accept either
// success or an error in the library's own form.
std::string ImageStream(const Image& image) {
    std::ostringstream os;
    image.WriteToStream(os, IOType::BinIO);
    return os.str();
}

template <class Img>
std::string StreamOf(const BlobMatcher<Img>& m) {
    std::ostringstream os;
    m.WriteToStream(os);
    return os.str();
}

// Errors pass through to the caller, and m keeps whatever the reader had done to it by then.
template <class Img>
void Read(BlobMatcher<Img>& m, const std::string& text) {
    std::istringstream is(text);
    m.ReadFromStream(is);
}

ByteImage Ring() { return Picture<ByteImage>({"111", "1.1", "111"}); }

TEST(MatcherStream, BytesOfTheExample) {
    BlobMatcher<ByteImage> m(36, 0.5f, 16, 0);
    m.AddPattern(Ring(), "ring");
    m.AddPattern(Filled<ByteImage>(1, 3), "bar");
    // Names are listed by id, not alphabetically: ring 0 comes before bar 1. The images follow in
    // the same order, each closed by a blank and a newline.
    EXPECT_EQ(StreamOf(m), "QZ_BM ByteImage \n36 0.5 16 0 \n2 ring 0 bar 1 \n" + ImageStream(Ring()) + " \n" +
                               ImageStream(Filled<ByteImage>(1, 3)) + " \n");
    // The sample size 7 is written as 0, because without a perimeter fill ratio there is nothing
    // to sample.
    EXPECT_EQ(StreamOf(BlobMatcher<Int32Image>(3, 0, 7, 2)), "QZ_BM Int32Image \n3 0 0 2 \n0 \n");
}

template <class Img>
void ExpectSameMatcher(const BlobMatcher<Img>& a, const BlobMatcher<Img>& b) {
    EXPECT_EQ(a.GetNrOfRotations(), b.GetNrOfRotations());
    EXPECT_EQ(a.GetPerimeterFillRatio(), b.GetPerimeterFillRatio());
    EXPECT_EQ(a.GetFillSampleSize(), b.GetFillSampleSize());
    EXPECT_EQ(a.GetRandomSampleSize(), b.GetRandomSampleSize());
    // This has to stop the function: the loop below uses the ids of a on b, which is only valid
    // when both tables agree.
    ASSERT_EQ(static_cast<const QZ_BPN::ClassTab&>(a.GetPatternNamesTab()),
              static_cast<const QZ_BPN::ClassTab&>(b.GetPatternNamesTab()));
    for (std::int32_t id = 0; id < a.NrOfPatterns(); ++id) {
        const auto& sa = a.PatternSignature(id);
        const auto& sb = b.PatternSignature(id);
        EXPECT_EQ(sa.image, sb.image);
        EXPECT_EQ(sa.radii, sb.radii);
        EXPECT_EQ(sa.fillMasks, sb.fillMasks);
        EXPECT_EQ(sa.cogX, sb.cogX);
        EXPECT_EQ(sa.cogY, sb.cogY);
        EXPECT_EQ(sa.maxRadius, sb.maxRadius);
        EXPECT_EQ(sa.samplePoints, sb.samplePoints);
        EXPECT_EQ(sa.nrSamplePoints, sb.nrSamplePoints);
        // A signature may have no distance image. Both must agree on that before the pixels are
        // compared.
        EXPECT_EQ(sa.distanceImage.IsInitialised(), sb.distanceImage.IsInitialised());
        if (sa.distanceImage.IsInitialised()) {
            EXPECT_EQ(sa.distanceImage, sb.distanceImage);
        }
    }
}

template <class Img>
class MatcherFile : public ::testing::Test {};
TYPED_TEST_SUITE(MatcherFile, korv_test::MatchImageClasses);

// Names, ids, images and signatures come back; with random samples too when the generator
// starts from the same state for both.
TYPED_TEST(MatcherFile, RoundTripThroughAFile) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("korv_matcher_" + std::to_string(::getpid()) + ".pm")).string();
    QZ_Util::RandomSeed(3);
    BlobMatcher<TypeParam> m(24, 1.5f, 12, 6);
    // The names are added against alphabetical order, so ids handed out by sorted name on reading
    // would show up as a difference.
    m.AddPattern(Picture<TypeParam>({"1111", "1..1", "1111"}), "z-ring");
    m.AddPattern(Picture<TypeParam>({"..1..", ".111.", "11111"}), "triangle");
    m.WriteToFile(file);
    BlobMatcher<TypeParam> back(3, 0, 0, 0);
    // Other parameters and an old pattern are there to be replaced; anything left of them fails
    // the comparison.
    back.AddPattern(Filled<TypeParam>(2, 2), "old");
    // Building m has used up random numbers, so the generator must be set back just before the
    // read for the 6 random samples to come out equal.
    QZ_Util::RandomSeed(3);
    back.ReadFromFile(file);
    ExpectSameMatcher(m, back);
    std::filesystem::remove(file);
}

TEST(MatcherStream, SixSignificantDigitsAndEmptyMatchers) {
    // The stream prints six significant digits, so 0.123456789 returns as 0.123457. The ratios 0.5
    // and 1.5 in the other tests survive exactly.
    BlobMatcher<Int16Image> m(5, 0.123456789f, 4, 0);
    BlobMatcher<Int16Image> back(3, 0, 0, 0);
    back.AddPattern(Filled<Int16Image>(2, 2), "old");
    Read(back, StreamOf(m));
    EXPECT_EQ(back.GetPerimeterFillRatio(), 0.123457f);
    EXPECT_EQ(back.GetNrOfRotations(), 5);
    EXPECT_EQ(back.NrOfPatterns(), 0);
}

TEST(MatcherStream, RefusalsAndTheStateTheyLeave) {
    // A valid mark and parameter line with 8 rotations; the cases that start with it fail, if at
    // all, in the names or the images.
    const std::string head = "QZ_BM ByteImage \n8 0 0 0 \n";
    const std::string bar = ImageStream(Filled<ByteImage>(1, 3));
    struct Case {
        std::string stream;
        std::string error;
        int rotations;  // afterwards
        std::vector<std::string> names;
    };
    // A failed read is not rolled back, and the expected state shows how far it came. With 16 and
    // "old" nothing was changed; with 8 and no names the parameters were taken and the old
    // patterns dropped; with 8 and "a" the first pattern was added before the second failed. For
    // "2 a 0 b 5" that is the lookup of id 1, which no name has. A size of -3 reads as an empty
    // table.
    const std::vector<Case> cases{
        {"QZ_CIS ByteImage", "[BlobMatcher::ReadFromStream] invalid start mark for BM stream", 16, {"old"}},
        {"", "[BlobMatcher::ReadFromStream] invalid start mark for BM stream", 16, {"old"}},
        {"QZ_BM", "[BlobMatcher::ReadFromStream] invalid imageType field", 16, {"old"}},
        {"QZ_BM Int16Image \n8 0 0 0 \n0 \n", "[BlobMatcher::ReadFromStream] incompatible imageType: Int16Image", 16,
         {"old"}},
        {"QZ_BM ByteImage \n8 x 0 0 \n", "[BlobMatcher::ReadFromStream] invalid params in BM stream", 16, {"old"}},
        {"QZ_BM ByteImage \n2 0 0 0 \n0 \n", "[BlobMatcher::BlobMatcher] nrOfRotations should be >= 3", 16, {"old"}},
        {head, "[operator>> PatternNamesTab] read size from inputstream failed", 8, {}},
        {head + "2 a 0 b", "[operator>> PatternNamesTab] read classId from inputstream failed", 8, {}},
        {head + "2147483647 a 0", "[operator>> PatternNamesTab] size 2147483647 exceeds the file", 8, {}},
        {head + "2 a 0 b 5 \n" + bar + " \n" + bar + " \n", "[PatternIdToName] unkown pattern Id", 8, {"a"}},
        {head + "2 a 0 b 1 \n" + bar + " \n" + ImageStream(Filled<Int16Image>(1, 3)) + " \n",
         "[NumImage::ReadFromStream] not compatible image type", 8, {"a"}},
        {head + "2 a 0 b 1 \n" + bar + " \n" + ImageStream(Picture<ByteImage>({"1."})) + " \n",
         "[BlobMatcher::DvaSignature] blob must be bigger then 1 pixel", 8, {"a"}},
        {head + "1 a 0 \n" + bar.substr(0, bar.size() - 6), "", 8, {}},
        {head + "-3 \n", korv_test::kNoError, 8, {}},
        {head + "2 b 1 a 0 \n" + bar + " \n" + ImageStream(Filled<ByteImage>(2, 2)) + " \n", korv_test::kNoError, 8,
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        // 16 rotations differ from the 8 in the streams, so the count afterwards tells whether the
        // parameters were applied.
        BlobMatcher<ByteImage> m(16, 0, 0, 0);
        m.AddPattern(Filled<ByteImage>(2, 2), "old");
        const std::string error = ErrorOf([&] { Read(m, c.stream); });
        if (c.error.empty()) EXPECT_NE(error, korv_test::kNoError) << c.stream;  // the image reader's text
        else EXPECT_EQ(error, c.error) << c.stream;
        EXPECT_EQ(m.GetNrOfRotations(), c.rotations) << c.stream;
        std::vector<std::string> names;
        for (const auto& [name, id] : m.GetPatternNamesTab()) names.push_back(name);
        EXPECT_EQ(names, c.names) << c.stream;
    }
}

TEST(MatcherFile, FilesThatCannotBeOpened) {
    BlobMatcher<ByteImage> m(8, 0, 0, 0);
    m.AddPattern(Filled<ByteImage>(2, 2), "old");
    // The directory does not exist, so opening fails for writing as well as for reading.
    EXPECT_EQ(ErrorOf([&] { m.ReadFromFile("/nonexistent/m.pm"); }),
              "[BlobMatcher::ReadFromFile] unable to open file /nonexistent/m.pm");
    EXPECT_EQ(ErrorOf([&] { m.WriteToFile("/nonexistent/m.pm"); }),
              "[BlobMatcher::WriteToFile] unable to open file /nonexistent/m.pm");
    // The failed read gave up before touching the matcher, so its pattern is still there.
    EXPECT_EQ(m.NrOfPatterns(), 1);
}

// A mutation of a valid text: a few bytes changed, inserted, removed, a number made huge or
// negative, or the text cut short.
std::string Mutated(std::string text, std::mt19937& gen) {
    const int edits = 1 + static_cast<int>(gen() % 4);
    static const std::vector<std::string> numbers{"2147483647", "-1", "0", "99999999999", "65536", "-2147483648"};
    // An edit can leave the text empty, and the remainder by its size would then divide by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = gen() % text.size();
        switch (gen() % 6) {
            case 0: text[at] = static_cast<char>(gen() % 256); break;
            case 1: text.insert(at, 1, static_cast<char>("0123456789 \n-"[gen() % 13])); break;
            // The position is always inside the text, and erase stops at its end when fewer than
            // the 1 to 8 characters remain.
            case 2: text.erase(at, 1 + gen() % 8); break;
            case 3: text.insert(at, numbers[gen() % numbers.size()] + " "); break;
            case 4: text.resize(at); break;
            // Repeats up to 39 characters in place, which can double names, ids or parts of an
            // image.
            default: text.insert(at, text.substr(at, gen() % 40)); break;
        }
    }
    return text;
}

// Every mutation reads to the end or fails with a bracketed error, in the reader's bounds.
TEST(MatcherStreamFuzz, MutatedStreamsSucceedOrFailCleanly) {
    BlobMatcher<Int16Image> source(12, 1.5f, 8, 4);
    source.AddPattern(Picture<Int16Image>({"1111", "1..1", "1111"}), "ring");
    source.AddPattern(Filled<Int16Image>(2, 5), "bar");
    source.AddPattern(Picture<Int16Image>({"..1..", ".111.", "11111"}), "triangle");
    const std::string valid = StreamOf(source);
    // A fixed seed gives the same mutations in each run, so a failure can be repeated.
    std::mt19937 gen(2024);
    int failed = 0;
    for (int i = 0; i < 3000; ++i) {
        // A new matcher for each text, so that nothing left by a failed read reaches the next one.
        BlobMatcher<Int16Image> m(3, 0, 0, 0);
        const std::string text = Mutated(valid, gen);
        try {
            Read(m, text);
        } catch (const std::exception& e) {
            ++failed;
            // The library's messages begin with a bracket. An exception of the standard library,
            // such as a failed allocation after a huge size, would not and fails here.
            ASSERT_EQ(e.what()[0], '[') << e.what();
        }
        // Checked after failures too: a read that breaks off midway must still leave one name per
        // pattern.
        ASSERT_EQ(m.NrOfPatterns(), static_cast<std::int32_t>(m.GetPatternNamesTab().size()));
    }
    EXPECT_GT(failed, 0);
}

TEST(MatcherStreamFuzz, MutatedNamesTables) {
    const std::string valid = "3 ring 0 bar 1 triangle 2 ";
    std::mt19937 gen(7);
    for (int i = 0; i < 3000; ++i) {
        std::istringstream is(Mutated(valid, gen));
        PatternNamesTab tab;
        try {
            is >> tab;
        } catch (const std::exception& e) {
            ASSERT_EQ(e.what()[0], '[') << e.what();
        }
        // Four edits add at most 39 characters each to the 26 of the valid text, 182 in all. An
        // entry takes at least three, so about 60 names is the limit, whatever size the text
        // claims.
        ASSERT_LE(tab.size(), 64u);
    }
}

}  // namespace
