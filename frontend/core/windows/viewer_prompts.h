#pragma once
// The two small dialogs that open a band viewer (the image tab, typed with its "$") and a
// mosaic viewer (the sensor image and its band counts, each an expression the server
// evaluates). Their texts are remembered in the initialisation file.

#include <string>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

class BandViewerPrompt {
public:
    explicit BandViewerPrompt(TInitFile& ini);
    // OK: the typed name is remembered.
    void Remember();

    EditModel imageTab;

private:
    TInitFile& ini_;
};

class MosaicViewerPrompt {
public:
    // `activeOrdImage`: the image of the active window when that is an ordinal image window,
    // else empty; the image edit takes it when the server still holds it.
    MosaicViewerPrompt(Shell& shell, TServerInterface& link, TInitFile& ini, const std::string& activeOrdImage);
    // OK: the server evaluates both band counts; false (shown) when a request failed, and the
    // dialog stays open.
    bool Evaluate(int& nrHBands, int& nrVBands);
    // The typed texts, not their values, are remembered.
    void Remember();

    EditModel image;
    EditModel nrHBands{"0"};
    EditModel nrVBands{"0"};

private:
    Shell& shell_;
    TServerInterface& link_;
    TInitFile& ini_;
};

}  // namespace Korvane
