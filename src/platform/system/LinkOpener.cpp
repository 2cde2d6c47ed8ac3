#include "platform/system/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <mutex>
#include <thread>

extern char** environ;

namespace Platform {
namespace {

std::mutex& LauncherMutex()
{
    static std::mutex mutex;
    return mutex;
}

LinkLauncher& Launcher()
{
    static LinkLauncher launcher;
    return launcher;
}

bool StartsWithScheme(std::string_view text, std::string_view scheme)
{
    if (text.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
    }
    return true;
}

// Starts the opener without a shell and reaps it on a detached thread, so that no zombie stays.
bool SpawnOpener(const std::string& program, const std::string& argument)
{
    std::string programCopy = program;
    std::string argumentCopy = argument;
    char* argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
    // The opener gets the standard streams and nothing else of this process: no save database,
    // sound file or device that a library opened without close-on-exec.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    pid_t pid = 0;
    const bool started = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
                         posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return false;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

bool IsOpenableLink(std::string_view address)
{
    std::size_t rest = 0;
    if (StartsWithScheme(address, "https://")) rest = 8;
    else if (StartsWithScheme(address, "http://")) rest = 7;
    else return false;
    if (address.size() <= rest) return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    }
    return true;
}

bool OpenLink(const std::string& address)
{
    if (!IsOpenableLink(address)) return false;
    LinkLauncher launcher;
    {
        const std::lock_guard<std::mutex> guard(LauncherMutex());
        launcher = Launcher();
    }
    if (launcher) return launcher("xdg-open", address);
    return SpawnOpener("xdg-open", address);
}

void SetLinkLauncherForTesting(LinkLauncher launcher)
{
    const std::lock_guard<std::mutex> guard(LauncherMutex());
    Launcher() = std::move(launcher);
}

}  // namespace Platform
