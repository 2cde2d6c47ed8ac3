#pragma once

// The real program started as a process of its own by a test: in its own folder, with the test's
// environment but for the variables the test sets, its stderr into a file when asked.

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace TestSupport {

// This process's environment without the variables `set` names ("NAME=value" each), then `set`.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        bool replaced = false;
        for (const std::string& s : set) replaced = replaced || v.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
        if (!replaced) env.push_back(v);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// Starts `program` in its own folder with `env`, its stderr into `errors` when given; the
// process id, or -1 when it could not be started. With `unprivileged` a test run by the superuser
// starts it as an account of no rights (nobody), so that file permissions hold for it.
inline pid_t SpawnProgram(const std::filesystem::path& program, std::vector<std::string>& env, const std::string& errors = {},
                          bool unprivileged = false)
{
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    if (unprivileged && ::geteuid() == 0) {
        const std::string folder = program.parent_path().string();
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        // Only calls that are safe between fork and exec in a process with threads.
        const int err = errors.empty() ? -1 : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, 2);
        if (::chdir(folder.c_str()) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(127);
        ::execve(path.c_str(), argv, envp.data());
        ::_exit(127);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, program.parent_path().c_str());
    if (!errors.empty()) posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit status of a process that ends by itself within `patience` (128 + the signal when one
// ended it); -1 when it did not end in time. The patience only keeps a program that never ends
// from hanging the test; it measures nothing.
inline int WaitForExit(pid_t pid, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

}  // namespace TestSupport
