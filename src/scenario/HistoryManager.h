#pragma once

// The backlog of the story: one record per committed page, kept as one growing text buffer.

#include <cstddef>
#include <string>
#include <string_view>

#include "utility/Singleton.h"

namespace Scenario {

class HistoryManager : public Utility::Singleton<HistoryManager> {
public:
    HistoryManager() = default;
    ~HistoryManager() override = default;

    // Appends "voice\tspeaker\tfile\tline\ttext\n"; the speaker "%name%" (the heroine, whose name
    // the player chooses later) is stored as "__heroine__". Tabs and line breaks inside a field
    // become spaces so that every call adds exactly one record.
    void AddRecord(std::string_view text, std::string_view voice, std::string_view speaker, std::string_view file,
                   int line);
    // Empties the backlog (a slot is loaded).
    void Clear();

    const std::string& Buffer() const { return buffer_; }
    std::size_t Length() const { return buffer_.size(); }
    int Count() const { return count_; }

private:
    std::string buffer_;
    int count_ = 0;
};

}  // namespace Scenario
