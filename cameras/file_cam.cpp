/*
 * Plays back a list of image files as if they were camera snapshots. The constructor keeps the
 * names only; an image file is opened when its turn comes. The four snapshot methods all end in
 * SnapShot(int), which alone advances the shared position, so mixing them still walks through one
 * sequence. The ROI number is ignored and the image keeps the size it has in its file.
 */
#include "cameras/file_cam.h"

#include <fstream>
#include <memory>

#include "base/error.h"
#include "base/word_reader.h"

namespace QZ_Korvcore_V3 {

template <class T>
FileCam<T>::FileCam(const std::string& listFileName) {
    std::ifstream list(listFileName);
    if (!list.is_open()) throw Error("FileCam", "can not open file:" + listFileName);
    std::string word;
    while (QZ_Util::ReadWord(list, word)) {
        if (!word.empty()) fileNames.push_back(word);
    }
    if (fileNames.empty()) throw Error("FileCam", "empty file:" + listFileName);
    // The single 1 x 1 ROI does not crop anything. The number of ROIs only decides how many files
    // one SnapShotROIs call consumes.
    this->minROIHeight = 1;
    this->minROIWidth = 1;
    this->maxROIHeight = 1;
    this->maxROIWidth = 1;
    this->maxNrROIs = 10;
    this->AddROI(CamROI{0, 0, 1, 1});
}

template <class T>
Image* FileCam<T>::SnapShot(int) {
    const std::string& name = fileNames[static_cast<std::size_t>(nextFileNr)];
    // Outside a parallel region the reader raises its own errors; the null test is only a guard.
    std::unique_ptr<Image> image(Image::ReadFromFile(name, IOType::BinIO));
    if (!image || image->GetType() != kImageTypeOf<typename T::PixelType>)
        throw Error("FileCam::SnapShot", "unexpected image type in file:" + name);
    // Reached only after the type test has passed. With three files the position runs 0, 1, 2, 0.
    nextFileNr = nextFileNr + 1 == NrOfFiles() ? 0 : nextFileNr + 1;
    snapShotTaken = true;
    // The caller owns the returned image.
    return image.release();
}

template <class T>
std::vector<Image*> FileCam<T>::SnapShotROIs() {
    // The images stay owned here until the last one is read, so a failure halfway frees those
    // already taken. Room for the plain pointers is reserved before ownership is given up, so no
    // push_back can fail in between.
    std::vector<std::unique_ptr<Image>> taken;
    for (std::int32_t i = 0; i < this->NrOfROIs(); ++i) taken.emplace_back(SnapShot(0));
    std::vector<Image*> images;
    images.reserve(taken.size());
    for (auto& image : taken) images.push_back(image.release());
    return images;
}

template <class T>
void FileCam<T>::SnapShot(T& image, int) {
    std::unique_ptr<Image> taken(SnapShot(0));
    const auto* typed = dynamic_cast<const T*>(taken.get());
    if (typed == nullptr) throw Error("FileCam::SnapShot", "unexpected image type in file:" + GetLastFileName());
    image = *typed;
}

template <class T>
int FileCam<T>::SnapShotROIs(std::vector<T>& images) {
    images.resize(static_cast<std::size_t>(this->NrOfROIs()));
    for (std::int32_t i = 0; i < this->NrOfROIs(); ++i) SnapShot(images[static_cast<std::size_t>(i)], 0);
    return this->NrOfROIs();
}

template <class T>
std::string FileCam<T>::GetLastFileName() const {
    if (!snapShotTaken) return "no snapshots taken yet";
    // The position is one past the last file used, and 0 means it has wrapped: with three files, 0
    // gives k = 3 and index 2. The position is also 0 before the first snapshot, hence the
    // separate flag.
    const int k = nextFileNr == 0 ? NrOfFiles() : nextFileNr;
    return fileNames[static_cast<std::size_t>(k - 1)];
}

// The member definitions are in this source file, so a new image class needs a line here as well
// as in the header's extern list.
template class FileCam<ByteImage>;
template class FileCam<Int8Image>;
template class FileCam<Int16Image>;
template class FileCam<Int32Image>;
template class FileCam<FloatImage>;
template class FileCam<DoubleImage>;
template class FileCam<ComplexFloatImage>;
template class FileCam<ComplexDoubleImage>;
template class FileCam<RGB888Image>;
template class FileCam<RGB161616Image>;
template class FileCam<HSV888Image>;
template class FileCam<HSV161616Image>;
template class FileCam<YUV888Image>;
template class FileCam<YUV161616Image>;

}  // namespace QZ_Korvcore_V3
