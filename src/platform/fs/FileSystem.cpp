#include "platform/fs/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform::Fs {
namespace {

// The system's error number of the last failed operation of this thread, and a reason more exact
// than the number's text when there is one.
thread_local int lastError = 0;
thread_local std::string lastErrorDetail;

bool Fail(int error)
{
    lastError = error != 0 ? error : EIO;
    lastErrorDetail.clear();
    return false;
}

bool FailWith(int error, std::string detail)
{
    Fail(error);
    lastErrorDetail = std::move(detail);
    return false;
}

// The file a name leads to through its links (at most 40 of them): the name itself when it is no
// link. A link whose file is missing leads to the name the file would have.
std::string FollowLinks(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next[0] != '/') {
            const std::size_t slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = std::move(next);
    }
    return path;
}

// EEXIST for a name that is a link to a missing file says "File exists"; the true reason names
// the missing file.
bool FailExisting(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0)
        return FailWith(EEXIST, "a link to a missing file: " + FollowLinks(path));
    return Fail(EEXIST);
}

// Writes all of `size` bytes to `fd`.
bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(n < 0 ? errno : ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside `path` (same folder, so a rename can take it into place) with a unique
// name that begins with the file's own name and ".QVe"; its descriptor, or -1.
int CreateBeside(const std::string& path, std::string& staging)
{
    std::string pattern = path + ".QVeXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return -1;
    }
    staging.assign(name.data());
    struct stat old {};
    fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    return fd;
}

// Writes `data` to a new file beside `path`, flushed to the disk; the staging name, or empty.
std::string StageBeside(const std::string& path, const void* data, std::size_t size)
{
    std::string staging;
    const int fd = CreateBeside(path, staging);
    if (fd < 0) return {};
    bool ok = WriteAll(fd, data, size);
    if (ok && fsync(fd) != 0) ok = Fail(errno);
    if (close(fd) != 0 && ok) ok = Fail(errno);
    if (ok) return staging;
    const int error = lastError;
    unlink(staging.c_str());
    lastError = error;
    return {};
}

// Flushes the folder that holds `path`, so a rename into it survives a power cut.
void SyncFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

std::string Fold(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Folder path -> folded entry name -> real entry name.
class DirectoryIndex {
public:
    // The real name in `folder` that matches `component` ignoring case; empty when none.
    std::string Find(const std::string& folder, const std::string& component)
    {
        std::string key = Fold(component);
        struct stat st {};
        if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return {};
        std::lock_guard lock(mutex_);
        auto it = folders_.find(folder);
        if (it != folders_.end()) {
            Listing& listing = it->second;
            auto hit = listing.entries.find(key);
            if (hit != listing.entries.end() && Exists(Join(folder, hit->second))) return hit->second;
            // A miss in a folder that has not changed since it was listed stays a miss.
            if (hit == listing.entries.end() && listing.settled && SameTime(listing.modified, st.st_mtim)) return {};
        }
        // Unknown folder, or the folder changed since it was listed: list it again.
        Listing& listing = folders_[folder];
        listing.entries = List(folder);
        listing.modified = st.st_mtim;
        // Folder times are coarse: a change within the same tick as the listing would leave the
        // time as it was. Only a listing made well after the folder's last change is trusted
        // for misses; a recent one is listed again on the next miss.
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        double age = static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
                     static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
        listing.settled = age > 0.1;
        auto hit = listing.entries.find(key);
        return hit != listing.entries.end() ? hit->second : std::string();
    }

    void Clear()
    {
        std::lock_guard lock(mutex_);
        folders_.clear();
    }

    static std::string Join(const std::string& folder, const std::string& name)
    {
        if (folder.empty()) return name;
        if (folder.back() == '/') return folder + name;
        return folder + "/" + name;
    }

private:
    static std::unordered_map<std::string, std::string> List(const std::string& folder)
    {
        std::unordered_map<std::string, std::string> entries;
        DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
        if (dir == nullptr) return entries;
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(std::move(name));
        }
        closedir(dir);
        // Names that differ only in case: the first in byte order wins, so the choice is stable.
        std::sort(names.begin(), names.end());
        for (std::string& name : names) entries.emplace(Fold(name), std::move(name));
        return entries;
    }

    struct Listing {
        std::unordered_map<std::string, std::string> entries;
        timespec modified{};
        bool settled = false;
    };

    static bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    std::mutex mutex_;
    std::unordered_map<std::string, Listing> folders_;
};

