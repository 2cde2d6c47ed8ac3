#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "log/Log.h"

namespace Platform {
namespace {

std::string FirstLine(const char* file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Names this boot of the system: a process of another boot is gone, whatever its id is now.
std::string BootId() { return FirstLine("/proc/sys/kernel/random/boot_id"); }

// What /proc says of process `pid`: its state (the 3rd field of its stat line) and when it
// started, in clock ticks since the boot (the 22nd); empty when it cannot be read. An id the
// system gave again to a later process has another start.
struct ProcessStat {
    std::string state;
    std::string start;
};

ProcessStat ReadStat(long pid)
{
    const std::string stat = FirstLine(("/proc/" + std::to_string(pid) + "/stat").c_str());
    // The command name (field 2) may hold spaces and parentheses: the fields after it are counted
    // from its last ')'.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) return {};
    std::istringstream fields(stat.substr(end + 1));
    ProcessStat read;
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n) {
        if (n == 3) read.state = field;
        if (n == 22) read.start = field;
    }
    return read;
}

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

// What a mark says: written by OwnMark as host:pid:boot:start (the host itself could hold ':').
struct Holder {
    std::string host;
    long pid = 0;
    std::string boot;
    std::string start;
};

bool ReadMark(const std::string& text, Holder& holder)
{
    const std::size_t startAt = text.rfind(':');
    const std::size_t bootAt = startAt == std::string::npos || startAt == 0 ? std::string::npos : text.rfind(':', startAt - 1);
    const std::size_t pidAt = bootAt == std::string::npos || bootAt == 0 ? std::string::npos : text.rfind(':', bootAt - 1);
    if (pidAt == std::string::npos || pidAt == 0) return false;
    const std::string pid = text.substr(pidAt + 1, bootAt - pidAt - 1);
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) return false;
    holder.host = text.substr(0, pidAt);
    holder.pid = std::stol(pid);
    holder.boot = text.substr(bootAt + 1, startAt - bootAt - 1);
    holder.start = text.substr(startAt + 1);
    return holder.pid > 0;
}

// Whether the process a mark of this host names still runs. A boot or a start that cannot be
// read on either side is not held against it: the process id alone then decides. A process that
// was killed but not yet reaped (a zombie, or one being reaped) still answers kill() and keeps
// its start, but has no memory and no files left: it writes nothing more, and is gone.
bool Alive(const Holder& holder)
{
    const std::string boot = BootId();
    if (!holder.boot.empty() && !boot.empty() && holder.boot != boot) return false;
    // EPERM: a process of another account runs under that id.
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH) return false;
    const ProcessStat stat = ReadStat(holder.pid);
    if (stat.state == "Z" || stat.state == "X" || stat.state == "x") return false;
    return holder.start.empty() || stat.start.empty() || holder.start == stat.start;
}

// The text of the link at `path`; false (errno set) when there is none.
bool ReadLinkText(const std::string& path, std::string& text)
{
    char buffer[1024];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) return false;
    text.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

// What stands in a mark's place, read into `text` and `holder`.
enum class Standing {
    None,        // nothing (any more)
    Live,        // the mark of a copy that may run: of this host and alive, or of another host
    Stale,       // the mark of a copy of this host that is gone
    Foreign,     // something other than a mark (`reason` names it)
    Unreadable,  // it cannot be read (`reason` says why)
};

Standing JudgeMark(const std::string& at, const std::string& here, std::string& text, Holder& holder, std::string& reason)
{
    struct stat there {};
    if (::lstat(at.c_str(), &there) != 0 || (S_ISLNK(there.st_mode) && !ReadLinkText(at, text))) {
        if (errno == ENOENT) return Standing::None;
        reason = std::strerror(errno);
        return Standing::Unreadable;
    }
    if (!S_ISLNK(there.st_mode) || !ReadMark(text, holder)) {
        reason = (S_ISLNK(there.st_mode) ? "a link that names no holder stands in the place of "
                                         : "something other than a link stands in the place of ") + at;
        return Standing::Foreign;
    }
    // Nothing here tells whether a copy on another host runs, not even the lock file held here:
    // flock may be kept apart on each host (NFS's local_lock), and the mark is there for exactly
    // the host whose flock fails.
    if (holder.host != here || Alive(holder)) return Standing::Live;
    return Standing::Stale;
}

// Where a copy that takes over what stands at `at` leaves its own mark while it does.
std::string TakeOverPath(const std::string& at) { return at + ".taking-over"; }

