#include "platform/system/SystemFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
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

// The temporary files this process made: never stale while it runs.
std::set<std::string>& OwnTempFiles()
{
    static std::set<std::string> files;
    return files;
}

std::mutex& OwnTempFilesMutex()
{
    static std::mutex mutex;
    return mutex;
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
    std::string pattern = GetTempFolderPath() + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return {};
    close(fd);
    std::string path(name.data());
    std::lock_guard lock(OwnTempFilesMutex());
    OwnTempFiles().insert(path);
    return path;
}

int RemoveStaleTempFiles(const std::string& prefix)
{
    const std::string folder = GetTempFolderPath();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    const uid_t me = getuid();
    int removed = 0;
    std::lock_guard lock(OwnTempFilesMutex());
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (OwnTempFiles().count(folder + "/" + name) != 0) continue;
        // Only plain files of this user: never another account's file, never through a link.
        struct stat st {};
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
        if (unlinkat(dirfd(dir), name.c_str(), 0) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

}  // namespace Platform
