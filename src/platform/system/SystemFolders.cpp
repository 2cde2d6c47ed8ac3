#include "platform/system/SystemFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace Platform {
namespace {

std::string StripTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

void CreateDirectories(const std::string& path)
{
    std::string partial;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty()) mkdir(partial.c_str(), 0700);
        start = slash + 1;
    }
}

// The temporary files this process made, each with the descriptor that holds an exclusive lock
// on it for as long as the file is in use: any process can then tell a file in use from one that
// a killed run left.
std::map<std::string, int>& OwnTempFiles()
{
    static std::map<std::string, int> files;
    return files;
}

std::mutex& OwnTempFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

int LockExclusive(int fd, bool wait)
{
    int rc;
    do {
        rc = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (rc != 0 && errno == EINTR);
    return rc;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A file of the temporary folder that no live process holds: a plain file of this user (never
// another account's, never through a link) whose lock can be taken. Removed while the lock is
// held, and only when the name still leads to the file that was locked.
bool RemoveIfUnheld(int folder, const char* name, uid_t me)
{
    const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat locked {};
    struct stat now {};
    bool removed = false;
    if (fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && locked.st_uid == me && LockExclusive(fd, false) == 0 &&
        fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(locked, now)) {
        removed = unlinkat(folder, name, 0) == 0;
    }
    close(fd);
    return removed;
}

}  // namespace

std::string GetProgramPath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetTempFolderPath()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && tmp[0] == '/') return StripTrailingSlashes(tmp);
    return "/tmp";
}

std::string GetUserDataRootPath()
{
    std::string root;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        root = xdg;
    } else {
        const char* home = std::getenv("HOME");
        root = std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.local/share";
    }
    root = StripTrailingSlashes(root);
    struct stat st {};
    if (stat(root.c_str(), &st) != 0) CreateDirectories(root);
    return root;
}

std::string CreateTempFile(const std::string& prefix)
{
    const std::string pattern = GetTempFolderPath() + "/" + prefix + "XXXXXX";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return {};
        // Another process's cleanup may have taken the new file for a stale one between its
        // making and its locking: then it is gone, and another is made.
        struct stat st {};
        if (LockExclusive(fd, true) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
            close(fd);
            continue;
        }
        std::string path(name.data());
        std::lock_guard lock(OwnTempFilesMutex());
        OwnTempFiles()[path] = fd;
        return path;
    }
    return {};
}

bool RemoveTempFile(const std::string& path)
{
    // Removed before its lock goes, so no other process ever sees it unheld.
    const bool removed = unlink(path.c_str()) == 0;
    std::lock_guard lock(OwnTempFilesMutex());
    auto own = OwnTempFiles().find(path);
    if (own != OwnTempFiles().end()) {
        close(own->second);
        OwnTempFiles().erase(own);
    }
    return removed;
}

int RemoveStaleTempFiles(const std::string& prefix)
{
    const std::string folder = GetTempFolderPath();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    const uid_t me = getuid();
    std::vector<std::string> files;
    std::vector<std::string> sideFiles;
    {
        std::lock_guard lock(OwnTempFilesMutex());
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            if (OwnTempFiles().count(folder + "/" + name) != 0) continue;
            // A unique name has no '-': one with it is a database's side file ("-journal", "-wal"),
            // which belongs to the file before the '-'.
            (name.find('-', prefix.size()) == std::string::npos ? files : sideFiles).push_back(name);
        }
    }
    int removed = 0;
    for (const std::string& name : files) removed += RemoveIfUnheld(dirfd(dir), name.c_str(), me) ? 1 : 0;
    // A side file goes only once the file it belongs to is gone.
    for (const std::string& name : sideFiles) {
        struct stat st {};
        const std::string owner = name.substr(0, name.find('-', prefix.size()));
        if (fstatat(dirfd(dir), owner.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        removed += RemoveIfUnheld(dirfd(dir), name.c_str(), me) ? 1 : 0;
    }
    closedir(dir);
    return removed;
}

}  // namespace Platform
