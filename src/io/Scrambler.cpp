#include "io/Scrambler.h"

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
    return posix.empty() ? std::string() : ToWindowsPath(posix);
}

int RemoveStaleWorkingCopies() { return Platform::RemoveStaleTempFiles("QVe"); }

WorkingCopy::~WorkingCopy() { Remove(); }

bool WorkingCopy::Create(const std::string& scrambledPath)
{
    Remove();
    std::vector<std::uint8_t> bytes;
    if (!Platform::Fs::ReadWholeFile(scrambledPath, bytes)) return false;
    path_ = CreateTempFile();
    if (path_.empty()) return false;
    InvertBytes(bytes.data(), bytes.size());
    if (!Platform::Fs::WriteWholeFile(path_, bytes.data(), bytes.size())) {
        Remove();
        return false;
    }
    return true;
}

void WorkingCopy::Remove()
{
    if (!path_.empty()) Platform::Fs::RemoveFile(path_);
    path_.clear();
}

}  // namespace IO
