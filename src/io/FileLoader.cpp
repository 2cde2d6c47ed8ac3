/*
 * Loads a whole resource file into memory through ReadResourceFile and hands it out through one
 * cursor, decoding little-endian integers, integer pairs and length-prefixed strings. Every read
 * fails on a closed loader, since its buffer is empty and Read also checks the open flag. Each
 * read first checks the remaining byte count. The position moves only on success, except that a
 * short pair or string jumps it to the end so every later read fails too.
 */
#include "io/FileLoader.h"

#include <algorithm>
#include <cstring>

#include "io/ResourceFile.h"
#include "platform/system/CodePage.h"

namespace IO {

FileLoader::~FileLoader() { Close(); }

bool FileLoader::Open(const std::string& path)
{
    if (path.empty()) return false;
    // Closing first means a failed open leaves no bytes of the previous file readable.
    Close();
    if (!ReadResourceFile(path, data_, ResourceKind::Asset)) {
        data_.clear();
        return false;
    }
    open_ = true;
    return true;
}

void FileLoader::Close()
{
    data_.clear();
    // shrink_to_fit asks for the buffer's memory to be released too, not only its contents, so a
    // closed loader need not keep a large file's allocation.
    data_.shrink_to_fit();
    position_ = 0;
    open_ = false;
}

bool FileLoader::Read(void* buffer, std::size_t count)
{
    if (!open_ || Remaining() < count) return false;
    if (count > 0) std::memcpy(buffer, data_.data() + position_, count);
    position_ += count;
    return true;
}

bool FileLoader::ReadUInt(std::uint32_t& value)
{
    std::uint8_t b[4];
    if (!Read(b, 4)) return false;
    // Byte 0 is least significant: bytes 01 02 00 00 give 0x0201 = 513.
    value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool FileLoader::ReadInt(std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!ReadUInt(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool FileLoader::ReadPair(std::pair<std::int32_t, std::int32_t>& pair)
{
    // Both integers are checked up front, so a lone first integer is never consumed into the pair.
    if (Remaining() < 8) {
        position_ = data_.size();
        return false;
    }
    ReadInt(pair.first);
    ReadInt(pair.second);
    return true;
}

bool FileLoader::ReadString(std::string& text)
{
    std::int32_t length = 0;
    if (!ReadInt(length)) return false;
    if (length <= 0) return true;
    if (Remaining() < static_cast<std::size_t>(length)) {
        position_ = data_.size();
        return false;
    }
    const char* bytes = reinterpret_cast<const char*>(data_.data() + position_);
    std::size_t end = static_cast<std::size_t>(std::find(bytes, bytes + length, '\0') - bytes);
    position_ += static_cast<std::size_t>(length);
    // Malformed UTF-8 becomes U+FFFD rather than reaching the text renderer.
    text = Platform::Utf16ToUtf8(Platform::Utf8ToUtf16(std::string_view(bytes, end)));
    return true;
}

}  // namespace IO
