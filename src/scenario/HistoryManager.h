#pragma once

// The backlog of the current play: one record per committed page (and per jump-back marker), in
// reading order, kept in memory as one text of lines "voice\tspeaker\tfile\tline\ttext\n".
// Record i belongs to the jump-back snapshot 500 + i; the records are dropped whenever those
// snapshots are.

#include <string>
#include <string_view>
#include <vector>

#include "utility/Singleton.h"

namespace Scenario {

// Speaker markers of the backlog.
inline constexpr std::string_view HeroineSpeaker = "__heroine__";
inline constexpr std::string_view MonologueSpeaker = "__monologue__";
inline constexpr std::string_view SceneBackSpeaker = "__sceneback__";

// One record handed to the backlog screen.
struct HistoryRecord {
    std::string raw;  // the record's line with its line feed
    std::string voice;
    std::string text;  // ends with the record's line feed
    std::string speaker;
    int line = 0;
    std::string file;
};

class HistoryManager : public Utility::Singleton<HistoryManager> {
public:
    // Records per backlog page.
    static constexpr int PageSize = 4;

    HistoryManager();
    ~HistoryManager() override;

    // Appends one record. The speaker "%name%" (the heroine, whose name the player chooses) is
    // stored as "__heroine__"; in the text each pair of line feeds becomes one. A tab or line
    // feed left in any field becomes a blank, so that every call adds exactly one record.
    void AddRecord(std::string_view text, std::string_view voice, std::string_view speaker, std::string_view file,
                   int line);
    // Appends the records first .. first + 3 (fewer at the end) to the list; their number.
    int GetPage(int first, std::vector<HistoryRecord>& list) const;
    // Fills each record's fields from its raw line.
    static void SplitRecords(std::vector<HistoryRecord>& list);
    void Clear();

    const std::string& Buffer() const { return buffer_; }
    std::size_t Length() const { return buffer_.size(); }
    int Count() const { return count_; }

private:
    std::string buffer_;
    int count_ = 0;
};

}  // namespace Scenario
