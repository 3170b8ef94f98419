// The blob matcher's text stream with embedded images and its file: the image type, the four
// parameters, the names with their ids and every pattern image. Signatures are not stored: a
// read adds the patterns again.

#include <fstream>
#include <ostream>
#include <string>

#include "base/error.h"
#include "classifiers/text_forms.h"
#include "core/image_dispatch.h"
#include "core/image_io.h"
#include "core/image_type_names.h"
#include "ops/matching/blob_matcher.h"

namespace QZ_Korvcore_V3 {

// Patterns go out in id order, because the reader takes the id of an image from its place in the
// stream. The images are binary between lines of text, so a file stream passed in must be open in
// binary mode wherever the platform translates line ends.
template <class Img>
void BlobMatcher<Img>::WriteToStream(std::ostream& os) const {
    const std::string type(ImageTypeName(kImageTypeOfClass<Img>));
    os << "QZ_BM" << ' ' << type << ' ' << '\n' << std::flush;
    os << nrOfRotations << ' ' << perimeterFillRatio << ' ' << fillSampleSize << ' ' << randomSampleSize << ' ' << '\n'
       << std::flush;
    QZ_BPN::operator<<(os, this->namesTab) << ' ' << '\n' << std::flush;
    for (std::int32_t id = 0; id < this->NrOfPatterns(); ++id) {
        PatternImage(id).WriteToStream(os, IOType::BinIO);
        os << ' ' << '\n' << std::flush;
    }
}

template <class Img>
void BlobMatcher<Img>::ReadFromStream(std::istream& is) {
    static constexpr const char* kName = "BlobMatcher::ReadFromStream";
    std::string word;
    if (!(is >> word) || word != "QZ_BM") throw Error(kName, "invalid start mark for BM stream");
    if (!(is >> word)) throw Error(kName, "invalid imageType field");
    if (word != ImageTypeName(kImageTypeOfClass<Img>)) throw Error(kName, "incompatible imageType: " + word);
    std::int32_t rotations = 0, fillSamples = 0, randomSamples = 0;
    float fillRatio = 0;
    is >> rotations >> fillRatio >> fillSamples >> randomSamples;
    // Once one extraction fails the later ones do nothing, so a single check covers all four
    // values.
    if (is.fail()) throw Error(kName, "invalid params in BM stream");
    // The parameters are checked while the old patterns and names still exist, so a rejected set
    // leaves the matcher unchanged. After this the old content is gone, and an error in an image
    // leaves the patterns added before it.
    SetParameters(rotations, fillRatio, fillSamples, randomSamples);
    // AddPattern takes the next id from the size of patterns, so it has to be empty for image i to
    // become pattern i.
    patterns.clear();
    this->namesTab.clear();
    PatternNamesTab names;
    is >> names;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(names.size()); ++i) {
        Img image;
        image.ReadFromStream(is, IOType::BinIO);
        // For a blob with more pixels than randomSampleSize, when that is above 0, the sample is
        // drawn at random again, so errors can differ a little from those of the matcher that was
        // written.
        AddPattern(image, QZ_Korvcore_V3::PatternIdToName(names, i));
    }
}

template <class Img>
void BlobMatcher<Img>::WriteToFile(const std::string& fileName) const {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) throw Error("BlobMatcher::WriteToFile", "unable to open file " + fileName);
    WriteToStream(file);
}

template <class Img>
void BlobMatcher<Img>::ReadFromFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw Error("BlobMatcher::ReadFromFile", "unable to open file " + fileName);
    ReadFromStream(file);
}

#define KORV_INSTANTIATE(Img)                                                      \
    template void BlobMatcher<Img>::WriteToStream(std::ostream&) const;            \
    template void BlobMatcher<Img>::ReadFromStream(std::istream&);                 \
    template void BlobMatcher<Img>::WriteToFile(const std::string&) const;         \
    template void BlobMatcher<Img>::ReadFromFile(const std::string&);
KORV_INSTANTIATE(ByteImage)
KORV_INSTANTIATE(Int8Image)
KORV_INSTANTIATE(Int16Image)
KORV_INSTANTIATE(Int32Image)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
