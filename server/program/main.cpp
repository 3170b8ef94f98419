// korvhost: the image-processing server.

#include "server/start_up.h"

int main(int argc, char** argv) { return QZ_Korvcore_V3::KorvhostMain(argc, argv); }
