#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ChildView.h"
#include "app/ZandrelApp.h"
#include "platform/system/SingleInstance.h"
#include "scenes/SceneManager.h"
#include "support/ProgramProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous bounds: they only keep a broken program from hanging the test, they measure nothing.
constexpr auto Patience = 60s;

// Runs the real program headless with its own runtime, data and temporary folders.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(ZANDREL_PROGRAM)) << ZANDREL_PROGRAM;
        home = fs::temp_directory_path() / ("zandrel-instance-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "run");
        fs::create_directories(home / "data");
        fs::create_directories(home / "tmp");
        fs::permissions(home / "run", fs::perms::owner_all);
        env = TestSupport::EnvironmentWith({"XDG_RUNTIME_DIR=" + (home / "run").string(),
                                            "XDG_DATA_HOME=" + (home / "data").string(),
                                            "TMPDIR=" + (home / "tmp").string(), "SDL_VIDEODRIVER=offscreen",
                                            "SDL_AUDIODRIVER=dummy"});
        lockPath = (home / "run" / (std::string(CZandrelApp::InstanceName) + ".lock")).string();
    }
    void TearDown() override
    {
        for (pid_t pid : running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(home);
    }

    // `errors`, when given, receives the program's stderr. With `unprivileged` the copy runs as
    // an account of no rights when the test runs as the superuser (see GiveHomeToThatAccount).
    pid_t Start(const std::string& errors = {}, bool unprivileged = false)
    {
        const pid_t pid = TestSupport::SpawnProgram(ZANDREL_PROGRAM, env, errors, unprivileged);
        EXPECT_NE(pid, -1);
        if (pid != -1) running.push_back(pid);
        return pid;
    }

    // Exit status of a process that ends by itself; -1 when it did not end in time.
    int WaitForExit(pid_t pid)
    {
        const int status = TestSupport::WaitForExit(pid, Patience);
        if (status != -1) std::erase(running, pid);
        return status;
    }

    bool LockHeldByAnother() const { return HeldByAnother(lockPath); }

    static bool HeldByAnother(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!held) ::flock(fd, LOCK_UN);
        ::close(fd);
        return held;
    }

    // Waits until the process holds the lock (it has started up) while it keeps running.
    bool WaitUntilRunning(pid_t pid)
    {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (LockHeldByAnother()) return ::waitpid(pid, nullptr, WNOHANG) == 0;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                std::erase(running, pid);
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // The lock file a running copy holds in its per-user folder (under the data folder); empty
    // while there is none.
    std::string SaveFolderLock() const
    {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(home / "data", ec))
            if (entry.path().filename() == std::string(CZandrelApp::InstanceName) + ".lock") return entry.path().string();
        return {};
    }

    // Waits until a copy holds the per-user folder.
    bool WaitUntilSaveFolderHeld()
    {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string lock = SaveFolderLock();
            if (!lock.empty() && HeldByAnother(lock)) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // The holder's mark beside the per-user folder's lock file.
    std::string Mark() const { return SaveFolderLock() + ".holder"; }

    // Waits until `done` says so; false when it never did.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // Waits until the mark names process `pid` (the copy holds the per-user folder) while it runs.
    bool WaitUntilMarkedBy(pid_t pid)
    {
        const std::string id = ":" + std::to_string(pid) + ":";
        return WaitUntil([&] {
            std::error_code error;
            const std::string lock = SaveFolderLock();
            return (!lock.empty() && fs::read_symlink(lock + ".holder", error).string().find(id) != std::string::npos) ||
                   ::waitpid(pid, nullptr, WNOHANG) != 0;
        }) && ::waitpid(pid, nullptr, WNOHANG) == 0;
    }

    // The names of the temporary folder's "QVe" files.
    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home / "tmp"))
            if (entry.path().filename().string().rfind("QVe", 0) == 0) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The test's folders become the unprivileged account's, so that its copies may use them.
    void GiveHomeToThatAccount() const
    {
        if (::geteuid() != 0) return;
        ASSERT_EQ(::lchown(home.c_str(), 65534, 65534), 0);
        for (const auto& entry : fs::recursive_directory_iterator(home)) ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }

    // Waits until the file holds `text`; what it holds then.
    static std::string WaitForText(const fs::path& file, const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        std::string held = ReadText(file);
        while (held.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
            held = ReadText(file);
        }
        return held;
    }

    void SetEnv(const std::string& name, const std::string& value)
    {
        std::erase_if(env, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
        env.push_back(name + "=" + value);
    }

    static std::string ReadText(const fs::path& file)
    {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path home;
    std::vector<std::string> env;
    std::string lockPath;
    std::vector<pid_t> running;
};

TEST_F(ProgramTest, ASecondCopyEndsQuietlyAndACopyAfterTheFirstStartsNormally)
{
    const pid_t first = Start();
    ASSERT_TRUE(WaitUntilRunning(first));

    const std::vector<std::string> before = TemporaryFiles();
    const pid_t second = Start();
    EXPECT_EQ(WaitForExit(second), 0) << "the second copy ends by itself with status 0";
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first copy is unaffected";
    EXPECT_TRUE(LockHeldByAnother());
    EXPECT_EQ(TemporaryFiles(), before) << "the second copy made no temporary file";

    // A termination request shuts the first copy down in order; it ends normally.
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitForExit(first), 0);
    EXPECT_FALSE(LockHeldByAnother());

    const pid_t third = Start();
    EXPECT_TRUE(WaitUntilRunning(third)) << "a copy after the first exited starts normally";
    ::kill(third, SIGTERM);
    EXPECT_EQ(WaitForExit(third), 0);
}

