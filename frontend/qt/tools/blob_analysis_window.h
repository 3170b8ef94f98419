#pragma once
// The blob analysis window: a view of Korvane::BlobAnalysisWindow with the grey-scale image,
// the features to analyse, the optional modifier, the sort settings, the label and details
// grids, the number of blobs, the CSV export, Done and the stay-on-top switch.

#include "frontend/core/tools/blob_analysis.h"
#include "frontend/qt/tools/tool_window.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace KorvaneQt {

class BlobAnalysisToolWindow : public ToolWindow {
    Q_OBJECT
public:
    BlobAnalysisToolWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement, QWidget* parent = nullptr);
    // The controls lose their filter first: none runs a step while the window goes.
    ~BlobAnalysisToolWindow() override;
    bool Start(Korvane::ImageWindowModel& window, bool grayScale, bool stayOnTop);

    Korvane::BlobAnalysisWindow& Model() { return blobs_; }
    QListWidget* FeatureList() const { return features_; }
    QLineEdit* ModifierEdit() const { return modifier_; }
    QLineEdit* GrayImageEdit() const { return grayImage_; }
    QComboBox* SortBox() const { return sort_; }
    QTableWidget* LabelGrid() const { return labels_; }
    QTableWidget* DetailsGrid() const { return details_; }
    QLineEdit* NrOfBlobsEdit() const { return nrOfBlobs_; }
    QGroupBox* ResultsGroup() const { return results_; }
    QPushButton* AnalyseButton() const { return analyse_; }
    QPushButton* ToFileButton() const { return toFile_; }
    QPushButton* DoneButton() const { return done_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    template <class Step>
    void Do(Step&& step);

    Korvane::ToolDesktop& desktop_;
    Korvane::BlobAnalysisWindow blobs_;
    QGroupBox* grayGroup_;
    QLineEdit* grayImage_;
    QListWidget* features_;
    QLineEdit* modifier_;
    QComboBox* sort_;
    QComboBox* sortOn_;
    QComboBox* xory_;
    QGroupBox* results_;
    QTableWidget* labels_;
    QTableWidget* details_;
    QLineEdit* nrOfBlobs_;
    QPushButton* analyse_;
    QPushButton* toFile_;
    QPushButton* done_;
    bool refreshing_ = false;
};

}  // namespace KorvaneQt
