#pragma once

// Where the program lives and where it may write, as POSIX paths (UTF-8, '/' separators).

#include <string>

namespace Platform {

// Absolute path of the running program file ("/proc/self/exe"); empty when unknown.
std::string GetProgramPath();

// The system's temporary folder: $TMPDIR when set, else "/tmp". No trailing '/'.
std::string GetTempFolderPath();

// The per-user application-data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share. Created (with its parents) when missing, since on a fresh account it may
// not exist yet. No trailing '/'.
std::string GetUserDataRootPath();

// Creates a new, empty, uniquely named file in the temporary folder whose name begins with
// `prefix` (readable and writable by the user only) and returns its path; empty on failure. The
// process holds an exclusive lock on the file until RemoveTempFile (or its end), which tells
// every other process that the file is in use.
std::string CreateTempFile(const std::string& prefix);

// Removes a file made by CreateTempFile and gives up its lock; false when nothing was removed.
bool RemoveTempFile(const std::string& path);

// Removes the files of the temporary folder whose names begin with `prefix` and that no live
// process holds (left by a run that was killed), as far as they are plain files of this user
// (never another account's, never through a link); a database's side file ("name-journal") goes
// once its file is gone. The number removed. Safe while other copies of the program run.
int RemoveStaleTempFiles(const std::string& prefix);

}  // namespace Platform
