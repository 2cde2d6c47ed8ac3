/*
 * Keeps a binary file of (name, value) records. It starts with a 4-byte little-endian count; each
 * record holds a 4-byte length, the name converted by Platform::Utf8ToCp932, and a 4-byte value.
 * Append writes the record at the end, then rewrites the count. ReadAll reads the whole file and
 * stops at a short record. The last two functions wrap the platform's temporary-file helpers.
 */
#include "utility/RecordListFile.h"

#include <cstdio>
#include <fstream>

#include "platform/system/CodePage.h"
#include "platform/system/SystemFolders.h"

namespace Utility {
namespace {

void PutUInt32(char* out, std::uint32_t v)
{
    // Little-endian: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetUInt32(const char* in)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return v;
}

}  // namespace

bool RecordListFile::Append(const std::string& path, const std::string& name, std::uint32_t value)
{
    // Opening for both reading and writing fails on a missing file, hence the creation below.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) {
        // Missing file: create it.
        std::ofstream create(path, std::ios::binary);
        create.close();
        file.open(path, std::ios::in | std::ios::out | std::ios::binary);
        if (!file) return false;
    }
    char head[4] = {};
    std::uint32_t count = 0;
    file.seekg(0, std::ios::end);
    // A file shorter than 4 bytes gets a count of 0 written over its start.
    if (file.tellg() >= 4) {
        file.seekg(0);
        file.read(head, 4);
        count = GetUInt32(head);
    } else {
        PutUInt32(head, 0);
        file.seekp(0);
        file.write(head, 4);
    }
    std::string stored = Platform::Utf8ToCp932(name);
    std::string record(4, '\0');
    PutUInt32(record.data(), static_cast<std::uint32_t>(stored.size()));
    record += stored;
    char tail[4];
    PutUInt32(tail, value);
    record.append(tail, 4);
    file.seekp(0, std::ios::end);
    file.write(record.data(), static_cast<std::streamsize>(record.size()));
    PutUInt32(head, count + 1);
    file.seekp(0);
    file.write(head, 4);
    file.close();
    // The stream's fail state covers every write before the close.
    return !file.fail();
}

bool RecordListFile::ReadAll(const std::string& path, std::vector<Record>& records)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // A missing or short file adds nothing and returns true; records already in the vector are
    // kept.
    if (bytes.size() < 4) return true;  // no count: no records
    std::uint32_t count = GetUInt32(bytes.data());
    std::size_t pos = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - pos < 4) break;
        std::uint32_t length = GetUInt32(bytes.data() + pos);
        pos += 4;
        // The extra 4 covers the value field. 64-bit arithmetic keeps length + 4 from wrapping.
        if (static_cast<std::uint64_t>(bytes.size() - pos) < static_cast<std::uint64_t>(length) + 4) break;
        std::string name = bytes.substr(pos, length);
        // The name ends at its first NUL byte.
        name = name.substr(0, name.find('\0'));
        pos += length;
        records.emplace_back(Platform::Cp932ToUtf8(name), GetUInt32(bytes.data() + pos));
        pos += 4;
        // Example: 01000000 02000000 'a' 'b' 07000000 gives ("ab", 7) and true. A loop left early
        // by a short record returns false below, unless the count was 0.
        if (i + 1 == count) return true;
    }
    return count == 0;
}

std::string CreateRegistryFile() { return Platform::CreateTempFile("QVe"); }

void RemoveRegistryFile(const std::string& path) { Platform::RemoveTempFile(path); }

}  // namespace Utility
