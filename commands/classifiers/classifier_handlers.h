#pragma once
// The handlers of the neural-net and class-set commands, for the command table
// (classifier_cmds.cpp), which registers them in its fixed order.

#include <istream>
#include <ostream>

namespace QZ_Korvcore_V3 {
class KorvsysCmdInt;
}

namespace QZ_Korvcore_V3::bpn_cmds {

#define KORV_BPN_HANDLER(Name) void Name(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Network creation (network_creation_cmds.cpp).
KORV_BPN_HANDLER(CreateBPNCmd)
KORV_BPN_HANDLER(CreateClassifierCmd)
KORV_BPN_HANDLER(CreateFeatureClassifierCmd)
KORV_BPN_HANDLER(CreateImageClassifierCmd)

// Networks by name (network_cmds.cpp).
KORV_BPN_HANDLER(DeleteBPNCmd)
KORV_BPN_HANDLER(ProduceCmd)
KORV_BPN_HANDLER(ReadBPNFromFileCmd)
KORV_BPN_HANDLER(RenameBPNCmd)

// Class sets: creation, removal, renaming, filling and their files (class_set_cmds.cpp).
KORV_BPN_HANDLER(CreateCFSCmd)
KORV_BPN_HANDLER(CreateCISCmd)
KORV_BPN_HANDLER(DeleteCFSCmd)
KORV_BPN_HANDLER(DeleteCISCmd)
KORV_BPN_HANDLER(RenameCFSCmd)
KORV_BPN_HANDLER(RenameCISCmd)
KORV_BPN_HANDLER(AddClassCFSCmd)
KORV_BPN_HANDLER(AddClassCISCmd)
KORV_BPN_HANDLER(AddFeatureCFSCmd)
KORV_BPN_HANDLER(AddImageCFSCmd)
KORV_BPN_HANDLER(AddImageCISCmd)
KORV_BPN_HANDLER(ReadCFSFromFileCmd)
KORV_BPN_HANDLER(ReadCISFromFileCmd)
KORV_BPN_HANDLER(WriteCFSToFileCmd)
KORV_BPN_HANDLER(WriteCISToFileCmd)
KORV_BPN_HANDLER(ClassIdCFSCmd)
KORV_BPN_HANDLER(ClassIdCISCmd)
KORV_BPN_HANDLER(ClassNameCFSCmd)
KORV_BPN_HANDLER(ClassNameCISCmd)

// Removals from class sets (class_set_removal_cmds.cpp).
KORV_BPN_HANDLER(RemoveClassCFSCmd)
KORV_BPN_HANDLER(RemoveClassCISCmd)
KORV_BPN_HANDLER(RemoveFeatureCFSCmd)
KORV_BPN_HANDLER(RemoveImageCFSCmd)
KORV_BPN_HANDLER(RemoveImageCISCmd)

// What a class set holds (class_set_query_cmds.cpp).
KORV_BPN_HANDLER(MaxClassIdCFSCmd)
KORV_BPN_HANDLER(MaxClassIdCISCmd)
KORV_BPN_HANDLER(NrOfImagesCFSCmd)
KORV_BPN_HANDLER(NrOfImagesCISCmd)
KORV_BPN_HANDLER(GetClassTabCFSCmd)
KORV_BPN_HANDLER(GetClassTabCISCmd)
KORV_BPN_HANDLER(GetFeatureNameTabCFSCmd)
KORV_BPN_HANDLER(GetNrFeaturesCFSCmd)
KORV_BPN_HANDLER(GetNrSelFeaturesCFSCmd)
KORV_BPN_HANDLER(GetSelectTabCFSCmd)
KORV_BPN_HANDLER(GetMinMaxTabCFSCmd)
KORV_BPN_HANDLER(GetInfoCFSCmd)
KORV_BPN_HANDLER(GetInfoCISCmd)
KORV_BPN_HANDLER(GetScriptNameCFSCmd)
KORV_BPN_HANDLER(GetFeaturesImageCmd)
KORV_BPN_HANDLER(GetSelFeaturesImageCmd)
KORV_BPN_HANDLER(GetImageCFSCmd)
KORV_BPN_HANDLER(GetImageCISCmd)
KORV_BPN_HANDLER(GetImageHeightCISCmd)
KORV_BPN_HANDLER(GetImageWidthCISCmd)
KORV_BPN_HANDLER(GetMinPixelCISCmd)
KORV_BPN_HANDLER(GetMaxPixelCISCmd)

#undef KORV_BPN_HANDLER

}  // namespace QZ_Korvcore_V3::bpn_cmds
