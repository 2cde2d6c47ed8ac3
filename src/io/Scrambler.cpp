/*
 * Complements bytes to scramble or unscramble files and manages temporary working copies of
 * scrambled files. WorkingCopy::Create reads the scrambled file whole, complements it in memory
 * and writes it to a fresh "QVe" temporary file; Remove, also run by the destructor, deletes that
 * file and any SQLite journal beside it. Callers see Windows-style temporary names, which are
 * turned back into disk paths for removal.
 */
#include "io/Scrambler.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "io/FileManager.h"
#include "platform/fs/FileSystem.h"
#include "platform/system/SystemFolders.h"

namespace IO {

void InvertBytes(void* buffer, std::size_t length)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t i = 0;
    // Eight bytes at a time; the tail one by one.
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        // memcpy keeps the word access free of alignment needs; 20 bytes take two word passes
        // (bytes 0 to 15) and four single bytes (16 to 19).
        std::memcpy(&word, bytes + i, 8);
        word = ~word;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
}

void InvertFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!Platform::Fs::ReadWholeFile(path, bytes)) return;
    InvertBytes(bytes.data(), bytes.size());
    std::string target = Platform::Fs::ResolveForRead(path);
    Platform::Fs::ReplaceWholeFile(target, bytes.data(), bytes.size());
}

std::string CreateTempFile()
{
    std::string posix = Platform::CreateTempFile("QVe");
    // An empty platform path means failure and is passed on empty rather than converted.
    return posix.empty() ? std::string() : ToWindowsPath(posix);
}

std::string TempFileFailure()
{
    // Reads errno, so it must be called right after the failed CreateTempFile, before another call
    // can change it.
    return "no file could be made in the temporary folder " + Platform::GetTempFolderPath() + ": " + std::strerror(errno);
}

bool RemoveTempFile(const std::string& path)
{
    const std::string posix = ResolveDiskPath(path);
    return !posix.empty() && Platform::RemoveTempFile(posix);
}

int RemoveStaleWorkingCopies() { return Platform::RemoveStaleTempFiles("QVe"); }

WorkingCopy::~WorkingCopy() { Remove(); }

bool WorkingCopy::Create(const std::string& scrambledPath)
{
    // An earlier copy is removed first, so one object holds at most one copy.
    Remove();
    failure_.clear();
    std::vector<std::uint8_t> bytes;
    if (!Platform::Fs::ReadWholeFile(scrambledPath, bytes)) {
        failure_ = Platform::Fs::LastErrorText();
        return false;
    }
    path_ = CreateTempFile();
    if (path_.empty()) {
        failure_ = "no working copy: " + TempFileFailure();
        return false;
    }
    InvertBytes(bytes.data(), bytes.size());
    if (!Platform::Fs::WriteWholeFile(path_, bytes.data(), bytes.size())) {
        failure_ = "the working copy " + path_ + ": " + Platform::Fs::LastErrorText();
        // Deletes the temporary file already made, so a failed Create leaves Path() empty.
        Remove();
        return false;
    }
    return true;
}

void WorkingCopy::Remove()
{
    if (!path_.empty()) {
        RemoveTempFile(path_);
        // SQLite's journal of the copy, should one be left.
        Platform::Fs::RemoveFile(path_ + "-journal");
    }
    // Cleared even when removal failed, so the object no longer claims the file.
    path_.clear();
}

}  // namespace IO
