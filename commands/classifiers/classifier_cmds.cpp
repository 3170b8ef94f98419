#include "commands/classifiers/classifier_cmds.h"

#include "commands/classifiers/classifier_handlers.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace bpn_cmds {
namespace {
// The command table in its registration order; usage texts exactly as shown by help.
constexpr CmdIntRow kBPNRows[] = {
    {"bpn_create", CreateBPNCmd, "<bpnName> <func> <bias> <minMaxInputTab> <minOutput> <maxOutput> <layerdescrtab>"},
    {"bpn_createclassifier", CreateClassifierCmd,
     "<bpnName> <nrFeatures> <nrHiddens1> <nrHiddens2> <nrClasses> <bias> <minMaxInputTab>"},
    {"bpn_createfeatureclassifier", CreateFeatureClassifierCmd, "<bpnName> <cfs> <nrHiddens1> <nrHiddens2> <bias>"},
    {"bpn_createimageclassifier", CreateImageClassifierCmd,
     "<bpnName> <imageType> <nrPixels> <nrHiddens1> <nrHiddens2> <nrClasses> <bias> <minInput> <maxInput>"},
    {"bpn_delete", DeleteBPNCmd, "<bpnName> "},
    {"bpn_produce", ProduceCmd, "<bpnName> <inputs>"},
    {"bpn_readfromfile", ReadBPNFromFileCmd, "<bpnName> <filename>"},
    {"bpn_rename", RenameBPNCmd, "<old bpnName> <new bpnName>"},
    {"cfs_addclass", AddClassCFSCmd, "<cfsName> <className>"},
    {"cfs_addfeature", AddFeatureCFSCmd, "<cfsName> <featureName>"},
    {"cfs_addimage", AddImageCFSCmd, "<cfsName> <imageName> <className>"},
    {"cfs_classid", ClassIdCFSCmd, "<cfsName> <className>"},
    {"cfs_classname", ClassNameCFSCmd, "<cfsName> <classId>"},
    {"cfs_create", CreateCFSCmd, "<cfsName> <imageType> <info>"},
    {"cfs_delete", DeleteCFSCmd, "<cfsName> "},
    {"cfs_getfeaturesimage", GetFeaturesImageCmd, "<cfsName> <className> <imageIndex>"},
    {"cfs_getnrfeatures", GetNrFeaturesCFSCmd, "<cfsName> "},
    {"cfs_getnrselectedfeatures", GetNrSelFeaturesCFSCmd, "<cfsName> "},
    {"cfs_getclasstab", GetClassTabCFSCmd, "<cfsName> "},
    {"cfs_getfeaturenametab", GetFeatureNameTabCFSCmd, "<cfsName> "},
    {"cfs_getminmaxtab", GetMinMaxTabCFSCmd, "<cfsName> "},
    {"cfs_getinfo", GetInfoCFSCmd, "<cfsName>"},
    {"cfs_getimage", GetImageCFSCmd, "<cfsName> <imageName> <className> <imageIndex>"},
    {"cfs_getscriptname", GetScriptNameCFSCmd, "<cfsName>"},
    {"cfs_getselectedfeaturesimage", GetSelFeaturesImageCmd, "<cfsName> <className> <imageIndex>"},
    {"cfs_getselecttab", GetSelectTabCFSCmd, "<cfsName> "},
    {"cfs_maxclassid", MaxClassIdCFSCmd, "<cfsName>"},
    {"cfs_nrofimages", NrOfImagesCFSCmd, "<cfsName> <className>"},
    {"cfs_readfromfile", ReadCFSFromFileCmd, "<cfsName> <filename>"},
    {"cfs_removeclass", RemoveClassCFSCmd, "<cfsName> <className>"},
    {"cfs_removefeature", RemoveFeatureCFSCmd, "<cfsName> <featureName>"},
    {"cfs_removeimage", RemoveImageCFSCmd, "<cfsName> <className>  <imageIndex>"},
    {"cfs_rename", RenameCFSCmd, "<old cfsName> <new cfsName>"},
    {"cfs_writetofile", WriteCFSToFileCmd, "<cfsName> <filename>"},
    {"cis_addclass", AddClassCISCmd, "<cisName> <className>"},
    {"cis_addimage", AddImageCISCmd, "<cisName> <imageName> <className>"},
    {"cis_classid", ClassIdCISCmd, "<cisName> <className>"},
    {"cis_classname", ClassNameCISCmd, "<cisName> <classId>"},
    {"cis_create", CreateCISCmd, "<cisName> <imageType> <info> <height> <width>"},
    {"cis_delete", DeleteCISCmd, "<cisName> "},
    {"cis_getclasstab", GetClassTabCISCmd, "<cisName> "},
    {"cis_getinfo", GetInfoCISCmd, "<cisName>"},
    {"cis_getimage", GetImageCISCmd, "<cisName> <imageName> <className> <imageIndex>"},
    {"cis_getimageheight", GetImageHeightCISCmd, "<cisName> "},
    {"cis_getimagewidth", GetImageWidthCISCmd, "<cisName> "},
    {"cis_getmaxpixel", GetMaxPixelCISCmd, "<cisName> "},
    {"cis_getminpixel", GetMinPixelCISCmd, "<cisName> "},
    {"cis_maxclassid", MaxClassIdCISCmd, "<cisName>"},
    {"cis_nrofimages", NrOfImagesCISCmd, "<cisName> <className>"},
    {"cis_readfromfile", ReadCISFromFileCmd, "<cisName> <filename>"},
    {"cis_removeclass", RemoveClassCISCmd, "<cisName> <className>"},
    {"cis_removeimage", RemoveImageCISCmd, "<cisName> <className>  <imageIndex>"},
    {"cis_rename", RenameCISCmd, "<old cisName> <new cisName>"},
    {"cis_writetofile", WriteCISToFileCmd, "<cisName> <filename>"},
};
}  // namespace
}  // namespace bpn_cmds

CmdIntRows BPNCmdRows() { return bpn_cmds::kBPNRows; }

void InsertBPNCmds(KorvsysCmdInt& ws) { RegisterCommandRows(ws, &ws, BPNCmdRows(), false); }

}  // namespace QZ_Korvcore_V3