enum class Claim {
    Taken,    // this copy's mark stands there now
    Live,     // a copy that may run holds it (`holder` names it)
    Unmade,   // no mark can be made there (`reason` says why)
    Foreign,  // something other than a mark stands there (`reason` names it)
    GaveUp,   // `tries` reached MarkAttempts
};

// Makes this copy's mark `mine` at `at`. A stale mark there is removed first, one copy at a time:
// only by the copy whose own mark stands at the take-over place beside it (claimed the same way,
// one level on: a copy killed while it took a mark over left a stale mark there in turn), and only
// while `at` still holds that stale text. A mark is made only in an empty place, removed by its
// own holder or thus, and a gone copy's mark never comes back: nothing can change it between that
// read and its removal, and a mark another copy made meanwhile is never touched. Each place found
// gone meanwhile, stale or being taken over costs a try.
Claim ClaimPlace(const std::string& at, const std::string& mine, const std::string& here, int depth, int& tries,
                 Holder& holder, std::string& reason)
{
    for (;;) {
        if (::symlink(mine.c_str(), at.c_str()) == 0) return Claim::Taken;
        if (errno != EEXIST) {
            reason = std::strerror(errno);
            return Claim::Unmade;
        }
        std::string text;
        const Standing standing = JudgeMark(at, here, text, holder, reason);
        switch (standing) {
        case Standing::Live:
            return Claim::Live;
        case Standing::Unreadable:
            return Claim::Unmade;
        case Standing::Foreign:
            return Claim::Foreign;
        case Standing::None:
        case Standing::Stale:
            break;
        }
        if (standing == Standing::Stale && SingleInstance::staleMarkJudgedForTesting) SingleInstance::staleMarkJudgedForTesting();
        if (++tries >= SingleInstance::MarkAttempts) return Claim::GaveUp;
        if (standing == Standing::None) continue;  // given up meanwhile: the next try makes it
        const std::string takeOver = TakeOverPath(at);
        Holder taker;
        const Claim outcome = ClaimPlace(takeOver, mine, here, depth + 1, tries, taker, reason);
        switch (outcome) {
        case Claim::Taken: {
            std::string now;
            if (ReadLinkText(at, now) && now == text) ::unlink(at.c_str());
            if (ReadLinkText(takeOver, now) && now == mine) ::unlink(takeOver.c_str());
            continue;
        }
        case Claim::Live:
            // Another copy is taking it over this moment: its mark stands here once it is done.
            std::this_thread::sleep_for(SingleInstance::TakeOverPause);
            continue;
        case Claim::Unmade:
            if (depth == 0) reason = "a stale mark cannot be taken over: " + reason;
            return Claim::Unmade;
        case Claim::Foreign:
        case Claim::GaveUp:
            return outcome;
        }
    }
}

}  // namespace

SingleInstance::~SingleInstance() { Release(); }

std::string SingleInstance::LockFilePath(std::string_view name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
            return (std::filesystem::path(runtime) / (std::string(name) + ".lock")).string();
    }
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    return (temp / (std::string(name) + "." + std::to_string(::getuid()) + ".lock")).string();
}

bool SingleInstance::Acquire(std::string_view name)
{
    const std::string path = LockFilePath(name);
    // The runtime folder is this session's own and keeps locks: no mark there.
    const Outcome outcome = Lock(path, false);
    if (outcome == Outcome::Failed || outcome == Outcome::Unavailable)
        std::fprintf(stderr, "Single instance: cannot lock %s: %s\n", path.c_str(), failure_.c_str());
    return outcome != Outcome::HeldByAnother;
}

std::string SingleInstance::OwnMark()
{
    const long pid = static_cast<long>(::getpid());
    return HostName() + ":" + std::to_string(pid) + ":" + BootId() + ":" + ReadStat(pid).start;
}

