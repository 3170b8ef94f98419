// transcript_runner <file or folder>...: the transcripts against workspaces with the built-in
// command sets alone.

#include "tests/transcript/runner.h"

int main(int argc, char** argv) { return korv_transcript::RunTranscriptFiles(argc, argv, {}); }
