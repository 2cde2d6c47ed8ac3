#pragma once

// Runs a piece of a test in a child process of its own: what it leaves (a kill, a lock, a
// changed account) ends with it.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace TestSupport {

// The child's exit status (128 + the signal when one ended it). With `unprivileged` a child of
// the superuser first takes an account of no rights (nobody), so that file permissions hold for
// it; it exits with 90 when that fails.
inline int InChild(const std::function<int()>& body, bool unprivileged = false)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace TestSupport
