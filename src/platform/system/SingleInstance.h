#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// Keeps a second copy of the program from running: the first copy holds an exclusive lock on a
// file named after a fixed id; the lock goes with the process, however it ends.
//
// A lock file of the caller's (AcquireFile) also gets a holder's mark beside it: a symbolic link
// whose text names this host, this process, the system's boot and the process's start. Where the
// file system keeps no locks (a network home whose lock service is down, some FUSE file systems)
// the mark alone keeps a second copy out, and a copy that still has flock sees the mark of one
// that had none. A mark is made in one step (a link comes with its text), and is left behind only
// by a copy that was killed: it is stale once it names this host and a process that is gone (or
// reaped no more, or of a boot that is over, or another process under a reused id), and is then
// taken over, by one copy at a time. A mark naming another host is never taken over: nothing here
// can tell whether that copy runs.
class SingleInstance {
public:
    // What a try for the lock came to.
    enum class Outcome {
        Held,           // this process now holds the lock
        HeldByAnother,  // another process holds it (HolderHost names its host when not this one)
        // No lock of any kind can be had there: neither flock (the file system keeps no locks, or
        // the file is missing in a folder this account may not make it in) nor a holder's mark
        // (nothing may be made in the folder). Nothing tells whether another process runs;
        // Failure says why.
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
    // file that cannot be opened. The holder's mark (MarkPath) is taken as well where it can be
    // made; where flock is refused it is the lock, and where something other than a mark stands
    // in its place that fails too.
    Outcome AcquireFile(const std::string& path);
    // Why the last AcquireFile failed or found no lock to take (the system's reason, or what
    // stands in the file's place), or what refused it when that was not a plain flock.
    const std::string& Failure() const { return failure_; }
    // The host the holder's mark named when the last AcquireFile was refused by a copy on
    // another host; empty otherwise.
    const std::string& HolderHost() const { return holderHost_; }
    // Gives the lock up: the mark goes (only while it is still this holder's), then the flock.
    void Release();
    bool Held() const { return fd_ >= 0 || !mark_.empty(); }

    // The holder's mark beside a lock file.
    static std::string MarkPath(const std::string& lockPath) { return lockPath + ".holder"; }
    // This process's mark: host, process id, boot and start, separated by ':'.
    static std::string OwnMark();
    // How many times a try for the mark finds it (or the place of a copy taking it over) gone,
    // stale or being taken over before it gives up and counts it as held: only copies that keep
    // making and breaking marks at once come this far (one killed copy's mark takes one more
    // try, and each copy killed while it took a mark over one more).
    static constexpr int MarkAttempts = 8;
    // How long a copy waits before it looks again when another copy is taking a stale mark over
    // (which takes it no longer than a few calls), so that it then finds that copy's mark.
    static constexpr std::chrono::milliseconds TakeOverPause{2};
    // Tests act between the judging of a stale mark and its taking over (another copy breaking
    // the same mark meanwhile); null in the program.
    static inline std::function<void()> staleMarkJudgedForTesting;

    // The lock file for a name: in XDG_RUNTIME_DIR, else in the temporary folder (there with the
    // user id added, as that folder is shared by every user).
    static std::string LockFilePath(std::string_view name);

private:
    enum class Mark { Taken, Live, Unmade, Foreign };
    // Makes this process's mark at `path`, taking a stale one over; Unmade (why in `reason`) when
    // none may be made there, Foreign when something else stands in its place.
    Mark TakeMark(const std::string& path, std::string& reason);
    // The lock file at `path`, with its mark when `marked`.
    Outcome Lock(const std::string& path, bool marked);
    // Where flock cannot serve (`noFlock` says why): the mark alone, when `marked`.
    Outcome TakeMarkAlone(const std::string& path, const std::string& noFlock, bool marked);

    int fd_ = -1;
    // The mark this holder made and its text; empty while it holds none.
    std::string mark_;
    std::string markText_;
    std::string failure_;
    std::string holderHost_;
};

}  // namespace Platform
