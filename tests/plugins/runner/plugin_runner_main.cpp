// plugin_transcript_runner <file or folder>...: the transcripts against workspaces set up as the
// server's start-up leaves them (the trigger commands, the capture and file-list camera types),
// each section in a fresh working folder laid with the fixture plug-ins before the workspace,
// and with it the plug-in loader, starts.

#include <filesystem>

#include "commands/cameras/file_cam_cmds.h"
#include "commands/cameras/mf_cam_cmds.h"
#include "commands/trigger/trigger_cmds.h"
#include "tests/plugins/support/plugin_folder.h"
#include "tests/transcript/runner.h"

int main(int argc, char** argv) {
    korv_transcript::RunnerSetup setup;
    setup.freshWorkingFolder = true;
    setup.prepareFolder = [] {
        korv_test::LayPluginFolder(std::filesystem::current_path().string(), korv_test::PluginLayout::Full);
    };
    setup.startUp = [](QZ_Korvcore_V3::KorvsysCmdInt& ws) {
        QZ_Korvcore_V3::InsertTriggerCmds(ws);
        QZ_Korvcore_V3::InsertMFCamCmds(ws);
        QZ_Korvcore_V3::InsertFileCamCmds(ws);
    };
    return korv_transcript::RunTranscriptFiles(argc, argv, setup);
}
