/*
 * Opens the ".kzp" resource archives and serves their entries by disk-style path. PackedFile::Open
 * reads the index size, reads and complements the index, then parses entries while bounding each
 * against both the index and the file. ReadEntry later fetches one entry by positioned read and
 * complements it. PackedFileManager::Load registers one PackedFile per archive under its
 * lower-cased name. GetFile turns a path into that key and an entry name, and CloseAll drops every
 * archive and takes a new generation number.
 */
#include "io/PackedFileManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "debug/DebugManager.h"
#include "io/Scrambler.h"
#include "platform/system/CodePage.h"

namespace IO {
namespace {

bool ReadUInt32(const std::uint8_t*& cursor, const std::uint8_t* end, std::uint32_t& value)
{
    // With fewer than four bytes left, nothing is read and the cursor stays put.
    if (end - cursor < 4) return false;
    value = static_cast<std::uint32_t>(cursor[0]) | (static_cast<std::uint32_t>(cursor[1]) << 8) |
            (static_cast<std::uint32_t>(cursor[2]) << 16) | (static_cast<std::uint32_t>(cursor[3]) << 24);
    cursor += 4;
    return true;
}

}  // namespace

bool PackedFile::FileElement::Read(const std::uint8_t*& cursor, const std::uint8_t* end)
{
    std::uint32_t length = 0;
    if (!ReadUInt32(cursor, end, length)) return false;
    // The 12 extra bytes are the size and the two offset halves that follow the name; the sum is
    // done in 64 bits, so a length near 4 GiB cannot wrap around and pass.
    if (static_cast<std::uint64_t>(end - cursor) < static_cast<std::uint64_t>(length) + 12) return false;
    const char* text = reinterpret_cast<const char*>(cursor);
    // The name is cut at its first zero byte, while the cursor still skips the full declared
    // length.
    std::size_t nameLength = static_cast<std::size_t>(std::find(text, text + length, '\0') - text);
    name = Platform::Cp932ToUtf8(std::string_view(text, nameLength));
    cursor += length;
    return ReadUInt32(cursor, end, size) && ReadUInt32(cursor, end, offsetLow) && ReadUInt32(cursor, end, offsetHigh);
}

PackedFile::~PackedFile() { Close(); }

bool PackedFile::Open(const std::string& fileName)
{
    Close();
    fileName_ = fileName;
    if (!file_.Open(fileName)) return false;
    const std::uint64_t fileSize = file_.Size();
    auto reject = [&](const char* why) {
        Debug::DebugManager::Log(std::string("PackedFile: invalid archive, ") + why + ".(" + fileName + ")\n");
        // Entries parsed before the bad one are dropped as well, so a rejected archive answers no
        // lookups.
        entries_.clear();
        file_.Close();
        return false;
    };

    std::uint8_t head[4];
    if (file_.ReadAt(0, head, 4) != 4) return reject("no index size");
    const std::uint8_t* cursor = head;
    std::uint32_t indexSize = 0;
    ReadUInt32(cursor, head + 4, indexSize);
    // The index must hold at least its own count and fit after the 4-byte size field; a 100-byte
    // file allows index sizes 4 through 96.
    if (indexSize < 4 || indexSize > fileSize - 4) return reject("index size past the end of the file");

    std::vector<std::uint8_t> index(indexSize);
    if (file_.ReadAt(4, index.data(), index.size()) != index.size()) return reject("index read failed");
    InvertBytes(index.data(), index.size());

    cursor = index.data();
    const std::uint8_t* end = index.data() + index.size();
    std::uint32_t count = 0;
    ReadUInt32(cursor, end, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        FileElement element;
        if (!element.Read(cursor, end)) return reject("index entry past the end of the index");
        // Testing the offset first keeps fileSize - Offset() from wrapping; in a 1000-byte file an
        // entry at offset 900 may be at most 100 bytes.
        if (element.Offset() > fileSize || element.size > fileSize - element.Offset()) {
            return reject("entry past the end of the file");
        }
        entries_.emplace(element.name, element);  // a name already present keeps its first entry
    }
    return true;
}

void PackedFile::Close()
{
    file_.Close();
    entries_.clear();
}

bool PackedFile::ReadEntry(const std::string& entryName, std::vector<std::uint8_t>& data) const
{
    auto it = entries_.find(entryName);
    if (it == entries_.end() || !file_.IsOpen()) return false;
    const FileElement& element = it->second;
    std::vector<std::uint8_t> bytes(element.size);
    if (file_.ReadAt(element.Offset(), bytes.data(), bytes.size()) != bytes.size()) {
        // Never hand out what a failed read left in the buffer.
        Debug::DebugManager::Log("PackedFile: read failed.(" + fileName_ + ": " + entryName + ")\n");
        return false;
    }
    InvertBytes(bytes.data(), bytes.size());
    data = std::move(bytes);
    return true;
}

PackedFileManager::PackedFileManager() = default;

PackedFileManager::~PackedFileManager() { CloseAll(); }

std::string PackedFileManager::ToLower(std::string text)
{
    // UTF-8 multi-byte sequences never contain ASCII bytes, so letters are all a byte-wise
    // walk can meet.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void PackedFileManager::Load(const std::string& folder)
{
    folder_ = folder;
    CloseAll();
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += "\\";
    for (const std::string& name : Platform::Fs::ListFiles(folder)) {
        // The extension test ignores case: "Texture.KZP" is accepted with the key "texture".
        if (name.size() < 4 || ToLower(name.substr(name.size() - 4)) != ".kzp") continue;
        std::string key = ToLower(name.substr(0, name.size() - 4));
        // The first archive listed under a key wins; later files with the same lower-cased name
        // are skipped unopened.
        if (archives_.count(key) != 0) continue;
        auto archive = std::make_unique<PackedFile>();
        // The real listed name is opened; only the key is lower-cased.
        archive->Open(base + name);
        archives_.emplace(key, std::move(archive));
    }
}

bool PackedFileManager::GetFile(const std::string& path, std::vector<std::uint8_t>& data) const
{
    if (folder_.empty() || path.empty()) return false;
    std::string relative = path;
    // The folder prefix is matched case-sensitively. With folder "\g\Resource\", the path
    // "\g\Resource\Texture\Bg.png" becomes "texture/bg.png". Its archive key is "texture", and the
    // whole text is the entry name looked up.
    if (path.compare(0, folder_.size(), folder_) == 0) {
        relative = path.substr(folder_.size());
        relative.erase(0, relative.find_first_not_of('\\'));
    }
    relative = ToLower(relative);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::size_t slash = relative.find('/');
    // A path with no folder part, or one that begins with a separator, names no archive.
    if (slash == std::string::npos || slash == 0) return false;
    auto it = archives_.find(relative.substr(0, slash));
    if (it == archives_.end()) return false;
    return it->second->ReadEntry(relative, data);
}

bool PackedFileManager::IsPacked(const std::string& relativePath) const
{
    std::string lower = ToLower(relativePath);
    // With no backslash, the whole lower-cased path is the key.
    std::string key = lower.substr(0, lower.find('\\'));
    return !key.empty() && archives_.count(key) != 0;
}

void PackedFileManager::CloseAll()
{
    // The counter is shared by every manager in the process, so each call yields a number that no
    // earlier call produced, here or in any other manager.
    static std::atomic<std::uint64_t> generations{0};
    archives_.clear();
    generation_ = ++generations;
}

}  // namespace IO
