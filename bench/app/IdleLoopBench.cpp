// The cost of the frame loop with nothing to do: CPU used per second of wall time by the real
// program waiting on a shown text page for a click (a copy of the sample game whose settings
// start a one-page script: no logo, movie or title animation plays), and the time from start-up
// to the first frame. Headless by default (SDL_VIDEODRIVER=offscreen unless set).

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/Process.h"
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "platform/window/Window.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// user + system CPU seconds of a process, from /proc.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A copy of the built sample game in `folder` that starts straight on one page of text which then
// waits for a click. False when the game is not built.
bool MakeWaitingPageGame(const fs::path& folder)
{
    const fs::path game = fs::path(ZANDREL_PROGRAM).parent_path().parent_path();
    std::error_code error;
    fs::copy(game, folder, fs::copy_options::recursive, error);
    if (error) return false;
    const fs::path settings = folder / "System" / "Preference.xml";
    std::ifstream in(settings);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (text.empty()) return false;
    auto set = [&](const std::string& name, const std::string& value) {
        text = std::regex_replace(text, std::regex("<" + name + ">[^<]*</" + name + ">"),
                                  "<" + name + ">" + value + "</" + name + ">");
    };
    set("StartSceneName", "TestScene");
    set("StartScriptFile", "waiting");
    set("Pack", "0");  // the script is read from the folder, not the archive
    std::ofstream(settings) << text;
    fs::remove(folder / "System" / "pf.dat", error);  // read in place of Preference.xml
    std::ofstream(folder / "Resource" / "Scenario" / "waiting.qv") << "<monologue>\n"
                                                                         "The page waits for a click.\n"
                                                                         "<pb>\n"
                                                                         "</monologue>\n"
                                                                         "<scenarioend>\n";
    return true;
}

void IdleProgramCpuPerWallSecond(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0));
    const fs::path home = fs::temp_directory_path() / ("zandrel-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "run");
    fs::create_directories(home / "data");
    if (!MakeWaitingPageGame(home / "game")) {
        fs::remove_all(home);
        state.SkipWithError("no built sample game");
        return;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) env.push_back("SDL_VIDEODRIVER=offscreen");
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);

    double cpuPerWall = 0;
    for (auto _ : state) {
        std::string program = (home / "game" / "System" / "zandrel").string();
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, fs::path(program).parent_path().c_str());
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Leave start-up and the page's letters out: measure the settled loop only. The line
        // is still fading in three seconds after the start on a loaded machine.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        const double cpu0 = ProcessCpuSeconds(pid);
        const auto wall0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double cpu1 = ProcessCpuSeconds(pid);
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        cpuPerWall = (cpu1 - cpu0) / wall;
        state.SetIterationTime(wall);
    }
    fs::remove_all(home);
    state.counters["cpu_ms_per_wall_s"] = cpuPerWall * 1000.0;
}
BENCHMARK(IdleProgramCpuPerWallSecond)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

struct FirstFrame : Scenes::Scene {
    bool* ran;
    explicit FirstFrame(bool* r) : ran(r) {}
    void Update() override { *ran = true; }
};

// From nothing to the end of the first frame: window, engine start-up, and the first due frame
// (which the frame clock makes wait 17 ms at 60 frames per second).
void StartUpToFirstFrame(benchmark::State& state)
{
    double startUp = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CMainFrame frame;
        if (!frame.LoadFrame()) {
            state.SkipWithError("no window");
            break;
        }
        frame.ShowWindow();
        startUp += std::chrono::duration<double>(Clock::now() - t0).count();
        bool ran = false;
        frame.View()->SceneManager()->current = new FirstFrame(&ran);
        Platform::MainWindow::RunMessageLoop([&](const Platform::WindowMessage& m) { frame.Dispatch(m); },
                                             [&]() -> std::uint32_t {
                                                 frame.View()->Tick();
                                                 if (ran) Platform::MainWindow::PostQuitMessage(0);
                                                 return frame.View()->MillisecondsUntilNextFrame();
                                             });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.PauseTiming();
        frame.DestroyWindow();
        state.ResumeTiming();
    }
    state.counters["start_up_ms"] = benchmark::Counter(startUp * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(StartUpToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchSupport::RunBenchmarks(argc, argv); }
