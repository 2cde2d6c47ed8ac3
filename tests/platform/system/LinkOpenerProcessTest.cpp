// The link opener as a real child process: a stand-in "xdg-open" on the PATH reports what it was
// given. It must get the standard streams only, whatever this process holds open (a file a
// library opened without close-on-exec, a held temporary file), and the environment the program
// was started with, not the driver settings the engine made for itself; an opener that cannot be
// started or that fails is said in the log with the reason.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "log/Log.h"
#include "platform/system/LinkOpener.h"
#include "platform/system/OwnEnvironment.h"
#include "platform/system/SystemFolders.h"
#include "platform/window/SDLWindow.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using TestSupport::ScopedVariable;

// A stand-in opener in a temporary folder put first on the PATH.
class StandInOpener {
public:
    explicit StandInOpener(const std::string& script)
        : path_("PATH", temp.Path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""))
    {
        temp.Write("xdg-open", "#!/bin/sh\n" + script);
        std::filesystem::permissions(temp.Path() / "xdg-open", std::filesystem::perms::owner_all);
    }
    // What the opener wrote to `file` (it writes file.part, then renames it), once it has.
    static std::string WaitFor(const std::filesystem::path& file)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ReadText(file);
    }
    TestSupport::TempFolder temp;

private:
    ScopedVariable path_;
};

struct LogLines : Logging::Receiver {
    LogLines() { Logging::Attach(*this); }
    ~LogLines() override { Logging::Detach(*this); }
    void Receive(std::string_view text) override
    {
        const std::lock_guard<std::mutex> guard(mutex);
        lines.emplace_back(text);
    }
    // The first line holding `part`, waited for (the opener's outcome comes from its own thread).
    std::string WaitForLineWith(const std::string& part)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            {
                const std::lock_guard<std::mutex> guard(mutex);
                for (const std::string& line : lines) {
                    if (line.find(part) != std::string::npos) return line;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return {};
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(LinkOpenerProcess, TheOpenerInheritsNoFileOfTheProgram)
{
    TestSupport::TempFolder temp;
    const auto opener = temp.Path() / "xdg-open";
    const auto listing = temp.Path() / "fds.txt";
    temp.Write("xdg-open", "#!/bin/sh\nls -l /proc/$$/fd > '" + listing.string() + ".part' 2>&1\nmv '" +
                               listing.string() + ".part' '" + listing.string() + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    setenv("PATH", (temp.Path().string() + ":" + savedPath).c_str(), 1);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
    setenv("TMPDIR", temp.Path().c_str(), 1);

    // A file opened the way a library might, without close-on-exec, and a held temporary file.
    temp.Write("inherited-marker.ogg", "sound");
    const int libraryFile = ::open((temp.Path() / "inherited-marker.ogg").c_str(), O_RDONLY);
    ASSERT_GE(libraryFile, 0);
    const std::string held = Platform::CreateTempFile("QVeMarker");
    ASSERT_FALSE(held.empty());

    ASSERT_TRUE(Platform::OpenLink("https://example.org/"));
    // The opener runs on its own: wait for its listing (generously; it normally takes milliseconds).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(listing) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string fds = ReadText(listing);
    ASSERT_FALSE(fds.empty()) << "the opener did not run";
    EXPECT_EQ(fds.find("inherited-marker"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("QVeMarker"), std::string::npos) << fds;

    // This program's own descriptors are close-on-exec from the start.
    bool lockHeld = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(entry.path(), ec);
        if (ec || target.string() != held) continue;
        lockHeld = true;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "the temporary file's lock";
    }
    EXPECT_TRUE(lockHeld);

    ::close(libraryFile);
    Platform::RemoveTempFile(held);
    setenv("PATH", savedPath.c_str(), 1);
    if (oldTmp != nullptr) setenv("TMPDIR", savedTmp.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace

namespace {

// Lines "NAME=value" of an `env` listing, as name -> value.
std::optional<std::string> ValueIn(const std::string& listing, const std::string& name)
{
    std::size_t at = 0;
    while (at < listing.size()) {
        const std::size_t end = std::min(listing.find('\n', at), listing.size());
        const std::string line = listing.substr(at, end - at);
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

TEST(LinkOpenerProcess, TheOpenerGetsTheEnvironmentTheProgramWasStartedWith)
{
    TestSupport::TempFolder listings;
    const std::string out = (listings.Path() / "env.txt").string();
    StandInOpener lister("env > '" + out + ".part'\nmv '" + out + ".part' '" + out + "'\n");
    // Each case its own variable: what a variable held at start is taken the first time it is set.
    const ScopedVariable notSet("LP_NUM_THREADS", std::nullopt);
    const ScopedVariable playerSet("ZANDREL_TEST_PLAYERS", std::string("player's"));
    const ScopedVariable setTwice("ZANDREL_TEST_TWICE", std::nullopt);
    const ScopedVariable unrelated("ZANDREL_TEST_UNRELATED", std::string("kept"));

    // The engine's own driver setting, as it makes it before opening its window.
    Platform::Internal::PrepareGlDriver();
    ASSERT_STREQ(std::getenv("LP_NUM_THREADS"), "2");
    Platform::SetOwnEnvironmentVariable("ZANDREL_TEST_PLAYERS", "engine's", true);
    Platform::SetOwnEnvironmentVariable("ZANDREL_TEST_TWICE", "1", true);
    Platform::SetOwnEnvironmentVariable("ZANDREL_TEST_TWICE", "2", true);
    ASSERT_STREQ(std::getenv("ZANDREL_TEST_PLAYERS"), "engine's");

    ASSERT_TRUE(Platform::OpenLink("https://example.org/"));
    const std::string listing = lister.WaitFor(listings.Path() / "env.txt");
    ASSERT_FALSE(listing.empty()) << "the opener did not run";
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"LP_NUM_THREADS", std::nullopt},
        {"ZANDREL_TEST_PLAYERS", std::string("player's")},
        {"ZANDREL_TEST_TWICE", std::nullopt},
        {"ZANDREL_TEST_UNRELATED", std::string("kept")},
    };
    for (const Case& c : cases) EXPECT_EQ(ValueIn(listing, c.name), c.expected) << c.name;
}

TEST(LinkOpenerProcess, ThePlayersOwnRasterizerThreadsStand)
{
    const ScopedVariable players("LP_NUM_THREADS", std::string("5"));
    Platform::Internal::PrepareGlDriver();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "5");
}

TEST(LinkOpenerProcess, AnOpenerThatCannotBeStartedOrFailsSaysWhy)
{
    LogLines log;
    {
        // No opener on the PATH at all.
        TestSupport::TempFolder empty;
        const ScopedVariable path("PATH", empty.Path().string());
        std::string why;
        EXPECT_FALSE(Platform::OpenLink("https://example.org/none", &why));
        EXPECT_NE(why.find("xdg-open was not found"), std::string::npos) << why;
    }
    // An opener that finds no browser (its documented exit status 3), and one ended by a signal.
    struct Case {
        const char* script;
        const char* address;
        const char* reason;
    };
    const Case cases[] = {
        {"exit 3\n", "https://example.org/three", "no browser or other program to open it was found (exit status 3)"},
        {"kill -9 $$\n", "https://example.org/killed", "it was ended by signal 9"},
    };
    for (const Case& c : cases) {
        StandInOpener opener(c.script);
        ASSERT_TRUE(Platform::OpenLink(c.address));
        const std::string line = log.WaitForLineWith(c.address);
        EXPECT_NE(line.find(std::string("xdg-open could not open ") + c.address + ": " + c.reason), std::string::npos)
            << c.script << " -> " << line;
    }
}

}  // namespace
