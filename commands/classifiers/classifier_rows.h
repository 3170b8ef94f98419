#pragma once
// The command files of the neural-net and class-set set: each hands out its command rows (name,
// handler, usage text), and the set's table (classifier_cmds.cpp) lists them in its order. The
// table goes by name, so a file whose commands lie apart in it hands out one row list per run.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3::bpn_cmds {

CmdIntRows ClassificationCmdRows();    // classification_cmds.cpp: bpn_classify ... bpn_classifyselectedfeaturesoutputtab
CmdIntRows NetworkCreationCmdRows();   // network_creation_cmds.cpp: bpn_create ... bpn_createimageclassifier
CmdIntRows NetworkDeletionCmdRows();   // network_cmds.cpp: bpn_delete
CmdIntRows EvaluationCmdRows();        // evaluation_cmds.cpp: bpn_evaluate ... bpn_evaluateset
CmdIntRows NetworkAccessorCmdRows();   // network_accessor_cmds.cpp: bpn_getlearnerror ... bpn_getsizelayer
CmdIntRows NetworkFileCmdRows();       // network_cmds.cpp: bpn_produce, bpn_readfromfile, bpn_rename
CmdIntRows NetworkParameterCmdRows();  // network_parameter_cmds.cpp: bpn_reset, bpn_setnamelearnset
CmdIntRows TrainingCmdRows();          // training_cmds.cpp: bpn_train ... bpn_traincfs, bpn_writetofile
CmdIntRows OptimiserCmdRows();         // optimiser_cmds.cpp: the image and feature optimisers

CmdIntRows FeatureSetFillCmdRows();     // class_set_cmds.cpp: cfs_addclass, cfs_addfeature, cfs_addimage
CmdIntRows FeatureCalcCmdRows();        // feature_calc_cmds.cpp: cfs_calcfeatures
CmdIntRows FeatureSetClassCmdRows();    // class_set_cmds.cpp: cfs_classid, cfs_classname, cfs_create, cfs_delete
CmdIntRows FeatureSetQueryCmdRows();    // class_set_query_cmds.cpp: cfs_getfeaturesimage ... cfs_nrofimages
CmdIntRows FeatureSetReadCmdRows();     // class_set_cmds.cpp: cfs_readfromfile
CmdIntRows FeatureSetRemovalCmdRows();  // class_set_removal_cmds.cpp: cfs_removeclass ... cfs_removeimage
CmdIntRows FeatureSetRenameCmdRows();   // class_set_cmds.cpp: cfs_rename
CmdIntRows FeatureSelectionCmdRows();   // feature_selection_cmds.cpp: cfs_selectfeature ... cfs_setselecttab
CmdIntRows FeatureSetWriteCmdRows();    // class_set_cmds.cpp: cfs_writetofile

CmdIntRows ImageSetClassCmdRows();        // class_set_cmds.cpp: cis_addclass ... cis_delete
CmdIntRows ImageSetQueryCmdRows();        // class_set_query_cmds.cpp: cis_getclasstab ... cis_nrofimages
CmdIntRows ImageSetReadCmdRows();         // class_set_cmds.cpp: cis_readfromfile
CmdIntRows ImageSetRemovalCmdRows();      // class_set_removal_cmds.cpp: cis_removeclass, cis_removeimage
CmdIntRows ImageSetRenameWriteCmdRows();  // class_set_cmds.cpp: cis_rename, cis_writetofile

}  // namespace QZ_Korvcore_V3::bpn_cmds
