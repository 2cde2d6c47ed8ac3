/*
 * Reads little-endian fields from a byte string held in memory, moving position_ forward only when
 * a read succeeds. The compound reads check their full size first, so their inner reads cannot
 * fail partway through. ReadEngineFile supplies the bytes.
 */
#include "objects/FieldReader.h"

#include <cstring>

#include "io/FileManager.h"

namespace Objects {

bool FieldReader::ReadInt(int& value)
{
    if (Remaining() < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + position_);
    // Bytes are assembled least significant first: 01 00 00 00 reads as 1, and FF FF FF FF reads
    // as -1.
    const std::uint32_t raw = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                              (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    value = static_cast<int>(raw);
    position_ += 4;
    return true;
}

bool FieldReader::ReadPair(int& first, int& second)
{
    if (Remaining() < 8) return false;
    ReadInt(first);
    ReadInt(second);
    return true;
}

bool FieldReader::ReadBytes(std::size_t count, std::string& value)
{
    if (count > Remaining()) return false;
    value.assign(bytes_.data() + position_, count);
    position_ += count;
    return true;
}

bool FieldReader::ReadString(std::string& value)
{
    int length = 0;
    if (!ReadInt(length)) return false;
    // Only the 4-byte length is consumed here.
    if (length <= 0) return true;
    std::string raw;
    if (!ReadBytes(static_cast<std::size_t>(length), raw)) return false;
    // The text stops at the first zero byte, but the position has already moved past all `length`
    // bytes.
    const std::size_t end = raw.find('\0');
    if (end != std::string::npos) raw.resize(end);
    value = std::move(raw);
    return true;
}

bool FieldReader::ReadBoard(Board& board)
{
    if (Remaining() < 16) return false;
    ReadInt(board.x);
    ReadInt(board.y);
    ReadInt(board.width);
    ReadInt(board.height);
    return true;
}

bool ReadEngineFile(const std::string& path, std::string& bytes)
{
    // An empty path fails without touching the disk.
    if (path.empty()) return false;
    return IO::ReadDiskFile(path, bytes);
}

}  // namespace Objects
