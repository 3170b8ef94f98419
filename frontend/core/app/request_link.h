#pragma once
// One request with its answer, the execution time shown: what the menu commands ask of the
// server. The server link implements it; tests answer from a table.

#include <string>

namespace Korvane {

class TServerInterface;

class RequestLink {
public:
    virtual ~RequestLink() = default;
    // The answer without its time part; an error answer or a broken link raises EServerInterface.
    virtual std::string Ask(const std::string& request) = 0;
};

class ServerRequestLink : public RequestLink {
public:
    explicit ServerRequestLink(TServerInterface& link) : link_(link) {}
    std::string Ask(const std::string& request) override;

private:
    TServerInterface& link_;
};

}  // namespace Korvane
