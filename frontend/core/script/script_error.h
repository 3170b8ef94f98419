#pragma once
// The executor's own failures. An empty message stops a run without showing anything.

#include <stdexcept>
#include <string>

namespace Korvane {

class EScript : public std::runtime_error {
public:
    explicit EScript(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Korvane