DirectoryIndex& Index()
{
    static DirectoryIndex index;
    return index;
}

}  // namespace

std::string ToPosixPath(std::string_view name)
{
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string ResolveForRead(std::string_view name)
{
    if (name.empty()) {
        Fail(ENOENT);
        return {};
    }
    std::string path = ToPosixPath(name);
    if (Exists(path)) return path;

    std::string current = path[0] == '/' ? "/" : "";
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string component = path.substr(start, slash - start);
        start = slash + 1;
        if (component.empty() || component == ".") continue;
        std::string exact = DirectoryIndex::Join(current, component);
        if (component == ".." || Exists(exact)) {
            current = exact;
            continue;
        }
        std::string real = Index().Find(current, component);
        if (real.empty()) {
            Fail(ENOENT);
            return {};
        }
        current = DirectoryIndex::Join(current, real);
    }
    return current.empty() ? std::string() : current;
}

std::string ResolveForWrite(std::string_view name) { return ToPosixPath(name); }

bool FileExists(std::string_view name)
{
    std::string path = ResolveForRead(name);
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The stamp of a regular file's status; false for anything else.
static bool StampFrom(const struct stat& st, FileStamp& stamp)
{
    if (!S_ISREG(st.st_mode)) return false;
    stamp.identity = (static_cast<std::uint64_t>(st.st_dev) << 32) ^ static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool StampOf(std::string_view name, FileStamp& stamp)
{
    const std::string path = ResolveForRead(name);
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && StampFrom(st, stamp);
}

bool DirectoryExists(std::string_view name)
{
    std::string path = ResolveForRead(name);
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WhyNoFileAt(std::string_view name)
{
    const std::string path = ResolveForWrite(name);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) return {};
        if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
        if (S_ISFIFO(st.st_mode)) return "a named pipe, not a file";
        if (S_ISSOCK(st.st_mode)) return "a socket, not a file";
        return "a device, not a file";
    }
    const int error = errno;
    if (error != ENOENT) return std::strerror(error);
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "a link to a missing file: " + FollowLinks(path);
    return {};
}

template <class Container>
static bool ReadWhole(std::string_view name, Container& bytes)
{
    bytes.clear();
    ReadOnlyFile file;
    if (!file.Open(name)) return false;
    bytes.resize(static_cast<std::size_t>(file.Size()));
    errno = 0;
    std::size_t got = file.ReadAt(0, bytes.data(), bytes.size());
    if (got != bytes.size()) {
        bytes.clear();
        return Fail(errno);
    }
    return true;
}

bool ReadWholeFile(std::string_view name, std::vector<std::uint8_t>& bytes) { return ReadWhole(name, bytes); }
bool ReadWholeFile(std::string_view name, std::string& bytes) { return ReadWhole(name, bytes); }

bool WriteWholeFile(std::string_view name, const void* data, std::size_t size)
{
    std::string path = ResolveForWrite(name);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(errno);
    bool ok = WriteAll(fd, data, size);
    if (close(fd) != 0 && ok) ok = Fail(errno);
    return ok;
}

bool ReplaceWholeFile(std::string_view name, const void* data, std::size_t size)
{
    // A link (the player's files moved to another disk) stays: the file it leads to is replaced.
    const std::string path = FollowLinks(ResolveForWrite(name));
    const std::string staging = StageBeside(path, data, size);
    if (staging.empty()) return false;
    if (rename(staging.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(staging.c_str());
        return Fail(error);
    }
    SyncFolderOf(path);
    return true;
}

bool CreateWholeFile(std::string_view name, const void* data, std::size_t size)
{
    const std::string path = ResolveForWrite(name);
    const std::string staging = StageBeside(path, data, size);
    if (staging.empty()) return false;
    if (InstallFile(staging, path)) return true;
    const int error = lastError;
    std::string detail = lastErrorDetail;
    unlink(staging.c_str());
    return FailWith(error, std::move(detail));
}

std::string CreateFileBeside(std::string_view name)
{
    std::string staging;
    const int fd = CreateBeside(ResolveForWrite(name), staging);
    if (fd < 0) return {};
    close(fd);
    return staging;
}

bool InstallFile(std::string_view staging, std::string_view name)
{
    const std::string from = ResolveForWrite(staging);
    const std::string to = ResolveForWrite(name);
    const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    const bool synced = fsync(fd) == 0;
    const int syncError = errno;
    close(fd);
    if (!synced) return Fail(syncError);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return FailExisting(to);
        // File systems without the no-replace rename: the check and the rename are two steps
        // then, which only one running copy of the program makes safe.
        if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
        if (Exists(to)) return FailExisting(to);
        if (rename(from.c_str(), to.c_str()) != 0) return Fail(errno);
    }
    SyncFolderOf(to);
    return true;
}

bool RenameNoReplace(std::string_view name, std::string_view newName)
{
    const std::string from = ResolveForWrite(name);
    const std::string to = ResolveForWrite(newName);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
        if (Exists(to)) return FailExisting(to);
        if (rename(from.c_str(), to.c_str()) != 0) return Fail(errno);
    }
    SyncFolderOf(to);
    return true;
}

