/*
 * Replays recorded requests against workspaces built in this process and counts the cases whose
 * results differ. RunTranscriptFiles turns each argument into file names, parses them and passes
 * each transcript to RunTranscript, which builds one workspace per section and sends it the
 * section's requests in order, so a request meets the state the earlier ones left. Run gathers
 * answer, error flag and console text for the comparison. The guards change the current directory
 * and the buffer of std::cout, which the whole process shares, so sections must run one at a time.
 */
#include "tests/transcript/runner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "commands/command_sets.h"
#include "ops/text/fonts.h"
#include "tests/transcript/transcript.h"

namespace korv_transcript {

namespace {

using QZ_Korvcore_V3::KorvsysCmdInt;

// The process works in a fresh temporary folder while the guard lives; the folder goes with it.
class WorkingFolder {
public:
    WorkingFolder() : previous(std::filesystem::current_path()) {
        // mkdtemp overwrites the six X in place, so pattern holds the real path once the call has
        // succeeded.
        std::string pattern = (std::filesystem::temp_directory_path() / "korv_transcript_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() {
        // The process leaves the folder before removing it, and both calls take an error code
        // because a destructor must not throw.
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(folder, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous;
    std::filesystem::path folder;
};

// Standard output of the workspace goes into `console` while the guard lives.
class ConsoleCapture {
public:
    // rdbuf installs the new buffer and returns the old one, kept for the destructor. The stream
    // passed in must outlive the guard.
    explicit ConsoleCapture(std::ostringstream& console) : old(std::cout.rdbuf(console.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(old); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

private:
    std::streambuf* old;
};

struct Outcome {
    std::string answer;
    bool error = false;
    std::string console;
};

// The answer a client receives: a failed request is answered with its error text and a line end.
Outcome Run(KorvsysCmdInt& workspace, const std::string& request) {
    Outcome outcome;
    std::ostringstream console;
    {
        // The inner block ends the capture while console still exists, after an exception too;
        // otherwise std::cout would be left pointing at a dead buffer.
        ConsoleCapture capture(console);
        try {
            outcome.answer = workspace.ExecRequest(request);
        } catch (const std::exception& e) {
            outcome.answer = std::string(e.what()) + "\n";
            outcome.error = true;
        } catch (...) {
            outcome.answer = "unknown exception\n";
            outcome.error = true;
        }
    }
    outcome.console = console.str();
    return outcome;
}

void Report(const Transcript& t, const Case& c, const std::string& what, const std::string& expected,
            const std::string& actual) {
    // Visible breaks the line after each line feed, so a missing final one shows: "ok\n" prints as
    // ok\n on its own line, "ok" as ok---.
    std::cerr << t.fileName << ":" << c.line << ": " << what << " differs for request\n  > "
              << Visible(c.request) << "\n--- expected\n"
              << Visible(expected) << "--- actual\n"
              << Visible(actual) << "---\n";
}

bool AllowRequests() { return true; }

// Number of failed cases of one transcript.
int RunTranscript(const Transcript& transcript, const RunnerSetup& setup) {
    int failed = 0;
    for (const Section& section : transcript.sections) {
        // Declaration order matters: locals are destroyed in reverse, so the workspace goes before
        // callBack and before the folder it worked in.
        std::optional<WorkingFolder> folder;
        if (setup.freshWorkingFolder) folder.emplace();
        if (setup.prepareFolder) setup.prepareFolder();
        const QZ_Korvcore_V3::DefaultCallBackCmd callBack(AllowRequests);
        // Takes what the workspace prints while it is built; no case is compared with it.
        std::ostringstream setupConsole;
        std::unique_ptr<KorvsysCmdInt> workspace;
        try {
            ConsoleCapture capture(setupConsole);
            workspace = std::make_unique<KorvsysCmdInt>(
                callBack, section.settings.maxHistorySize,
                section.settings.echoOn ? QZ_Korvcore_V3::EchoMode::EchoOn : QZ_Korvcore_V3::EchoMode::EchoOff, section.settings.debug,
                QZ_Korvcore_V3::BuiltInCommandSets(), QZ_Korvcore_V3::InstallFonts);
            if (setup.startUp) setup.startUp(*workspace);
        } catch (const std::exception& e) {
            std::cerr << transcript.fileName << ":" << section.line << ": workspace not built: " << e.what() << "\n";
            // Without a workspace no case can run, so each case of the section counts as failed
            // and the next section goes on.
            failed += static_cast<int>(section.cases.size());
            continue;
        }
        for (const Case& c : section.cases) {
            const Outcome outcome = Run(*workspace, c.request);
            bool ok = true;
            // The error flag is compared as well, since a normal answer may carry the same text as
            // an error.
            if (!AnswerMatches(c.answer, outcome.answer) || outcome.error != c.error) {
                Report(transcript, c, outcome.error != c.error ? "error or answer" : "answer", c.answer, outcome.answer);
                ok = false;
            }
            if (c.console && !AnswerMatches(*c.console, outcome.console)) {
                Report(transcript, c, "console output", *c.console, outcome.console);
                ok = false;
            }
            // Files are checked right after their own case, before the next request can change
            // them. Each failure text starts with a colon and the line, hence the bare file name
            // in front.
            for (const std::string& failure : FileCheckFailures(c, std::filesystem::current_path().string())) {
                std::cerr << transcript.fileName << failure;
                ok = false;
            }
            // A case counts once, however many of its comparisons failed.
            failed += ok ? 0 : 1;
        }
    }
    return failed;
}

std::vector<std::string> TranscriptFiles(const std::string& argument) {
    namespace fs = std::filesystem;
    // A path that is no folder is returned unchecked; if it does not exist, ReadTranscriptFile
    // reports it.
    if (!fs::is_directory(argument)) return {argument};
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(argument)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path().string());
    }
    // directory_iterator gives no fixed order.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int RunTranscriptFiles(int argc, char** argv, const RunnerSetup& setup) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " <transcript file or folder>...\n";
        return 2;
    }
    int cases = 0;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::string& file : TranscriptFiles(argv[i])) {
            try {
                const Transcript transcript = ReadTranscriptFile(file);
                for (const auto& section : transcript.sections) cases += static_cast<int>(section.cases.size());
                failed += RunTranscript(transcript, setup);
            } catch (const FormatError& e) {
                // A file that cannot be parsed adds a failure but no cases, so one such file alone
                // ends with "0 transcript cases, 1 failed".
                std::cerr << e.what() << "\n";
                ++failed;
            }
        }
    }
    std::cout << cases << " transcript cases, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace korv_transcript
