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
// `prefix` (readable and writable by the user only) and returns its path; empty on failure.
std::string CreateTempFile(const std::string& prefix);

// Removes the files of the temporary folder whose names begin with `prefix` and that this
// process did not make, as far as they are plain files of this user (never another account's,
// never through a link); the number removed. Only for a caller that knows no other process
// uses such files now (the program holding its single-instance lock).
int RemoveStaleTempFiles(const std::string& prefix);

}  // namespace Platform
