#pragma once

// Line readers for script files, from disk or from an archive entry, with the same lines and the
// same byte positions from either source: a line ends at a line feed, at a carriage return and
// line feed, or at a carriage return alone (files saved with any of the three conventions read
// alike); a zero byte cuts the line's text while the position still moves past the whole line. Script files are stored in CP932: ReadText gives the program's
// UTF-8 text, ReadString the stored bytes.
//
// A disk file is read a block at a time, so what a reader holds does not grow with the file; a
// reader that asks for a limit keeps at most that many bytes of a line and passes over the rest.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"

namespace IO {

// No limit on the bytes kept of a line.
inline constexpr std::size_t WholeLine = static_cast<std::size_t>(-1);

// An archive entry (or any bytes) read line by line.
class MemStdioFile {
public:
    MemStdioFile() = default;
    virtual ~MemStdioFile();

    // The archive entry at a Windows-style path; false when the archives do not hold it.
    bool Open(const std::string& path);
    // Reads from these bytes.
    void Attach(std::vector<std::uint8_t> bytes);
    void Close();
    bool IsOpen() const { return state_ == 0; }

    // The next line (at most `limit` bytes of it); false when no unread byte remains.
    bool ReadString(std::string& line, std::size_t limit = WholeLine);
    // The next line converted from CP932.
    bool ReadText(std::string& line);
    std::uint64_t GetPosition() const { return position_; }
    // Reads on from a byte offset (the start of a line); false past the end.
    bool Seek(std::uint64_t offset);
    // Whether a zero byte cut the last line read.
    bool CutByZero() const { return cutByZero_; }

private:
    std::vector<std::uint8_t> data_;
    bool cutByZero_ = false;
    std::size_t position_ = 0;
    int state_ = -1;  // -1 closed, 0 open
};

// A disk file read line by line through a buffer of one block.
class DiskStdioFile {
public:
    // The file a Windows-style path names; false when it cannot be opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // The stamp of the file held open; false when none is.
    bool Stamp(Platform::Fs::FileStamp& stamp) const { return file_.Stamp(stamp); }

    bool ReadString(std::string& line, std::size_t limit = WholeLine);
    std::uint64_t GetPosition() const { return position_; }
    bool Seek(std::uint64_t offset);
    bool CutByZero() const { return cutByZero_; }

private:
    // Reads the next block; false at the end of the file or on a read error.
    bool Fill();

    Platform::Fs::ReadOnlyFile file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // the unread bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    std::uint64_t position_ = 0;  // the file offset of buffer_[begin_]
    bool cutByZero_ = false;
};

// What a reader of a path would read now, told apart without reading it: the file's stamp on
// disk, the archives' generation for an archive entry.
struct SourceStamp {
    int mode = 0;
    Platform::Fs::FileStamp file;
    std::uint64_t archives = 0;
    bool operator==(const SourceStamp&) const = default;
};

// Holds whichever file a reader opened: mode 1 a disk file, mode 2 an archive entry.
class StdioFileMediator {
public:
    enum Mode { None = 0, Disk = 1, Archive = 2 };

    StdioFileMediator() = default;
    virtual ~StdioFileMediator();

    // Discards the previous file, stores the mode and opens the path: from the archives in mode
    // 2, from disk otherwise. Callers pass 2 when the setting "pack" is 2.
    bool Open(int mode, const std::string& path);
    // Mode 2 when the settings read scripts from the archives, else 1.
    static int ScriptMode();
    // The stamp of what Open(mode, path) would read; false when there is nothing to read.
    static bool Stamp(int mode, const std::string& path, SourceStamp& stamp);
    // The stamp of what the last Open opened, taken from the open file itself (a file renamed
    // over the path since is another); false when nothing is open.
    bool OpenedStamp(SourceStamp& stamp) const;

    bool ReadString(std::string& line, std::size_t limit = WholeLine);
    bool ReadText(std::string& line);
    std::uint64_t GetPosition() const;
    // Reads on from a byte offset that starts a line (as GetPosition gave it); false when nothing is open.
    bool Seek(std::uint64_t offset);
    // Whether a zero byte cut the last line read.
    bool CutByZero() const;
    int GetMode() const { return mode_; }
    void Close();

private:
    int mode_ = None;
    // The archives' generation when the entry was opened.
    std::uint64_t archives_ = 0;
    std::unique_ptr<DiskStdioFile> disk_;
    std::unique_ptr<MemStdioFile> memory_;
};

}  // namespace IO
