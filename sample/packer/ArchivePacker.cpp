/*
 * Builds .kzp resource archives. PackFolder gathers every regular file under one folder, sorted by
 * path, and reads each one whole. EntryName names each file relative to the resource folder, with
 * ASCII letters lower-cased, converted to CP932. BuildArchive lays out a plain index size, the
 * bitwise-complemented index and the complemented contents, and the result is written beside the
 * folder.
 */
#include "ArchivePacker.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/system/CodePage.h"

namespace Sample {
namespace {

// Little-endian, low byte first: 0x01020304 is stored as 04 03 02 01.
void PutUInt32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Inverts every bit; doing it twice gives the bytes back.
void Complement(std::string& bytes)
{
    for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
}

// Only ASCII A to Z change, so the bytes of UTF-8 multibyte characters are left as they are.
std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string BuildArchive(const std::vector<ArchiveEntry>& entries)
{
    // Four bytes of count, then per entry 16 bytes of length, size and 64-bit offset, plus the
    // name. One entry named "a/b" gives 4 + 19 = 23, and its data starts at 4 + 23 = 27, after the
    // leading size field.
    std::uint64_t indexSize = 4;
    for (const ArchiveEntry& e : entries) indexSize += 16 + e.name.size();
    std::string index;
    PutUInt32(index, static_cast<std::uint32_t>(entries.size()));
    std::uint64_t offset = 4 + indexSize;
    for (const ArchiveEntry& e : entries) {
        PutUInt32(index, static_cast<std::uint32_t>(e.name.size()));
        index += e.name;
        PutUInt32(index, static_cast<std::uint32_t>(e.bytes.size()));
        PutUInt32(index, static_cast<std::uint32_t>(offset & 0xFFFFFFFFu));
        PutUInt32(index, static_cast<std::uint32_t>(offset >> 32));
        offset += e.bytes.size();
    }
    Complement(index);
    std::string archive;
    // The index size itself is stored without complementing.
    PutUInt32(archive, static_cast<std::uint32_t>(indexSize));
    archive += index;
    for (const ArchiveEntry& e : entries) {
        std::string data = e.bytes;
        Complement(data);
        archive += data;
    }
    return archive;
}

std::string EntryName(const std::filesystem::path& relative)
{
    std::string name = Lower(relative.generic_string());
    return Platform::Utf8ToCp932(name);
}

std::size_t PackFolder(const std::filesystem::path& resourceFolder, const std::string& folder)
{
    std::filesystem::path root = resourceFolder / folder;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(root)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    }
    // Sorting makes the entry order the same on every run and platform.
    std::sort(files.begin(), files.end());
    std::vector<ArchiveEntry> entries;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (!in && !in.eof()) throw std::runtime_error("cannot read " + file.string());
        entries.push_back({EntryName(std::filesystem::relative(file, resourceFolder)), std::move(bytes)});
    }
    // The archive goes beside the folder in the resource folder and replaces any earlier one.
    std::filesystem::path target = resourceFolder / (Lower(folder) + ".kzp");
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    std::string archive = BuildArchive(entries);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    if (!out) throw std::runtime_error("cannot write " + target.string());
    return entries.size();
}

}  // namespace Sample
