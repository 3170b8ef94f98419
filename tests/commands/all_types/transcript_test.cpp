// Runs every transcript of the all-type commands against a workspace holding the built-in
// command sets. Until the general command set is built in, the two general commands the
// transcripts use to make and inspect images, create and gethistory, are stood in for here with
// their specified answers; once the real ones are registered they are used instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "commands/command_sets.h"
#include "core/base/word_reader.h"
#include "core/image_type_factory.h"
#include "interpreter/korvsys_cmd_int.h"
#include "tests/transcript/transcript.h"

namespace {

using namespace QZ_Korvcore_V3;
using namespace korv_transcript;

void CreateStandIn(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string name, type;
    int height = 0, width = 0;
    QZ_Util::ReadWord(args, name);
    QZ_Util::ReadWord(args, type);
    args >> height >> width;
    if (args.fail()) throw Error("CreateImage", "input error");
    std::unique_ptr<Image> image(CreateNewImage(type, height, width));
    ws->InsertImage(name, std::move(image), Default, "", true);
    ws->AddToHistory(name);
}

void GetHistoryStandIn(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string name;
    QZ_Util::ReadWord(args, name);
    ws->CheckIsImage(name);
    reply << ws->GetHistory(name);
}

void AddStandIns(KorvsysCmdInt& ws) {
    const std::pair<const char*, CmdIntHandler> standIns[] = {{"create", CreateStandIn},
                                                               {"gethistory", GetHistoryStandIn}};
    for (const auto& [name, handler] : standIns) {
        try {
            ws.InsertCmd(name, CmdIntCommand(&ws, handler), "", false);
        } catch (const std::exception&) {
            // the general command set has it
        }
    }
}

// The answer a client receives: a failed request is answered with its error text and a line end.
std::pair<std::string, bool> Answer(KorvsysCmdInt& ws, const std::string& request) {
    try {
        return {ws.ExecRequest(request), false};
    } catch (const std::exception& e) {
        return {std::string(e.what()) + "\n", true};
    }
}

class Quiet {
public:
    Quiet() : old(std::cout.rdbuf(sink.rdbuf())) {}
    ~Quiet() { std::cout.rdbuf(old); }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    std::ostringstream sink;
    std::streambuf* old;
};

bool Allow() { return true; }

std::vector<std::filesystem::path> TranscriptFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(KORV_ALL_TYPES_TRANSCRIPTS))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class AllTypeTranscripts : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(AllTypeTranscripts, AnswersMatch) {
    const Transcript transcript = ReadTranscriptFile(GetParam().string());
    for (const Section& section : transcript.sections) {
        Quiet quiet;
        KorvsysCmdInt ws(DefaultCallBackCmd(Allow), section.settings.maxHistorySize,
                         section.settings.echoOn ? EchoOn : EchoOff, section.settings.debug, BuiltInCommandSets());
        AddStandIns(ws);
        for (const Case& c : section.cases) {
            const auto [answer, error] = Answer(ws, c.request);
            EXPECT_EQ(error, c.error) << transcript.fileName << ":" << c.line << " " << c.request;
            EXPECT_TRUE(AnswerMatches(c.answer, answer))
                << transcript.fileName << ":" << c.line << " > " << c.request << "\n--- expected\n"
                << Visible(c.answer) << "\n--- actual\n"
                << Visible(answer);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AllTypeTranscripts, testing::ValuesIn(TranscriptFiles()),
                         [](const auto& info) { return info.param.stem().string(); });

}  // namespace