bool CanWrite(std::string_view name)
{
    const std::string path = ResolveForRead(name);
    if (path.empty()) return Fail(ENOENT);
    return access(path.c_str(), W_OK) == 0 || Fail(errno);
}

std::string LastErrorText()
{
    if (!lastErrorDetail.empty()) return lastErrorDetail;
    return lastError != 0 ? std::strerror(lastError) : std::string("unknown error");
}

bool CreateDirectory(std::string_view name)
{
    std::string path = ResolveForWrite(name);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (mkdir(path.c_str(), 0755) == 0) return true;
    const int error = errno;
    struct stat st {};
    return (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) || Fail(error);
}

bool RemoveFile(std::string_view name)
{
    std::string path = ResolveForRead(name);
    if (path.empty()) return Fail(ENOENT);
    return unlink(path.c_str()) == 0 || Fail(errno);
}

bool CopyFile(std::string_view from, std::string_view to)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(from, bytes)) return false;
    return ReplaceWholeFile(to, bytes.data(), bytes.size());
}

std::vector<std::string> ListFiles(std::string_view folder)
{
    std::vector<std::string> names;
    std::string path = ResolveForRead(folder);
    if (path.empty()) return names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        std::string full = DirectoryIndex::Join(path, entry->d_name);
        struct stat st {};
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void ClearCache() { Index().Clear(); }

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(other.fd_), size_(other.size_)
{
    other.fd_ = -1;
    other.size_ = 0;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
        other.size_ = 0;
    }
    return *this;
}

bool ReadOnlyFile::Open(std::string_view name)
{
    Close();
    std::string path = ResolveForRead(name);
    if (path.empty()) return Fail(ENOENT);
    // Opened without waiting: a FIFO or a device in a player's folder would otherwise block the
    // open (and the game) for good. Its type is checked on the descriptor itself, so nothing can
    // be swapped in between; a regular file then reads as usual.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        close(fd);
        return Fail(error);
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool ReadOnlyFile::Stamp(FileStamp& stamp) const
{
    struct stat st {};
    return fd_ >= 0 && fstat(fd_, &st) == 0 && StampFrom(st, stamp);
}

void ReadOnlyFile::Close()
{
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    size_ = 0;
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    if (fd_ < 0) return 0;
    std::size_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = pread(fd_, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace Platform::Fs
