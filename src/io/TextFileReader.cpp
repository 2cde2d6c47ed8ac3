#include "io/TextFileReader.h"

#include <algorithm>

#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "io/ResourceFile.h"
#include "platform/system/CodePage.h"

namespace IO {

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

bool MemStdioFile::ReadString(std::string& line)
{
    if (state_ != 0 || position_ >= data_.size()) return false;
    const char* begin = reinterpret_cast<const char*>(data_.data()) + position_;
    const char* end = reinterpret_cast<const char*>(data_.data()) + data_.size();
    const char* feed = std::find(begin, end, '\n');
    const char* spanEnd = feed == end ? end : feed + 1;
    const char* textEnd = std::find(begin, spanEnd, '\0');
    position_ += static_cast<std::size_t>(spanEnd - begin);
    line.assign(begin, textEnd);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    while (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool MemStdioFile::ReadText(std::string& line)
{
    if (!ReadString(line)) return false;
    line = Platform::Cp932ToUtf8(line);
    return true;
}

StdioFileMediator::~StdioFileMediator() { Close(); }

int StdioFileMediator::ScriptMode() { return ReadsFromArchives(ResourceKind::Script) ? Archive : Disk; }

bool StdioFileMediator::Open(int mode, const std::string& path)
{
    Close();
    mode_ = mode;
    if (mode == Archive) {
        memory_ = std::make_unique<MemStdioFile>();
        return memory_->Open(path);
    }
    disk_ = std::make_unique<MemStdioFile>();
    std::vector<std::uint8_t> bytes;
    if (!ReadDiskFile(path, bytes)) return false;
    disk_->Attach(std::move(bytes));
    return true;
}

bool StdioFileMediator::ReadString(std::string& line)
{
    MemStdioFile* file = mode_ == Archive ? memory_.get() : disk_.get();
    return file != nullptr && file->ReadString(line);
}

bool StdioFileMediator::ReadText(std::string& line)
{
    MemStdioFile* file = mode_ == Archive ? memory_.get() : disk_.get();
    return file != nullptr && file->ReadText(line);
}

std::uint64_t StdioFileMediator::GetPosition() const
{
    if (mode_ == None) return 0;
    const MemStdioFile* file = mode_ == Archive ? memory_.get() : disk_.get();
    return file != nullptr ? file->GetPosition() : 0;
}

void StdioFileMediator::Close()
{
    disk_.reset();
    memory_.reset();
    mode_ = None;
}

}  // namespace IO
