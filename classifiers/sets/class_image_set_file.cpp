// The "QZ_CIS" file of a class image set: a header line (mark, image type, info, height, width),
// the classes, then per class its image count and per image a label line and the image in the
// binary image stream form.

#include "classifiers/file_fields.h"
#include "classifiers/file_streams.h"
#include "classifiers/nn_error.h"
#include "classifiers/sets/class_image_set.h"
#include "classifiers/sets/class_tab_edit.h"
#include "classifiers/sets/set_image_read.h"
#include "classifiers/sets/set_image_types.h"
#include "core/image_io.h"

namespace QZ_BPN {

namespace {
constexpr const char* kCisMark = "QZ_CIS";
constexpr const char* kCisRead = "ClassImageSet::ReadFromStream";
}  // namespace

template <class NumImageT>
void ClassImageSet<NumImageT>::WriteToFile(const std::string& fileName) const {
    OutputFile file(fileName);
    if (!file.IsOpen()) return Fail("ClassImageSet::WriteToFile", "unable to open file " + fileName);
    WriteToStream(file.Stream());
}

template <class NumImageT>
void ClassImageSet<NumImageT>::WriteToStream(std::ostream& os) const {
    os << kCisMark << ' ' << GetImageType() << ' ' << FileText(info) << ' ' << height << ' ' << width << '\n';
    os << classTab << '\n';
    for (std::size_t c = 0; c < images.size(); ++c) {
        os << images[c].size() << '\n';
        if (images[c].empty()) continue;
        const std::string name = ClassName(static_cast<int>(c));
        for (std::size_t k = 0; k < images[c].size(); ++k) {
            os << name << ' ' << k << '\n';
            images[c][k]->WriteToStream(os, QZ_Korvcore_V3::IOType::BinIO);
            os << '\n';
        }
    }
}

template <class NumImageT>
void ClassImageSet<NumImageT>::ReadFromFile(const std::string& fileName) {
    InputFile file(fileName);
    if (!file.IsOpen()) return Fail("ClassImageSet::ReadFromFile", "unable to open file " + fileName);
    ReadFromStream(file.Stream());
}

template <class NumImageT>
void ClassImageSet<NumImageT>::ReadFromStream(std::istream& is) {
    std::string word;
    if (!(is >> word) || word != kCisMark) return Fail(kCisRead, "invalid start mark for cis stream");
    if (!(is >> word)) return Fail(kCisRead, "invalid imageType field");
    if (word != GetImageType()) return Fail(kCisRead, "incompatible imageType: " + word);
    if (!ReadPresentWord(is, info)) return Fail(kCisRead, "invalid info field");
    // Straight into the set; a field that is no number leaves the stream failed for the table.
    is >> height >> width;
    if (height < 0 || width < 0) return Fail(kCisRead, "height and width should be >= 0");
    // The class table joins the set together with the image lists of its ids.
    ClassTab classes;
    if (!(is >> classes)) return;  // the table reader has raised
    if (!IdsRunFromZero(classes)) return Fail(kCisRead, "invalid classTab");
    classTab = std::move(classes);
    images.resize(classTab.size());

    for (std::size_t c = 0; c < classTab.size(); ++c) {
        std::int32_t count = 0;
        if (!(is >> count)) return Fail(kCisRead, "invalid size field");
        for (std::int32_t k = 0; k < count; ++k) {
            std::int32_t index = 0;
            if (!(is >> word >> index)) return Fail(kCisRead, "invalid className or imageIndex");
            std::unique_ptr<NumImageT> image = ReadSetImage<NumImageT>(is);
            if (!image) return;  // deferred in a parallel region
            images[c].push_back(std::move(image));
        }
    }
    SetMinMaxPixel();
}

#define KORV_INSTANTIATE(Img)                                                 \
    template void ClassImageSet<Img>::WriteToFile(const std::string&) const; \
    template void ClassImageSet<Img>::WriteToStream(std::ostream&) const;    \
    template void ClassImageSet<Img>::ReadFromFile(const std::string&);      \
    template void ClassImageSet<Img>::ReadFromStream(std::istream&);
KORV_FOR_EACH_CLASS_SET_IMAGE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_BPN
