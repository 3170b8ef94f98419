#pragma once
// FileCam<T>: a camera without hardware that serves the image files named in a list file, one
// file per snapshot, in list order, starting again at the first after the last.

#include <cstdint>
#include <string>
#include <vector>

#include "cameras/camera.h"

namespace QZ_Korvcore_V3 {

template <class T>
class FileCam : public Camera<T> {
public:
    // Reads the list file (words as ReadWord reads them; empty ones skipped). Fails under
    // "FileCam" with "can not open file:" or "empty file:" followed by the list file's name.
    explicit FileCam(const std::string& listFileName);

    // Reads the file at the current position in the binary stream form. A failed read leaves
    // the position where it was; an image of another type fails under "FileCam::SnapShot".
    Image* SnapShot(int roiNr) override;
    // One file per ROI from the current position on.
    std::vector<Image*> SnapShotROIs() override;
    void SnapShot(T& image, int roiNr) override;
    int SnapShotROIs(std::vector<T>& images) override;

    // The listed name of the file of the last successful snapshot, or "no snapshots taken yet".
    virtual std::string GetLastFileName() const;
    std::string GetParamsInfo() override { return GetLastFileName(); }
    int NrOfFiles() const { return static_cast<int>(fileNames.size()); }

private:
    std::vector<std::string> fileNames;
    std::int32_t nextFileNr = 0;
    bool snapShotTaken = false;
};

#define KORV_EXTERN_FILE_CAM(Img) extern template class FileCam<Img>;
KORV_EXTERN_FILE_CAM(ByteImage)
KORV_EXTERN_FILE_CAM(Int8Image)
KORV_EXTERN_FILE_CAM(Int16Image)
KORV_EXTERN_FILE_CAM(Int32Image)
KORV_EXTERN_FILE_CAM(FloatImage)
KORV_EXTERN_FILE_CAM(DoubleImage)
KORV_EXTERN_FILE_CAM(ComplexFloatImage)
KORV_EXTERN_FILE_CAM(ComplexDoubleImage)
KORV_EXTERN_FILE_CAM(RGB888Image)
KORV_EXTERN_FILE_CAM(RGB161616Image)
KORV_EXTERN_FILE_CAM(HSV888Image)
KORV_EXTERN_FILE_CAM(HSV161616Image)
KORV_EXTERN_FILE_CAM(YUV888Image)
KORV_EXTERN_FILE_CAM(YUV161616Image)
#undef KORV_EXTERN_FILE_CAM

}  // namespace QZ_Korvcore_V3
