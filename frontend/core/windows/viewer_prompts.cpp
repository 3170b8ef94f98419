/*
 * Backs the two prompts that ask what a viewer should open. Constructors fill the edits from the
 * initialisation file, and Remember writes them back. The mosaic prompt also asks the server
 * whether the proposed image exists and lets it evaluate the band counts.
 */
#include "frontend/core/windows/viewer_prompts.h"

#include <limits>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

BandViewerPrompt::BandViewerPrompt(TInitFile& ini) : ini_(ini) { ini_.ReadEdit(imageTab, "bandviewer", "imagetab"); }

void BandViewerPrompt::Remember() { ini_.WriteEdit(imageTab, "bandviewer", "imagetab"); }

MosaicViewerPrompt::MosaicViewerPrompt(Shell& shell, TServerInterface& link, TInitFile& ini,
                                       const std::string& activeOrdImage)
    : shell_(shell), link_(link), ini_(ini) {
    if (!activeOrdImage.empty()) {
        std::string answer;
        try {
            link_.ExecCmd("isimage " + activeOrdImage, true, answer);
        } catch (const EServerInterface&) {
            // A failed request counts like a refusal: the image edit stays unfilled and the
            // message below appears.
            answer.clear();
        }
        if (GetFirstWord(answer) == "ok") {
            image.text = activeOrdImage;
        } else {
            shell_.ShowError("image " + activeOrdImage + " does not exits (anymore ?)");
        }
    }
    ini_.ReadEdit(nrHBands, "mosaicviewer", "nrhbands");
    ini_.ReadEdit(nrVBands, "mosaicviewer", "nrvbands");
}

bool MosaicViewerPrompt::Evaluate(int& h, int& v) {
    // Lies outside the range of int, so this default for unreadable text cannot be mistaken for a
    // usable count.
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
    int* targets[] = {&h, &v};
    const EditModel* edits[] = {&nrHBands, &nrVBands};
    try {
        for (int i = 0; i < 2; ++i) {
            std::string answer;
            // The typed text goes out behind "= ", so an edit holding 0 sends "= 0".
            link_.ExecCmd("= " + edits[i]->text, true, answer);
            const std::int64_t value = StrToIntDef(answer, kNone);
            if (value == kNone || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
                shell_.ShowError("'" + Trim(answer) + "' is not a valid integer value");
                return false;
            }
            *targets[i] = static_cast<int>(value);
        }
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
        return false;
    }
    return true;
}

// Both texts are written as typed, whether or not Evaluate has run.
void MosaicViewerPrompt::Remember() {
    ini_.WriteEdit(nrHBands, "mosaicviewer", "nrhbands");
    ini_.WriteEdit(nrVBands, "mosaicviewer", "nrvbands");
}

}  // namespace Korvane
