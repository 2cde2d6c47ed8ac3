#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Platform {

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
    const Outcome outcome = AcquireFile(path);
    if (outcome == Outcome::Failed || outcome == Outcome::Unavailable)
        std::fprintf(stderr, "Single instance: cannot lock %s: %s\n", path.c_str(), failure_.c_str());
    return outcome != Outcome::HeldByAnother;
}

SingleInstance::Outcome SingleInstance::AcquireFile(const std::string& path)
{
    if (fd_ >= 0) return Outcome::Held;
    failure_.clear();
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
            // No file, and none may be made: nothing can be written in this folder, by this copy
            // or by another of this account, so there is nothing for a lock to keep apart.
            failure_ = std::string("the file cannot be made: ") + std::strerror(refused);
            return Outcome::Unavailable;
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
        failure_ = std::strerror(error);
        // The file system keeps no locks (EOPNOTSUPP is ENOTSUP here); one that makes flock of
        // byte-range locks (NFS) locks only a file opened for writing.
        if (error == ENOLCK || error == EOPNOTSUPP || (readOnly && error == EBADF)) {
            failure_ = "the file system keeps no locks on it: " + failure_;
            return Outcome::Unavailable;
        }
        return Outcome::Failed;
    }
    fd_ = fd;
    return Outcome::Held;
}

void SingleInstance::Release()
{
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace Platform
