#include "platform/system/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "log/Log.h"
#include "platform/system/OwnEnvironment.h"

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

// What the opener's exit status says went wrong (its documented codes).
std::string OpenerFailure(int status)
{
    if (WIFSIGNALED(status)) return "it was ended by signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status)) return "it ended abnormally";
    const int code = WEXITSTATUS(status);
    const char* meaning = code == 1   ? "the address was refused"
                          : code == 2 ? "the address was not found"
                          : code == 3 ? "no browser or other program to open it was found"
                          : code == 4 ? "the browser could not open it"
                                      : "it failed";
    return std::string(meaning) + " (exit status " + std::to_string(code) + ")";
}

// Starts the opener without a shell and reaps it on a detached thread, so that no zombie stays;
// an opener that fails says why in the log.
bool SpawnOpener(const std::string& program, const std::string& argument, std::string* why)
{
    std::string programCopy = program;
    std::string argumentCopy = argument;
    char* argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
    // The environment the program was started with, not the settings it made for its own drivers.
    std::vector<std::string> environment = StartEnvironment();
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The opener gets the standard streams and nothing else of this process: no save database,
    // sound file or device that a library opened without close-on-exec.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        if (why) *why = "no memory to start it";
        return false;
    }
    pid_t pid = 0;
    int error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (error == 0) error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        if (why) {
            *why = error == ENOENT ? program + " was not found on the PATH (is xdg-utils installed?)"
                                   : program + " could not be started: " + std::strerror(error);
        }
        return false;
    }
    std::thread([pid, program, argument] {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        Logging::Write("LinkOpener: " + program + " could not open " + argument + ": " + OpenerFailure(status) + "\n");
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

bool OpenLink(const std::string& address, std::string* why)
{
    if (!IsOpenableLink(address)) {
        if (why) *why = "not an http or https address";
        return false;
    }
    LinkLauncher launcher;
    {
        const std::lock_guard<std::mutex> guard(LauncherMutex());
        launcher = Launcher();
    }
    if (launcher) return launcher("xdg-open", address);
    return SpawnOpener("xdg-open", address, why);
}

void SetLinkLauncherForTesting(LinkLauncher launcher)
{
    const std::lock_guard<std::mutex> guard(LauncherMutex());
    Launcher() = std::move(launcher);
}

}  // namespace Platform
