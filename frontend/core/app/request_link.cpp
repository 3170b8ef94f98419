/*
 * Forwards a request to the server link and returns the answer; exceptions pass through.
 */
#include "frontend/core/app/request_link.h"

#include "frontend/core/link/server_interface.h"

namespace Korvane {

std::string ServerRequestLink::Ask(const std::string& request) {
    std::string answer;
    link_.ExecCmd(request, true, answer);
    return answer;
}

}  // namespace Korvane
