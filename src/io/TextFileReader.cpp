/*
 * Reads script lines from an archive entry held in memory (MemStdioFile) or from a disk file
 * through a 64 KiB block buffer (DiskStdioFile); both cut lines through FindLineEnd and
 * AppendText, so the same bytes give the same lines and positions. StdioFileMediator creates one
 * of them by mode, owns it and forwards each call to it, and its stamps let a caller tell whether
 * the source changed since it was opened. A position counts every byte consumed, terminators
 * included, so GetPosition after a line is the offset Seek takes to resume at the next.
 */
#include "io/TextFileReader.h"

#include <algorithm>

#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "io/ResourceFile.h"
#include "platform/system/CodePage.h"

namespace IO {
namespace {

// How much of a disk file is read at a time.
constexpr std::size_t BlockBytes = 64 * 1024;

// Appends the part of [begin, end) that belongs to a line's text: the bytes before a zero byte
// (`cut` is set once one was met), at most up to `limit` bytes of line.
void AppendText(std::string& line, const char* begin, const char* end, bool& cut, std::size_t limit)
{
    // Once a zero byte was met, the rest of the line, later blocks included, is dropped.
    if (cut) return;
    const char* zero = std::find(begin, end, '\0');
    if (zero != end) cut = true;
    // room never goes below zero: with limit 10 and 8 bytes held, room is 2, so a 5-byte piece
    // adds only 2.
    const std::size_t room = limit - std::min(limit, line.size());
    line.append(begin, std::min(static_cast<std::size_t>(zero - begin), room));
}

// Where the line that starts at `begin` ends: its first line feed or carriage return.
const char* FindLineEnd(const char* begin, const char* end)
{
    return std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
}

}  // namespace

MemStdioFile::~MemStdioFile() { Close(); }

bool MemStdioFile::Open(const std::string& path)
{
    Close();
    const PackedFileManager* archives = PackedFileManager::GetInstance();
    std::vector<std::uint8_t> bytes;
    // Close ran first, so a refused path or a missing entry leaves the reader closed.
    if (archives == nullptr || RefusesGamePath(path) || !archives->GetFile(path, bytes)) return false;
    Attach(std::move(bytes));
    return true;
}

void MemStdioFile::Attach(std::vector<std::uint8_t> bytes)
{
    data_ = std::move(bytes);
    position_ = 0;
    state_ = 0;
}

void MemStdioFile::Close()
{
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
    // -1 makes every later read and seek fail until Attach or a successful Open.
    state_ = -1;
}

bool MemStdioFile::ReadString(std::string& line, std::size_t limit)
{
    // A file ending in a terminator gives no empty last line: once position_ reaches the size,
    // reads fail.
    if (state_ != 0 || position_ >= data_.size()) return false;
    const char* begin = reinterpret_cast<const char*>(data_.data()) + position_;
    const char* end = reinterpret_cast<const char*>(data_.data()) + data_.size();
    const char* stop = FindLineEnd(begin, end);
    const char* next = stop == end ? end : stop + 1;
    // Only a carriage return directly followed by a line feed consumes both: "a\r\nb" gives "a"
    // and position 3, "a\rb" gives "a" and position 2.
    if (stop != end && *stop == '\r' && next != end && *next == '\n') ++next;
    position_ += static_cast<std::size_t>(next - begin);
    line.clear();
    cutByZero_ = false;
    AppendText(line, begin, stop, cutByZero_, limit);
    return true;
}

bool MemStdioFile::Seek(std::uint64_t offset)
{
    // An offset equal to the size is allowed; the next read then returns false.
    if (state_ != 0 || offset > data_.size()) return false;
    position_ = static_cast<std::size_t>(offset);
    return true;
}

bool MemStdioFile::ReadText(std::string& line)
{
    if (!ReadString(line)) return false;
    line = Platform::Cp932ToUtf8(line);
    return true;
}

bool DiskStdioFile::Open(const std::string& path)
{
    Close();
    return !RefusesGamePath(path) && file_.Open(path);
}

void DiskStdioFile::Close()
{
    file_.Close();
    buffer_.clear();
    buffer_.shrink_to_fit();
    begin_ = end_ = 0;
    position_ = 0;
}

bool DiskStdioFile::Seek(std::uint64_t offset)
{
    if (!file_.IsOpen()) return false;
    // The buffer is emptied so the next Fill reads from the new offset; any offset is accepted
    // here, and whether it lies in the file shows only on the next read.
    begin_ = end_ = 0;
    position_ = offset;
    return true;
}

bool DiskStdioFile::Fill()
{
    if (!file_.IsOpen()) return false;
    buffer_.resize(BlockBytes);
    // Every call from ReadString comes with begin_ == end_, so the block starts at position_.
    const std::uint64_t at = position_ + (end_ - begin_);
    const std::size_t read = file_.ReadAt(at, buffer_.data(), buffer_.size());
    begin_ = 0;
    end_ = read;
    position_ = at;
    // A read of 0 bytes (end of file or error) leaves begin_ == end_, so the reader stays at its
    // end.
    return read > 0;
}

bool DiskStdioFile::ReadString(std::string& line, std::size_t limit)
{
    // False only when no byte at all is left; a last line without a terminator is still returned.
    if (begin_ == end_ && !Fill()) return false;
    line.clear();
    cutByZero_ = false;
    for (;;) {
        const char* begin = buffer_.data() + begin_;
        const char* end = buffer_.data() + end_;
        const char* stop = FindLineEnd(begin, end);
        AppendText(line, begin, stop, cutByZero_, limit);
        // used counts this block's part of the line and its terminator, keeping position_ the file
        // offset of buffer_[begin_].
        const std::size_t used = static_cast<std::size_t>((stop == end ? end : stop + 1) - begin);
        begin_ += used;
        position_ += used;
        if (stop != end) {
            // A carriage return and the line feed after it, perhaps in the next block, end one line.
            if (*stop == '\r' && (begin_ < end_ || Fill()) && buffer_[begin_] == '\n') {
                ++begin_;
                ++position_;
            }
            break;
        }
        // A line longer than a block goes on in the next one; at the end of the file the part read
        // is returned.
        if (!Fill()) break;
    }
    return true;
}

StdioFileMediator::~StdioFileMediator() { Close(); }

int StdioFileMediator::ScriptMode() { return ReadsFromArchives(ResourceKind::Script) ? Archive : Disk; }

bool StdioFileMediator::Stamp(int mode, const std::string& path, SourceStamp& stamp)
{
    // Reset first, so fields a failed stamp does not set compare as defaults.
    stamp = SourceStamp{};
    stamp.mode = mode;
    if (mode == Archive) {
        const PackedFileManager* archives = PackedFileManager::GetInstance();
        if (archives == nullptr) return false;
        // The path is not looked at for an archive: the stamp is the archives' generation alone.
        stamp.archives = archives->Generation();
        return true;
    }
    return Platform::Fs::StampOf(path, stamp.file);
}

bool StdioFileMediator::OpenedStamp(SourceStamp& stamp) const
{
    stamp = SourceStamp{};
    stamp.mode = mode_;
    if (mode_ == Archive) {
        stamp.archives = archives_;
        // The generation is the one recorded at Open, so comparing with Stamp shows whether the
        // archives changed since.
        return memory_ != nullptr && memory_->IsOpen();
    }
    return mode_ != None && disk_ != nullptr && disk_->Stamp(stamp.file);
}

bool StdioFileMediator::Open(int mode, const std::string& path)
{
    Close();
    mode_ = mode;
    if (mode == Archive) {
        const PackedFileManager* archives = PackedFileManager::GetInstance();
        // Without a PackedFileManager the generation is 0, and the entry's Open fails.
        archives_ = archives != nullptr ? archives->Generation() : 0;
        memory_ = std::make_unique<MemStdioFile>();
        return memory_->Open(path);
    }
    // Every mode other than 2 reads from disk, though mode_ keeps the value passed; with mode 0,
    // OpenedStamp and GetPosition still report nothing open.
    disk_ = std::make_unique<DiskStdioFile>();
    return disk_->Open(path);
}

bool StdioFileMediator::ReadString(std::string& line, std::size_t limit)
{
    if (mode_ == Archive) return memory_ != nullptr && memory_->ReadString(line, limit);
    return disk_ != nullptr && disk_->ReadString(line, limit);
}

bool StdioFileMediator::ReadText(std::string& line)
{
    if (!ReadString(line)) return false;
    line = Platform::Cp932ToUtf8(line);
    return true;
}

bool StdioFileMediator::Seek(std::uint64_t offset)
{
    if (mode_ == Archive) return memory_ != nullptr && memory_->Seek(offset);
    return disk_ != nullptr && disk_->Seek(offset);
}

bool StdioFileMediator::CutByZero() const
{
    if (mode_ == Archive) return memory_ != nullptr && memory_->CutByZero();
    return disk_ != nullptr && disk_->CutByZero();
}

std::uint64_t StdioFileMediator::GetPosition() const
{
    if (mode_ == Archive) return memory_ != nullptr ? memory_->GetPosition() : 0;
    if (mode_ == None) return 0;
    return disk_ != nullptr ? disk_->GetPosition() : 0;
}

void StdioFileMediator::Close()
{
    disk_.reset();
    memory_.reset();
    mode_ = None;
}

}  // namespace IO
