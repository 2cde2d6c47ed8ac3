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
    if (cut) return;
    const char* zero = std::find(begin, end, '\0');
    if (zero != end) cut = true;
    const std::size_t room = limit - std::min(limit, line.size());
    line.append(begin, std::min(static_cast<std::size_t>(zero - begin), room));
}

// The carriage returns at the end of a line's text go.
void EndLine(std::string& line)
{
    while (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

MemStdioFile::~MemStdioFile() { Close(); }

bool MemStdioFile::Open(const std::string& path)
{
    Close();
    const PackedFileManager* archives = PackedFileManager::GetInstance();
    std::vector<std::uint8_t> bytes;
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
    state_ = -1;
}

bool MemStdioFile::ReadString(std::string& line, std::size_t limit)
{
    if (state_ != 0 || position_ >= data_.size()) return false;
    const char* begin = reinterpret_cast<const char*>(data_.data()) + position_;
    const char* end = reinterpret_cast<const char*>(data_.data()) + data_.size();
    const char* feed = std::find(begin, end, '\n');
    position_ += static_cast<std::size_t>((feed == end ? end : feed + 1) - begin);
    line.clear();
    bool cut = false;
    AppendText(line, begin, feed, cut, limit);
    EndLine(line);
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

bool DiskStdioFile::Fill()
{
    if (!file_.IsOpen()) return false;
    buffer_.resize(BlockBytes);
    const std::uint64_t at = position_ + (end_ - begin_);
    const std::size_t read = file_.ReadAt(at, buffer_.data(), buffer_.size());
    begin_ = 0;
    end_ = read;
    position_ = at;
    return read > 0;
}

bool DiskStdioFile::ReadString(std::string& line, std::size_t limit)
{
    if (begin_ == end_ && !Fill()) return false;
    line.clear();
    bool cut = false;
    for (;;) {
        const char* begin = buffer_.data() + begin_;
        const char* end = buffer_.data() + end_;
        const char* feed = std::find(begin, end, '\n');
        AppendText(line, begin, feed, cut, limit);
        const std::size_t used = static_cast<std::size_t>((feed == end ? end : feed + 1) - begin);
        begin_ += used;
        position_ += used;
        if (feed != end || !Fill()) break;
    }
    EndLine(line);
    return true;
}

StdioFileMediator::~StdioFileMediator() { Close(); }

int StdioFileMediator::ScriptMode() { return ReadsFromArchives(ResourceKind::Script) ? Archive : Disk; }

bool StdioFileMediator::Stamp(int mode, const std::string& path, SourceStamp& stamp)
{
    stamp = SourceStamp{};
    stamp.mode = mode;
    if (mode == Archive) {
        const PackedFileManager* archives = PackedFileManager::GetInstance();
        if (archives == nullptr) return false;
        stamp.archives = archives->Generation();
        return true;
    }
    return Platform::Fs::StampOf(path, stamp.file);
}

bool StdioFileMediator::Open(int mode, const std::string& path)
{
    Close();
    mode_ = mode;
    if (mode == Archive) {
        memory_ = std::make_unique<MemStdioFile>();
        return memory_->Open(path);
    }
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
