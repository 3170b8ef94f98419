#include "commands/command_sets.h"

#include "commands/all_types/all_type_cmds.h"
#include "commands/blob_analysis/blob_analysis_cmds.h"
#include "commands/blobs/blob_cmds.h"
#include "commands/cameras/camera_cmds.h"
#include "commands/classifiers/classifier_cmds.h"
#include "commands/colour/colour_cmds.h"
#include "commands/complex/complex_image_cmds.h"
#include "commands/edges/edge_cmds.h"
#include "commands/filters/filter_cmds.h"
#include "commands/fourier/fourier_hough_cmds.h"
#include "commands/general/general_cmds.h"
#include "commands/genetic/ga_cmds.h"
#include "commands/integer/int_image_cmds.h"
#include "commands/lexicon/lexicon_cmds.h"
#include "commands/matching/matching_cmds.h"
#include "commands/morphology/morphology_cmds.h"
#include "commands/multichannel/mc_cmds.h"
#include "commands/multicore/mcp_command_set.h"
#include "commands/opencl/opencl_cmds.h"
#include "commands/ordinal/ord_image_cmds.h"
#include "commands/python/python_cmds.h"
#include "commands/spectral/spectral_cmds.h"
#include "plugins/plugin_loader.h"

namespace QZ_Korvcore_V3 {

namespace {
// No set may take over a name an earlier set registered: every set registers without replace.
// Each command set joins this list at its place in the order:
//   general, all image types, ordinal images, integer images, filters, edges, blob analysis,
//   labelling and blobs, morphology, complex images, colour, colour filter arrays, hue
//   normalisation, Fourier and Hough, cameras, neural networks, genetic algorithm, pattern
//   matching, multi-core processing, class lexicon, multi-channel images, vegetation indices,
//   OpenCL, plug-ins, Python.
constexpr CommandSetRegistration kCommandSets[] = {
    InsertGeneralCmds,
    InsertAllImageCmds,
    InsertOrdImageCmds,
    InsertIntImageCmds,
    InsertFilterCmds,
    InsertEdgeCmds,
    InsertBlobAnalysisCmds,
    InsertBlobCmds,
    InsertMorphologyCmds,
    InsertComplexImageCmds,
    InsertColorCmds,
    InsertCFACmds,
    InsertNormaliseHueCmds,
    InsertFourierHoughCmds,
    InsertCameraCmds,
    InsertBPNCmds,
    InsertGACmds,
    InsertPatternMatchCmds,
    InsertMCPCmds,
    InsertClassLexiconCmds,
    InsertMultiChannelCmds,
    InsertNDVICmds,
    InsertOpenCLCmds,
    QZ_PLUGIN_ENV::InsertPlugInCmds,
    InsertPythonCmds,
};
}  // namespace

std::span<const CommandSetRegistration> BuiltInCommandSets() { return kCommandSets; }

}  // namespace QZ_Korvcore_V3
