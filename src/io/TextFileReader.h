#pragma once

// Line readers for script files, from disk or from an archive entry, with the same lines and the
// same byte positions from either source: a line ends at a line feed; trailing line feeds and
// then trailing carriage returns are removed; a zero byte cuts the line's text while the position
// still moves past the whole line. Script files are stored in CP932: ReadText gives the program's
// UTF-8 text, ReadString the stored bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace IO {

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

    // The next line; false when no unread byte remains.
    bool ReadString(std::string& line);
    // The next line converted from CP932.
    bool ReadText(std::string& line);
    std::uint64_t GetPosition() const { return position_; }

private:
    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
    int state_ = -1;  // -1 closed, 0 open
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

    bool ReadString(std::string& line);
    bool ReadText(std::string& line);
    std::uint64_t GetPosition() const;
    int GetMode() const { return mode_; }
    void Close();

private:
    int mode_ = None;
    std::unique_ptr<MemStdioFile> disk_;
    std::unique_ptr<MemStdioFile> memory_;
};

}  // namespace IO
