#pragma once
// A shell that records what the front end's core shows.

#include <string>
#include <vector>

#include "frontend/core/shell/shell.h"

namespace fe_test {

class RecordingShell : public Korvane::Shell {
public:
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> statuses;
    std::vector<std::string> errors;
};

}  // namespace fe_test
