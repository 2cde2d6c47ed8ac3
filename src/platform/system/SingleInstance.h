#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Keeps a second copy of the program from running: the first copy holds an exclusive lock on a
// file named after a fixed id; the lock goes with the process, however it ends.
class SingleInstance {
public:
    // What a try for the lock came to.
    enum class Outcome {
        Held,           // this process now holds the lock
        HeldByAnother,  // another process holds it
        // No lock can be had there: the file system keeps no locks, or the file is missing in a
        // folder this account may not make it in (nor anything else). Nothing tells whether
        // another process runs; Failure says why.
        Unavailable,
        Failed,         // the file cannot serve as a lock (Failure says why)
    };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (or the lock file cannot be made at all: then
    // nothing can tell, and the program runs; said on stderr); false when another process holds
    // it.
    bool Acquire(std::string_view name);
    // The same for a lock file of the caller's (a folder that only one copy may write): the file
    // is made when missing and stays. A file that may not be written (restored from a backup, on
    // a read-only file system) is locked read-only: a lock needs no write access. Only a regular
    // file in the path's own place serves: a link is never followed (in a folder others may
    // write, it could lead anywhere), and a folder, a FIFO or a device there fails, as does a
    // file that cannot be opened.
    Outcome AcquireFile(const std::string& path);
    // Why the last AcquireFile failed or found no lock to take (the system's reason, or what
    // stands in the file's place).
    const std::string& Failure() const { return failure_; }
    void Release();
    bool Held() const { return fd_ >= 0; }

    // The lock file for a name: in XDG_RUNTIME_DIR, else in the temporary folder (there with the
    // user id added, as that folder is shared by every user).
    static std::string LockFilePath(std::string_view name);

private:
    int fd_ = -1;
    std::string failure_;
};

}  // namespace Platform
