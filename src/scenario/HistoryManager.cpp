#include "scenario/HistoryManager.h"

namespace Scenario {
namespace {

void AppendField(std::string& out, std::string_view field)
{
    for (const char c : field) out.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
}

}  // namespace

void HistoryManager::AddRecord(std::string_view text, std::string_view voice, std::string_view speaker,
                               std::string_view file, int line)
{
    AppendField(buffer_, voice);
    buffer_.push_back('\t');
    AppendField(buffer_, speaker == "%name%" ? std::string_view("__heroine__") : speaker);
    buffer_.push_back('\t');
    AppendField(buffer_, file);
    buffer_.push_back('\t');
    buffer_ += std::to_string(line);
    buffer_.push_back('\t');
    AppendField(buffer_, text);
    buffer_.push_back('\n');
    ++count_;
}

void HistoryManager::Clear()
{
    buffer_.clear();
    buffer_.shrink_to_fit();
    count_ = 0;
}

}  // namespace Scenario
