#pragma once
// The server log window's model: every request and answer that passes through the link, in
// lines, with a line limit and two ways of silencing it: nested Disable/Enable brackets of
// dialogs that send many requests, and the options switch.

#include <cstdint>
#include <deque>
#include <string>

namespace Korvane {

class TInitFile;

class ServerLog {
public:
    // The line limit: key `loglines` of section `serveroptions`, 1000 when missing or not a number.
    explicit ServerLog(const TInitFile& iniFile);

    // Appends the text's lines unless silenced; past the limit the oldest lines go until
    // limit - 10 remain.
    void AddLine(const std::string& text);
    void Disable();
    void Enable();
    void EnableLogging();
    void DisableLogging();
    void Clear() {
        removed_ += lines_.size();
        lines_.clear();
    }
    // Follows key `serverlog` of section `options`: first word "log" enables.
    void ApplyOption(const TInitFile& iniFile);

    bool Disabled() const { return disabled_; }
    bool Minimised() const { return minimised_; }
    const std::string& Caption() const { return caption_; }
    const std::deque<std::string>& Lines() const { return lines_; }
    int LineLimit() const { return lineLimit_; }
    // Lines ever removed from the front, by trimming or clearing: a view that saw the same
    // count before need only append the lines it has not shown.
    std::uint64_t Removed() const { return removed_; }

private:
    std::deque<std::string> lines_;
    std::uint64_t removed_ = 0;
    int lineLimit_;
    int counter_ = 0;
    bool disabled_ = false;
    bool minimised_ = false;
    std::string caption_ = "Server log";
};

}  // namespace Korvane