SingleInstance::Mark SingleInstance::TakeMark(const std::string& path, std::string& reason)
{
    const std::string mine = OwnMark();
    const std::string here = HostName();
    int tries = 0;
    Holder holder;
    switch (ClaimPlace(path, mine, here, 0, tries, holder, reason)) {
    case Claim::Taken:
        mark_ = path;
        markText_ = mine;
        return Mark::Taken;
    case Claim::Unmade:
        return Mark::Unmade;
    case Claim::Foreign:
        return Mark::Foreign;
    case Claim::Live:
        reason = "held by process " + std::to_string(holder.pid);
        if (holder.host != here) {
            holderHost_ = holder.host;
            reason += " on " + holder.host;
        }
        reason += " (" + path + ")";
        return Mark::Live;
    case Claim::GaveUp:
        break;
    }
    Logging::Write("SingleInstance: " + path + " changed hands " + std::to_string(MarkAttempts) +
                   " times while this copy tried to take it; it counts as held\n");
    reason = "other copies keep taking " + path + " over";
    return Mark::Live;
}

SingleInstance::Outcome SingleInstance::AcquireFile(const std::string& path) { return Lock(path, true); }

SingleInstance::Outcome SingleInstance::Lock(const std::string& path, bool marked)
{
    if (Held()) return Outcome::Held;
    failure_.clear();
    holderHost_.clear();
    // No link is followed; O_NONBLOCK keeps a FIFO in the file's place from holding up the open.
    constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | Flags, 0600);
    bool readOnly = false;
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // A lock needs no write access: a file this account may not write (restored from a
        // backup, copied from read-only media, on a read-only file system) serves read-only.
        const int refused = errno;
        fd = ::open(path.c_str(), O_RDONLY | Flags);
        readOnly = true;
        if (fd < 0 && errno == ENOENT) {
            // No file, and none may be made: only a mark could still tell of another copy.
            return TakeMarkAlone(path, std::string("the file cannot be made: ") + std::strerror(refused), marked);
        }
    }
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        // O_NOFOLLOW says ELOOP for a link in the file's place, whatever the link leads to.
        if (error == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            failure_ = "a symbolic link stands in its place";
        else
            failure_ = std::strerror(error);
        return Outcome::Failed;
    }
    // A FIFO or a device opens (a folder too, read-only), and a lock on it would not be the
    // folder's.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        failure_ = std::strerror(errno);
    } else if (S_ISDIR(opened.st_mode)) {
        failure_ = std::strerror(EISDIR);
    } else if (!S_ISREG(opened.st_mode)) {
        failure_ = S_ISFIFO(opened.st_mode) ? "a FIFO stands in its place" : "it is not a regular file";
    }
    if (!failure_.empty()) {
        ::close(fd);
        return Outcome::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        ::close(fd);
        if (error == EWOULDBLOCK) return Outcome::HeldByAnother;
        // The file system keeps no locks (EOPNOTSUPP is ENOTSUP here); one that makes flock of
        // byte-range locks (NFS) locks only a file opened for writing.
        if (error == ENOLCK || error == EOPNOTSUPP || (readOnly && error == EBADF))
            return TakeMarkAlone(path, std::string("the file system keeps no locks on it: ") + std::strerror(error), marked);
        failure_ = std::strerror(error);
        return Outcome::Failed;
    }
    // Held: the mark tells copies without flock (on another host, or once the locks are gone).
    std::string reason;
    switch (marked ? TakeMark(MarkPath(path), reason) : Mark::Unmade) {
    case Mark::Taken:
    case Mark::Unmade:  // a folder that may only be read: the flock alone
        fd_ = fd;
        return Outcome::Held;
    case Mark::Live:
        ::flock(fd, LOCK_UN);
        ::close(fd);
        failure_ = reason;
        return Outcome::HeldByAnother;
    case Mark::Foreign:
        break;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    failure_ = reason;
    return Outcome::Failed;
}

SingleInstance::Outcome SingleInstance::TakeMarkAlone(const std::string& path, const std::string& noFlock, bool marked)
{
    std::string reason;
    switch (marked ? TakeMark(MarkPath(path), reason) : Mark::Unmade) {
    case Mark::Taken:
        return Outcome::Held;
    case Mark::Live:
        failure_ = reason;
        return Outcome::HeldByAnother;
    case Mark::Unmade:
        failure_ = marked ? noFlock + "; no mark can be made beside it either: " + reason : noFlock;
        return Outcome::Unavailable;
    case Mark::Foreign:
        break;
    }
    failure_ = reason;
    return Outcome::Failed;
}

void SingleInstance::Release()
{
    if (!mark_.empty()) {
        // Only this holder's own: a mark found otherwise was taken over by another copy.
        std::string text;
        if (ReadLinkText(mark_, text) && text == markText_) ::unlink(mark_.c_str());
        mark_.clear();
        markText_.clear();
    }
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace Platform
