#pragma once

// Reader of the engine's binary files (object ".qvobj" and layout ".qvlay" files), from the
// archives when the setting "pack" is not 0, else from disk. Integers are 4-byte little-endian;
// a string is a 4-byte byte length and that many UTF-8 bytes. Every read is checked against what
// remains of the file, so a bad length never reads past the end or allocates more than the file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace IO {

class FileLoader {
public:
    FileLoader() = default;
    virtual ~FileLoader();
    FileLoader(const FileLoader&) = delete;
    FileLoader& operator=(const FileLoader&) = delete;

    // Empty path: false. Otherwise closes any open file, then opens the path.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return open_; }

    // Reads exactly `count` bytes; false (nothing consumed) when fewer remain.
    bool Read(void* buffer, std::size_t count);
    bool ReadInt(std::int32_t& value);
    bool ReadUInt(std::uint32_t& value);
    // Two integers; the output is left unchanged when either is missing.
    bool ReadPair(std::pair<std::int32_t, std::int32_t>& pair);
    // Length of 0 or less: true, `text` unchanged. The text ends at its first zero byte while
    // the position moves past all its bytes. A length past the end of the file: false.
    bool ReadString(std::string& text);

    std::size_t Remaining() const { return data_.size() - position_; }

private:
    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
    bool open_ = false;
};

}  // namespace IO
