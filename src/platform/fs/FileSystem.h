#pragma once

// The one way from the engine's Windows-style file names to files on disk.
//
// The engine builds names the way its content and folders are written: components separated by
// backslashes ("\home\me\game\Resource\Texture\UI\btn.png"). Here a backslash becomes '/', and a
// name read from disk is matched case-insensitively (ASCII letters) component by component, as
// the content's makers expect from their own platform; each folder's listing is indexed once
// and looked up again only when a name is not found. Writes use the exact name.
// All names are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Fs {

// Backslashes to '/', nothing else.
std::string ToPosixPath(std::string_view name);

// The existing file or folder that `name` means, as a POSIX path; empty when there is none.
std::string ResolveForRead(std::string_view name);

// The POSIX path that a write of `name` goes to: the exact name.
std::string ResolveForWrite(std::string_view name);

bool FileExists(std::string_view name);       // an existing regular file

// What tells one state of a file from another without reading it: a file written again has
// another modification time or size, a file replaced another identity.
struct FileStamp {
    std::uint64_t identity = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file `name` resolves to; false when there is none.
bool StampOf(std::string_view name, FileStamp& stamp);
bool DirectoryExists(std::string_view name);  // an existing folder

// Why no file can be opened at the exact name although something stands there: a folder, a
// named pipe or another special file, a loop of links, a link to a missing file, or a name that
// cannot be reached. Empty when a regular file or nothing at all stands there. Only looks:
// opening a named pipe would wait for a writer.
std::string WhyNoFileAt(std::string_view name);

// Reads a whole file; false (and `bytes` emptied) when it is missing or cannot be read.
bool ReadWholeFile(std::string_view name, std::vector<std::uint8_t>& bytes);
bool ReadWholeFile(std::string_view name, std::string& bytes);

// Writes a whole file at the exact name, replacing it.
bool WriteWholeFile(std::string_view name, const void* data, std::size_t size);

// Replaces the file at the exact name with `data` as one step: the bytes go to a new file in the
// same folder first, which is then renamed over the old one, so a failure or a crash leaves
// either the old or the new contents, never a mix.
bool ReplaceWholeFile(std::string_view name, const void* data, std::size_t size);

// Creates the file at the exact name with `data`, never replacing one: the bytes go to a new
// file in the same folder, are flushed to the disk, and the file is then renamed into place, so
// a crash leaves no file or the whole one. False when a file of that name exists.
bool CreateWholeFile(std::string_view name, const void* data, std::size_t size);

// A new empty file beside the exact name, named after it with ".QVe" and a unique ending (the
// staging file of a file made in steps); its POSIX path, or empty.
std::string CreateFileBeside(std::string_view name);

// Flushes the finished `staging` file to the disk and renames it to the exact name, never
// replacing a file there; then flushes the folder.
bool InstallFile(std::string_view staging, std::string_view name);

// Renames the file at the exact name `name` to the exact name `newName` in one step, never
// replacing a file there; then flushes the folder.
bool RenameNoReplace(std::string_view name, std::string_view newName);

// Whether this process may write the existing file `name` resolves to.
bool CanWrite(std::string_view name);

// The system's reason for the last failure of an operation here on this thread
// ("No space left on device").
std::string LastErrorText();

// Creates one folder level (exact name); true when it exists afterwards.
bool CreateDirectory(std::string_view name);

// Removes the file that `name` resolves to; false when there is none.
bool RemoveFile(std::string_view name);

// Copies the file `from` resolves to over the exact name `to` (replacing it).
bool CopyFile(std::string_view from, std::string_view to);

// Names of the regular files of a folder, sorted; empty when the folder does not exist.
std::vector<std::string> ListFiles(std::string_view folder);

// Forgets every folder listing (tests that rename files behind the cache's back).
void ClearCache();

// A read-only file whose reads never share a file position (pread), so threads may read the
// same open file at once.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;

    // Opens the file `name` resolves to; closes any file open before.
    bool Open(std::string_view name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    // The stamp of the file held open, whatever its name has come to mean since; false when
    // nothing is open.
    bool Stamp(FileStamp& stamp) const;
    // Reads up to `count` bytes at `offset`; returns the number read (short at the end or on error).
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace Platform::Fs
