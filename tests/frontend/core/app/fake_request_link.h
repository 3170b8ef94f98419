#pragma once
// A request link that records every request and answers by the first word of the request
// from a table ("" when the table has no answer); a request named in `failing` raises the
// server's error.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/core/app/request_link.h"
#include "frontend/core/link/server_interface.h"

namespace fe_test {

class FakeRequestLink : public Korvane::RequestLink {
public:
    std::string Ask(const std::string& request) override {
        requests.push_back(request);
        if (failing.contains(request)) throw Korvane::EServerInterface("[" + request + "] failed", true);
        const auto exact = answers.find(request);
        if (exact != answers.end()) return exact->second;
        const auto byWord = answers.find(request.substr(0, request.find(' ')));
        return byWord == answers.end() ? std::string() : byWord->second;
    }
    // Answers by the whole request first, then by its first word.
    std::map<std::string, std::string> answers;
    std::set<std::string> failing;
    std::vector<std::string> requests;
};

}  // namespace fe_test