// Two copies over one per-user folder started with runtime folders of their own (two sessions):
// the second says so and ends, the first runs on; once the first has ended, a copy of the other
// session starts normally.
TEST_F(ProgramTest, ASecondCopyOverTheSameSaveFolderEndsWhateverItsRuntimeFolder)
{
    const pid_t first = Start();
    ASSERT_TRUE(WaitUntilRunning(first));
    ASSERT_TRUE(WaitUntilSaveFolderHeld());

    const fs::path otherRun = home / "run-other";
    fs::create_directories(otherRun);
    fs::permissions(otherRun, fs::perms::owner_all);
    SetEnv("XDG_RUNTIME_DIR", otherRun.string());
    const std::string otherLock = (otherRun / (std::string(CZandrelApp::InstanceName) + ".lock")).string();
    const fs::path errors = home / "second.txt";
    const pid_t second = Start(errors.string());
    EXPECT_EQ(WaitForExit(second), 0) << "the second copy ends by itself with status 0";
    EXPECT_NE(ReadText(errors).find(CChildView::SaveFolderInUseMessage), std::string::npos) << ReadText(errors);
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first copy is unaffected";
    EXPECT_TRUE(HeldByAnother(SaveFolderLock()));

    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitForExit(first), 0);
    EXPECT_FALSE(HeldByAnother(SaveFolderLock()));
    const pid_t third = Start();
    ASSERT_TRUE(WaitUntilSaveFolderHeld()) << "a copy of the other session starts once the first has ended";
    EXPECT_TRUE(HeldByAnother(otherLock));
    EXPECT_EQ(::waitpid(third, nullptr, WNOHANG), 0);
    ::kill(third, SIGTERM);
    EXPECT_EQ(WaitForExit(third), 0);
}

// A copy that cannot take the save folder's lock at all (something other than a file in the lock
// file's place) cannot tell whether another copy writes there: it says so, naming the lock file
// and the reason, and ends with a failure status without writing anything in the folder.
TEST_F(ProgramTest, ACopyThatCannotTakeTheSaveFolderLockSaysWhyAndWritesNothing)
{
    const pid_t first = Start();
    ASSERT_TRUE(WaitUntilSaveFolderHeld());
    const fs::path lock = SaveFolderLock();
    ::kill(first, SIGTERM);
    ASSERT_EQ(WaitForExit(first), 0);
    const fs::path folder = lock.parent_path();

    const struct {
        const char* name;
        void (*prepare)(const fs::path& lock);
        const char* reason;
    } cases[] = {
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "Is a directory"},
        {"a link to nothing", [](const fs::path& at) { fs::create_symlink(at.parent_path() / "gone" / "x.lock", at); },
         "a symbolic link stands in its place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        c.prepare(lock);
        const fs::path errors = home / "errors.txt";
        const pid_t pid = Start(errors.string());
        EXPECT_EQ(WaitForExit(pid), 1);
        const std::string said = ReadText(errors);
        EXPECT_NE(said.find(std::string(CChildView::SaveFolderLockFailedMessage) + "\n(" + lock.string() + ": " + c.reason + ")"),
                  std::string::npos)
            << said;
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path());
        EXPECT_EQ(left, std::vector<fs::path>{lock}) << "nothing written beside the lock file";
        fs::remove_all(lock);
    }
}

