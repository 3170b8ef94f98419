#pragma once
// The build's folders a test program needs, handed over by CTest in the environment (see
// cmake/KorvTest.cmake) rather than compiled in: a test program then compiles alike in every
// build, and the checked build takes it from the compiler cache.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korv_test {

inline std::string RunFolder(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
        std::fprintf(stderr, "%s is not set; run the test through ctest\n", variable);
        std::abort();
    }
    return std::string(value) + "/";
}

// The run-time data folder (share/korvhost), with a trailing slash.
inline std::string DataFolder() { return RunFolder("KORVHOST_SYSDIR"); }

// The folder screenshots of the widget tests go to, with a trailing slash.
inline std::string ArtifactsFolder() { return RunFolder("KORV_ARTIFACTS_DIR"); }

}  // namespace korv_test
