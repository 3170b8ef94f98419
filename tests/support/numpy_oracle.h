#pragma once
// Debian's Python with NumPy as an independent reader and writer of .npy files: a script runs in
// a process of its own and its standard output comes back. KORV_TEST_PYTHON3 names the
// interpreter (the one the build found).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace korv_test {

// Runs `script` in `folder` (its working directory); a failing script fails the test.
inline std::string RunNumPy(const std::string& folder, const std::string& script) {
    const std::string file = folder + "/oracle.py";
    std::ofstream(file) << "import numpy as np\n" << script;
    const std::string command = "cd '" + folder + "' && " KORV_TEST_PYTHON3 " oracle.py 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script << "\n" << output;
    return output;
}

}  // namespace korv_test