// A lock file its account may only read (restored from a backup, copied from read-only media)
// is locked read-only: the game runs, the file stays as it was, and a second copy over the same
// folder still ends. In a save folder nothing may be made in, without a lock file, no lock of any
// kind can be had: the game runs, tells the player that nothing of the run is kept, and writes
// nothing there.
TEST_F(ProgramTest, ALockFileThatMayOnlyBeReadStillKeepsASecondCopyOut)
{
    const fs::path otherRun = home / "run-other";
    fs::create_directories(otherRun);
    fs::permissions(otherRun, fs::perms::owner_all);
    GiveHomeToThatAccount();
    const pid_t first = Start({}, true);
    ASSERT_TRUE(WaitUntilSaveFolderHeld());
    const fs::path lock = SaveFolderLock();
    ::kill(first, SIGTERM);
    ASSERT_EQ(WaitForExit(first), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0444), 0);

    const fs::path errors = home / "errors.txt";
    const pid_t reader = Start(errors.string(), true);
    ASSERT_TRUE(WaitUntilSaveFolderHeld()) << ReadText(errors);
    EXPECT_EQ(::waitpid(reader, nullptr, WNOHANG), 0) << ReadText(errors);
    SetEnv("XDG_RUNTIME_DIR", otherRun.string());
    const fs::path secondErrors = home / "second.txt";
    const pid_t second = Start(secondErrors.string(), true);
    EXPECT_EQ(WaitForExit(second), 0);
    EXPECT_NE(ReadText(secondErrors).find(CChildView::SaveFolderInUseMessage), std::string::npos) << ReadText(secondErrors);
    EXPECT_EQ(::waitpid(reader, nullptr, WNOHANG), 0) << "the copy holding the lock read-only is unaffected";
    ::kill(reader, SIGTERM);
    EXPECT_EQ(WaitForExit(reader), 0);
    EXPECT_EQ(fs::status(lock).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(fs::file_size(lock), 0u);

    // No lock file, and none may be made.
    const fs::path folder = lock.parent_path();
    fs::remove(lock);
    std::vector<std::pair<fs::path, fs::file_time_type>> before;
    for (const auto& entry : fs::directory_iterator(folder)) before.emplace_back(entry.path(), entry.last_write_time());
    std::sort(before.begin(), before.end());
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const pid_t unlocked = Start(errors.string(), true);
    const std::string notice = std::string(Scenes::SceneManager::SaveFolderUnlockedMessage) + "\n" + folder.string() +
                               ": the file cannot be made: Permission denied; no mark can be made beside it either: " +
                               "Permission denied";
    const std::string said = WaitForText(errors, notice);
    EXPECT_NE(said.find(notice), std::string::npos) << said;
    EXPECT_EQ(said.find(Scenes::SceneManager::SaveFolderUnlockedMessage,
                        said.find(Scenes::SceneManager::SaveFolderUnlockedMessage) + 1),
              std::string::npos)
        << "said once: " << said;
    EXPECT_EQ(said.find(CChildView::SaveFolderLockFailedMessage), std::string::npos) << said;
    EXPECT_EQ(::waitpid(unlocked, nullptr, WNOHANG), 0) << "it runs";
    ::kill(unlocked, SIGTERM);
    EXPECT_EQ(WaitForExit(unlocked), 0);
    std::vector<std::pair<fs::path, fs::file_time_type>> after;
    for (const auto& entry : fs::directory_iterator(folder)) after.emplace_back(entry.path(), entry.last_write_time());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "nothing written in the folder";
    ::chmod(folder.c_str(), 0755);
}

// A copy of the sample game's program folder (its files linked, not copied) whose settings keep
// the save file scrambled or not, over the same resources.
fs::path GameWithSaveMode(const fs::path& at, int scrambled)
{
    const fs::path system = fs::path(ZANDREL_PROGRAM).parent_path();
    fs::create_directories(at);
    fs::copy(system, at / "System", fs::copy_options::recursive | fs::copy_options::create_hard_links);
    fs::create_directory_symlink(fs::canonical(system.parent_path() / "Resource"), at / "Resource");
    std::ifstream in(system / "Preference.xml", std::ios::binary);
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string plain = "<SaveDataCrypt>0</SaveDataCrypt>";
    const std::size_t at0 = settings.find(plain);
    if (at0 == std::string::npos) return {};
    settings.replace(at0, plain.size(), "<SaveDataCrypt>" + std::to_string(scrambled) + "</SaveDataCrypt>");
    // The linked file is the sample game's own: a new one takes its place.
    fs::remove(at / "System" / "Preference.xml");
    std::ofstream(at / "System" / "Preference.xml", std::ios::binary) << settings;
    return at / "System" / "zandrel";
}

