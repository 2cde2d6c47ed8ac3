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

bool SingleInstance::Acquire(std::string_view name) { return AcquireFile(LockFilePath(name)); }

bool SingleInstance::AcquireFile(const std::string& path)
{
    if (fd_ >= 0) return true;
    // No symbolic links: in a shared folder another user could point one elsewhere.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "Single instance: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return true;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool held = errno == EWOULDBLOCK;
        if (!held) std::fprintf(stderr, "Single instance: cannot lock %s: %s\n", path.c_str(), std::strerror(errno));
        ::close(fd);
        return !held;
    }
    fd_ = fd;
    return true;
}

void SingleInstance::Release()
{
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace Platform
