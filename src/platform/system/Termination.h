#pragma once

namespace Platform {

// A termination request from outside (SIGTERM, SIGINT, SIGHUP) is turned into a flag that the
// message loop reads, so the program shuts down in order instead of dying mid-write. Installed
// once, first thing at start-up.
void InstallTerminationHandler();
bool TerminationRequested();

}  // namespace Platform