// Where the save folder keeps no locks (flock refused there, as on a network home whose lock
// service is down), in both save modes: a copy of another session (two desktop logins) finds the
// first's mark beside the lock file and ends at once, having removed nothing of the first copy's
// (a write of its save file under way, a quick slot's picture); the first runs on. A termination
// request ends the first copy in order and its mark goes; a copy killed outright leaves its mark,
// which keeps no later copy out. A mark of another host keeps a copy out, which says where, even
// one that has flock.
TEST_F(ProgramTest, WhereTheSaveFolderKeepsNoLocksItsMarkKeepsASecondCopyOut)
{
    SetEnv("LD_PRELOAD", NO_LOCKS_PRELOAD);
    // A sanitizer's runtime would refuse to come after the preloaded library.
    const char* asan = std::getenv("ASAN_OPTIONS");
    SetEnv("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
    for (const int scrambled : {0, 1}) {
        SCOPED_TRACE(scrambled != 0 ? "scrambled saves" : "plain saves");
        const fs::path program = GameWithSaveMode(home / ("game" + std::to_string(scrambled)), scrambled);
        ASSERT_FALSE(program.empty());
        fs::remove_all(home / "data");
        fs::create_directories(home / "data");
        const auto session = [&](const std::string& name) {
            const fs::path run = home / ("run-" + name);
            fs::create_directories(run);
            fs::permissions(run, fs::perms::owner_all);
            SetEnv("XDG_RUNTIME_DIR", run.string());
        };
        const auto start = [&](const fs::path& errors = {}) {
            const pid_t pid = TestSupport::SpawnProgram(program, env, errors.string());
            EXPECT_NE(pid, -1);
            if (pid != -1) running.push_back(pid);
            return pid;
        };

        session("a");
        const pid_t first = start();
        ASSERT_TRUE(WaitUntilMarkedBy(first));
        EXPECT_FALSE(HeldByAnother(SaveFolderLock())) << "no flock there: the mark alone holds the folder";
        const fs::path folder = fs::path(SaveFolderLock()).parent_path();
        const fs::path saveFile = folder / (scrambled != 0 ? "sd.dat" : "savedata.qved");
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(saveFile); })) << "the first copy's start-up made its save file";
        const std::vector<fs::path> itsFiles = {saveFile.string() + ".QVe4xY9zQ", folder / "64.qvei"};
        for (const fs::path& file : itsFiles) std::ofstream(file) << "the first copy's";

        session("b");
        const fs::path errors = home / "second.txt";
        const pid_t second = start(errors);
        EXPECT_EQ(WaitForExit(second), 0) << "the second copy ends by itself with status 0";
        EXPECT_NE(ReadText(errors).find(CChildView::SaveFolderInUseMessage), std::string::npos) << ReadText(errors);
        EXPECT_NE(ReadText(errors).find("held by process " + std::to_string(first)), std::string::npos) << ReadText(errors);
        for (const fs::path& file : itsFiles) EXPECT_TRUE(fs::exists(file)) << file << " was left alone";
        EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first copy is unaffected";

        ::kill(first, SIGTERM);
        EXPECT_EQ(WaitForExit(first), 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(Mark()))) << "the mark goes at the end of the run";

        session("c");
        const pid_t killed = start();
        ASSERT_TRUE(WaitUntilMarkedBy(killed));
        ::kill(killed, SIGKILL);
        EXPECT_EQ(WaitForExit(killed), 128 + SIGKILL);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Mark()))) << "a killed copy leaves its mark";
        session("d");
        const pid_t next = start();
        EXPECT_TRUE(WaitUntilMarkedBy(next)) << "the killed copy's mark keeps no later copy out";
        ::kill(next, SIGTERM);
        EXPECT_EQ(WaitForExit(next), 0);

        // Another host's mark, whether this copy has flock or not: flock held here says nothing of
        // a copy there, whose flock may fail or be its host's own.
        fs::create_symlink("elsewhere.example:4242:another-boot:1", Mark());
        const std::string saves = ReadText(saveFile);
        for (const bool withFlock : {false, true}) {
            SCOPED_TRACE(withFlock ? "this copy with flock" : "this copy without flock either");
            if (withFlock) std::erase_if(env, [](const std::string& v) { return v.rfind("LD_PRELOAD=", 0) == 0; });
            const pid_t refused = start(errors);
            EXPECT_EQ(WaitForExit(refused), 0);
            const std::string said = ReadText(errors);
            EXPECT_NE(said.find(std::string(CChildView::SaveFolderOnAnotherHostMessage) + "\n(held by process 4242 on elsewhere.example (" +
                                Mark() + "))"),
                      std::string::npos)
                << said;
            EXPECT_EQ(fs::read_symlink(Mark()).string(), "elsewhere.example:4242:another-boot:1") << "never taken as stale";
        }
        EXPECT_EQ(ReadText(saveFile), saves) << "the saves of the copy there are as they were";
        SetEnv("LD_PRELOAD", NO_LOCKS_PRELOAD);
        fs::remove(Mark());
    }
}

