/*
 * A signal handler sets one atomic flag on SIGTERM, SIGINT or SIGHUP; TerminationRequested polls
 * it.
 */
#include "platform/system/Termination.h"

#include <signal.h>

#include <atomic>

namespace Platform {
namespace {

std::atomic<bool> requested{false};

void OnTerminate(int) { requested.store(true); }

}  // namespace

void InstallTerminationHandler()
{
    struct sigaction action {};
    action.sa_handler = &OnTerminate;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes interrupted system calls instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() { return requested.load(); }

}  // namespace Platform
