#pragma once
// The one-time start-up of the image library and its exit clean-up, both process-wide.
// Whichever comes first, a workspace or an image, starts the library; it starts once.

namespace QZ_OS_Specific {
struct NiceAccess;
}

namespace QZ_Korvcore_V3 {

inline constexpr int kLibraryVersionMajor = 3;
inline constexpr int kLibraryVersionMinor = 47;

// Writes an empty line and "Korvane lib version V3.47", raises the process to the High
// priority and loads the multi-core calibration. 0 after running, 1 when it had already run.
// A refused priority raise prints one warning line on standard error and start-up goes on;
// errors of the calibration file pass out (the start-up still counts as done).
int InitLibrary();
// The same with the given priority access instead of the system's (tests).
int InitLibrary(const QZ_OS_Specific::NiceAccess& priorityAccess);

bool LibraryInitialised();

// Releases what the library keeps for the whole run: runs the release steps, the last added
// first, each once.
void ExitLibrary();

// Adds a release step for ExitLibrary (a table an operation built on first use); a step added
// twice runs once.
void AtLibraryExit(void (*release)());

}  // namespace QZ_Korvcore_V3