// A copy killed outright and not reaped yet (its launcher has not waited for it) holds nothing:
// its id still answers, but it has no memory and no files left. The next copy runs, whether the
// save folder keeps locks or not.
TEST_F(ProgramTest, ACopyKilledAndNotYetReapedKeepsNoLaterCopyOut)
{
    for (const bool withFlock : {true, false}) {
        SCOPED_TRACE(withFlock ? "with flock" : "where the save folder keeps no locks");
        if (!withFlock) {
            SetEnv("LD_PRELOAD", NO_LOCKS_PRELOAD);
            const char* asan = std::getenv("ASAN_OPTIONS");
            SetEnv("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
        }
        const pid_t killed = Start();
        ASSERT_TRUE(WaitUntilMarkedBy(killed));
        ::kill(killed, SIGKILL);
        ASSERT_TRUE(WaitUntil([&] { return ReadText("/proc/" + std::to_string(killed) + "/stat").find(") Z ") != std::string::npos; }));
        const fs::path errors = home / "next.txt";
        const pid_t next = Start(errors.string());
        EXPECT_TRUE(WaitUntilMarkedBy(next)) << ReadText(errors);
        EXPECT_EQ(WaitForExit(killed), 128 + SIGKILL);
        ::kill(next, SIGTERM);
        EXPECT_EQ(WaitForExit(next), 0);
    }
}

// The copy that holds the lock removes the working copies a killed run left in the temporary
// folder; a copy that finds another one running removes nothing.
TEST_F(ProgramTest, TheRunningCopyRemovesWhatAKilledRunLeftBehind)
{
    const fs::path stale = home / "tmp" / "QVeKilled";
    std::ofstream(stale) << "a working copy of a killed run";
    const pid_t first = Start();
    ASSERT_TRUE(WaitUntilRunning(first));
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (fs::exists(stale) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(fs::exists(stale));

    const fs::path inUse = home / "tmp" / "QVeInUse";
    std::ofstream(inUse) << "stands for a file of the running copy";
    const pid_t second = Start();
    EXPECT_EQ(WaitForExit(second), 0);
    EXPECT_TRUE(fs::exists(inUse)) << "the copy without the lock leaves every file alone";
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitForExit(first), 0);
}

// Without any display SDL would fall back to a backend that draws nowhere: the program says
// why it cannot open its window and ends with a failure status instead of running unseen.
TEST_F(ProgramTest, WithoutADisplayItSaysWhyAndEnds)
{
    std::erase_if(env, [](const std::string& v) {
        return v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0;
    });
    const std::string errors = (home / "stderr.txt").string();
    const pid_t pid = Start(errors);
    const int status = WaitForExit(pid);
    EXPECT_NE(status, -1) << "it ends by itself";
    EXPECT_NE(status, 0);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(CZandrelApp::NoWindowMessage), std::string::npos) << text;
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    EXPECT_FALSE(LockHeldByAnother());
}

TEST(SingleInstance, LockFileIsNamedByTheIdInTheRuntimeFolderOrTheTemporaryFolder)
{
    const std::string id = CZandrelApp::InstanceName;
    EXPECT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.back(), '}');

    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    const fs::path run = fs::temp_directory_path() / ("zandrel-run-" + std::to_string(::getpid()));
    fs::create_directories(run);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    EXPECT_EQ(Platform::SingleInstance::LockFilePath(id), (run / (id + ".lock")).string());

    {
        // Two holders in one process conflict just as two processes do.
        Platform::SingleInstance a, b;
        EXPECT_TRUE(a.Acquire(id));
        EXPECT_FALSE(b.Acquire(id));
        a.Release();
        EXPECT_TRUE(b.Acquire(id));
    }

    ::setenv("XDG_RUNTIME_DIR", (run / "missing").c_str(), 1);
    const fs::path fallback = Platform::SingleInstance::LockFilePath(id);
    EXPECT_EQ(fallback.parent_path(), fs::temp_directory_path());
    EXPECT_EQ(fallback.filename().string().rfind(id + ".", 0), 0u) << fallback;

    if (saved) {
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    fs::remove_all(run);
}

}  // namespace
