// The real program on an X server (run under xvfb-run): the boxes it shows at start-up, and a
// termination request while one is open.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/ZandrelApp.h"
#include "io/FileManager.h"
#include "setting/SettingManager.h"
#include "support/ProgramProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A generous bound: it only keeps a program that never ends from hanging the test; it measures
// nothing.
constexpr auto Patience = 60s;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the program with its own runtime, data and temporary folders, its log on stderr.
class BoxProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(ZANDREL_PROGRAM)) << ZANDREL_PROGRAM;
        home = fs::temp_directory_path() / ("zandrel-box-" + std::to_string(::getpid()));
        fs::remove_all(home);
        for (const char* folder : {"run", "data", "tmp"}) fs::create_directories(home / folder);
        fs::permissions(home / "run", fs::perms::owner_all);
        env = TestSupport::EnvironmentWith({"XDG_RUNTIME_DIR=" + (home / "run").string(),
                                            "XDG_DATA_HOME=" + (home / "data").string(),
                                            "TMPDIR=" + (home / "tmp").string(), "SDL_VIDEODRIVER=x11", "ZANDREL_LOG=1"});
    }
    void TearDown() override
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(home);
    }

    void Start(const fs::path& program)
    {
        pid = TestSupport::SpawnProgram(program, env, Errors().string());
        ASSERT_NE(pid, -1);
    }

    fs::path Errors() const { return home / "errors.txt"; }

    // Whether the program wrote `text` to stderr while it kept running.
    bool WaitForOutput(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadText(Errors()).find(text) != std::string::npos) return true;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // The exit status; -1 when the program did not end.
    int WaitForExit()
    {
        const int status = TestSupport::WaitForExit(pid, Patience);
        if (status != -1) pid = -1;
        return status;
    }

    fs::path home;
    std::vector<std::string> env;
    pid_t pid = -1;
};

// A start scene that names no screen: the box says so; a termination request while it is open
// ends the program with the failure status, the message on stderr.
TEST_F(BoxProgram, AnUnknownStartSceneBoxEndsOnATerminationRequest)
{
    // A copy of the program's folder with a settings file of its own, over the same resources.
    const fs::path system = fs::path(ZANDREL_PROGRAM).parent_path();
    const fs::path game = home / "game";
    fs::create_directories(game);
    fs::copy(system, game / "System", fs::copy_options::recursive);
    fs::create_directory_symlink(fs::canonical(system.parent_path() / "Resource"), game / "Resource");
    std::string settings = ReadText(game / "System" / "Preference.xml");
    const std::size_t open = settings.find("<StartSceneName>");
    const std::size_t close = settings.find("</StartSceneName>");
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
    settings.replace(open, close - open, "<StartSceneName>NoSuchScene");
    std::ofstream(game / "System" / "Preference.xml", std::ios::binary | std::ios::trunc) << settings;

    Start(game / "System" / "zandrel");
    ASSERT_TRUE(WaitForOutput("MessageBox: shown")) << ReadText(Errors());
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 1);
    const std::string said = ReadText(Errors());
    EXPECT_NE(said.find("MessageBox: closed by a termination request"), std::string::npos) << said;
    EXPECT_NE(said.find(CZandrelApp::NoStartSceneMessage), std::string::npos) << said;
    EXPECT_NE(said.find("StartSceneName \"NoSuchScene\""), std::string::npos) << said;
}

// A save database that cannot be used: the box tells the player where it was kept; a termination
// request while it is open ends the run through its usual shutdown, the new save database
// written and the damaged one kept, and the notice is not lost.
TEST_F(BoxProgram, TheDamagedSavesBoxEndsOnATerminationRequestAndTheRunEndsInOrder)
{
    Setting::Settings settings;
    Setting::ReadSettings(ReadText(fs::path(ZANDREL_PROGRAM).parent_path() / "Preference.xml"), settings);
    const fs::path folder = home / "data" / settings.system.companyName / settings.system.productName /
                            IO::FormatVersionFolder(settings.system.version);
    fs::create_directories(folder);
    std::ofstream(folder / "savedata.qved", std::ios::binary) << std::string(4096, '\x5A');

    Start(ZANDREL_PROGRAM);
    ASSERT_TRUE(WaitForOutput("MessageBox: shown")) << ReadText(Errors());
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    const std::string said = ReadText(Errors());
    EXPECT_NE(said.find("MessageBox: closed by a termination request"), std::string::npos) << said;
    EXPECT_NE(said.find("セーブデータが壊れていたため"), std::string::npos) << said;
    EXPECT_EQ(ReadText(folder / "savedata.qved").substr(0, 16), std::string("SQLite format 3\0", 16));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        kept += entry.path().filename().string().rfind("savedata.qved.damaged-", 0) == 0 && ReadText(entry.path()) == std::string(4096, '\x5A');
    EXPECT_EQ(kept, 1);
}

}  // namespace
