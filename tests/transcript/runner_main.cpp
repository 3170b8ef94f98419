// transcript_runner [--fresh-folder] <file or folder>...: the transcripts against workspaces with
// the built-in command sets alone; --fresh-folder runs each section in a fresh working folder,
// as the end-to-end server does, for transcripts whose cases write files.

#include <string>

#include "tests/transcript/runner.h"

int main(int argc, char** argv) {
    korv_transcript::RunnerSetup setup;
    if (argc > 1 && std::string(argv[1]) == "--fresh-folder") {
        setup.freshWorkingFolder = true;
        return korv_transcript::RunTranscriptFiles(argc - 1, argv + 1, setup);
    }
    return korv_transcript::RunTranscriptFiles(argc, argv, setup);
}
