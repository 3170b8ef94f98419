// Korvane's script executor against a real korvhost: a script of plain command lines run from a
// script window of the main window (shown on the offscreen platform unless a display is set),
// beside a plain client sending the same lines to a second korvhost and reading the answers.
// The difference per line is the executor's own cost: the window's program counter, the status
// bar, the busy state, the server log and the message pump between the lines. Rows with the
// server log shown and switched off.
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/loopback.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/server/server_log_window.h"
#include "frontend/qt/shell/korvane_app.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/windows/small_windows.h"
#include "tests/e2e/fixture/korvhost_process.h"

namespace {

constexpr int kLines = 200;

std::vector<std::string> ScriptLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) lines.push_back("setvar &$benchvalue " + std::to_string(i));
    return lines;
}

std::string ScriptText() {
    std::string text;
    for (const auto& line : ScriptLines()) text += line + "\n";
    return text;
}

struct Server {
    std::uint16_t port = korv_e2e::FreeLoopbackPort();
    korv_e2e::KorvhostProcess process{korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Native)};
    Server() {
        if (!process.WaitUntilListening()) throw std::runtime_error("korvhost did not start");
    }
};

// The shipped initialisation file pointing at the server, in a folder of its own.
std::string IniFolder(std::uint16_t port) {
    const std::string shipped = QCoreApplication::applicationDirPath().toStdString() + "/../share/korvhost/Korvane.ini";
    std::ifstream source(shipped);
    if (!source) throw std::runtime_error("no " + shipped);
    char pattern[] = "/tmp/bench_script_XXXXXX";
    const std::string folder = std::string(mkdtemp(pattern)) + "/";
    std::ofstream target(folder + "Korvane.ini");
    for (std::string line; std::getline(source, line);) {
        if (line.rfind("hostname=", 0) == 0) line = "hostname=127.0.0.1";
        if (line.rfind("portnumber=", 0) == 0) line = "portnumber=" + std::to_string(port);
        if (line.rfind("startup=", 0) == 0) line = "startup=no";
        target << line << '\n';
    }
    return folder;
}

// One main window connected to its own server, with a script window holding the script.
class Desktop {
public:
    Desktop() : folder_(IniFolder(server_.port)) {
        KorvaneQt::InstallKorvaneFonts();
        KorvaneQt::MainWindowOptions options;
        options.iniFolder = folder_;
        options.programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
        options.lockFolder = folder_;
        window_ = std::make_unique<KorvaneQt::MainWindow>(options);
        window_->About()->SetScheduler([](int, std::function<void()> step) { step(); });
        window_->resize(1024, 700);
        window_->show();
        window_->Start();
        if (!window_->Link().IsConnected()) throw std::runtime_error("Korvane did not connect");
        editor_ = window_->AddScriptWindow("bench.qzs", ScriptText());
        QApplication::processEvents();
    }
    // The windows go with the main window, without its closing questions.
    ~Desktop() {
        window_.reset();
        std::filesystem::remove_all(folder_);
    }
    KorvaneQt::ScriptEditor& Editor() { return *editor_; }
    KorvaneQt::MainWindow& Window() { return *window_; }

private:
    Server server_;
    std::string folder_;
    std::unique_ptr<KorvaneQt::MainWindow> window_;
    KorvaneQt::ScriptEditor* editor_ = nullptr;
};

// Made at the first use, gone before the application object.
std::unique_ptr<Desktop> desktop;

Desktop& Korvane() {
    if (!desktop) desktop = std::make_unique<Desktop>();
    return *desktop;
}

class PlainClient {
public:
    PlainClient() : client_(korv_bench::Connect(server_.port)) {}
    ~PlainClient() { close(client_); }
    void Run(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            korv_bench::WriteFrame(client_, line);
            if (korv_bench::ReadFrame(client_).starts_with("[")) throw std::runtime_error("error answer to " + line);
        }
    }

private:
    Server server_;
    int client_;
};

std::unique_ptr<PlainClient> plain;

PlainClient& Plain() {
    if (!plain) plain = std::make_unique<PlainClient>();
    return *plain;
}

void PerLine(benchmark::State& state) {
    state.counters["per line"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLines,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ScriptWindow(benchmark::State& state, bool log) {
    Desktop& desktop = Korvane();
    log ? desktop.Window().ServerLog()->EnableLogging() : desktop.Window().ServerLog()->DisableLogging();
    desktop.Editor().ExecuteClicked();
    for (auto _ : state) desktop.Editor().ExecuteClicked();
    if (!desktop.Window().ErrorPanel()->text().isEmpty()) {
        state.SkipWithError(desktop.Window().ErrorPanel()->text().toStdString().c_str());
    }
    PerLine(state);
}

void PlainLines(benchmark::State& state) {
    const auto lines = ScriptLines();
    Plain().Run(lines);
    for (auto _ : state) Plain().Run(lines);
    PerLine(state);
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    const std::string lines = std::to_string(kLines) + " lines";
    benchmark::RegisterBenchmark(("script|" + lines + "|server log on|ours").c_str(),
                                 [](benchmark::State& s) { ScriptWindow(s, true); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("script|" + lines + "|server log off|ours").c_str(),
                                 [](benchmark::State& s) { ScriptWindow(s, false); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("script|" + lines + "|plain client|reference").c_str(), PlainLines)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    desktop.reset();
    plain.reset();
    return 0;
}
