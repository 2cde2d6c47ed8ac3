#pragma once

// Resource archives (".kzp"): one per top-level folder of the resource tree, lying in the
// resource folder. An archive is a 4-byte index size N, the index (N bytes, complemented), then
// the entries' data (complemented). The index holds a count and, per entry, a name length, the
// name (CP932, lower case, '/' separators, starting with the archive's folder), the data size and
// the 64-bit absolute offset as low and high halves.
//
// Files are asked for by their ordinary Windows-style disk path (the resource folder + relative
// path), so readers need not know whether a file lies on disk or in an archive. Reads use
// positioned reads on the open archive, so any thread may read at any time after Load.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "utility/Singleton.h"

namespace IO {

class PackedFile {
public:
    // One index entry.
    class FileElement {
    public:
        std::string name;  // UTF-8
        std::uint32_t size = 0;
        std::uint32_t offsetLow = 0;
        std::uint32_t offsetHigh = 0;

        std::uint64_t Offset() const { return (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow; }
        // Parses one entry at `cursor` and advances it; false when the entry runs past `end`.
        bool Read(const std::uint8_t*& cursor, const std::uint8_t* end);
    };

    PackedFile() = default;
    virtual ~PackedFile();

    // Opens an archive and reads its index. An archive whose index or entries do not fit the
    // file is rejected whole (logged, no entries). Names occurring twice: the first counts.
    bool Open(const std::string& fileName);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    std::size_t EntryCount() const { return entries_.size(); }

    // The unscrambled bytes of an entry; false (and `data` untouched) when the name is not in
    // the index or the read fails (the failure is logged).
    bool ReadEntry(const std::string& entryName, std::vector<std::uint8_t>& data) const;

private:
    std::string fileName_;
    Platform::Fs::ReadOnlyFile file_;
    std::map<std::string, FileElement> entries_;
};

class PackedFileManager : public Utility::Singleton<PackedFileManager> {
public:
    PackedFileManager();
    ~PackedFileManager() override;

    // Opens every ".kzp" of the folder (the resource folder). Keys are the lower-cased file
    // names without the extension; of two archives with the same key the first (in name order)
    // counts. An archive that fails to open stays registered with no entries.
    void Load(const std::string& folder);

    // The whole unscrambled file at a Windows-style path (absolute under the folder, or relative
    // to it); false when no archive holds it.
    bool GetFile(const std::string& path, std::vector<std::uint8_t>& data) const;

    // Whether the first backslash-separated component of a relative path names an archive.
    bool IsPacked(const std::string& relativePath) const;

    void CloseAll();
    // Changes whenever the archives are loaded or closed, in this manager or any other made
    // later, so that what was read from them can be known to be current.
    std::uint64_t Generation() const { return generation_; }

    // ASCII letters to lower case; every other character as it is.
    static std::string ToLower(std::string text);

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::map<std::string, std::unique_ptr<PackedFile>> archives_;
    std::uint64_t generation_ = 0;
};

}  // namespace IO
