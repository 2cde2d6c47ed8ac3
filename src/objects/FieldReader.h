#pragma once

// Field-by-field reading of the engine's binary files held in memory: 4-byte little-endian
// integers and length-prefixed strings. Every length is checked against what is left of the
// file before anything is allocated, so a corrupt length fails the read instead of asking for
// gigabytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "objects/Object.h"

namespace Objects {

class FieldReader {
public:
    FieldReader() = default;
    explicit FieldReader(std::string bytes) : bytes_(std::move(bytes)) {}

    void Reset(std::string bytes)
    {
        bytes_ = std::move(bytes);
        position_ = 0;
    }

    // False (and the value unchanged) when fewer than 4 bytes are left.
    bool ReadInt(int& value);
    bool ReadPair(int& first, int& second);
    // int32 length n, then n bytes of text ending at the first zero byte. n <= 0 reads nothing
    // and leaves the string as it was; n beyond the end of the file fails.
    bool ReadString(std::string& value);
    // n raw bytes, checked against the end of the file.
    bool ReadBytes(std::size_t count, std::string& value);
    bool ReadBoard(Board& board);

    std::size_t Remaining() const { return bytes_.size() - position_; }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// The bytes of an engine file: from the resource archives when the setting "pack" is on,
// otherwise from disk. False when it cannot be had.
bool ReadEngineFile(const std::string& path, std::string& bytes);

}  // namespace Objects
