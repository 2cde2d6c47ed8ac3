/*
 * Keeps the backlog as one growing string with one line per record and five tab-separated fields:
 * voice, speaker, file, line number and text. AddRecord turns tabs and line feeds inside each
 * field into spaces, so only its own separators remain. GetPage counts line feeds to cut out a
 * page, and SplitRecords cuts each line back into fields. The constructor clears the history
 * whenever backlog snapshots are dropped.
 */
#include "scenario/HistoryManager.h"

#include <algorithm>

#include "io/BacklogSnapshots.h"
#include "scenario/Element.h"

namespace Scenario {
namespace {

void AppendField(std::string& out, std::string_view field)
{
    for (const char c : field) out.push_back(c == '\t' || c == '\n' ? ' ' : c);
}

// Each pair of line feeds becomes one, left to right without overlap.
std::string JoinLineFeedPairs(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        // For "a\n\nb" this gives "a\nb", which AppendField then stores as "a b".
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

}  // namespace

HistoryManager::HistoryManager()
{
    // The listener looks the instance up when it runs instead of holding this, and does nothing
    // when there is none.
    IO::SetBacklogSnapshotsDroppedListener([] {
        if (auto* history = GetInstance()) history->Clear();
    });
}

HistoryManager::~HistoryManager() = default;

void HistoryManager::AddRecord(std::string_view text, std::string_view voice, std::string_view speaker,
                               std::string_view file, int line)
{
    AppendField(buffer_, voice);
    buffer_.push_back('\t');
    // The "%name%" placeholder is stored as HeroineSpeaker.
    AppendField(buffer_, speaker == "%name%" ? HeroineSpeaker : speaker);
    buffer_.push_back('\t');
    AppendField(buffer_, file);
    buffer_.push_back('\t');
    buffer_ += std::to_string(line);
    buffer_.push_back('\t');
    AppendField(buffer_, JoinLineFeedPairs(text));
    buffer_.push_back('\n');
    ++count_;
}

int HistoryManager::GetPage(int first, std::vector<HistoryRecord>& list) const
{
    // With count_ 5 and first 3, at most 2 records come back; a first at or past count_ gives 0.
    const int size = std::min(PageSize, count_ - first);
    if (size <= 0 || first < 0) return 0;
    std::size_t at = 0;
    // This relies on every record ending in exactly one line feed, as AddRecord guarantees.
    for (int skipped = 0; skipped < first; ++skipped) at = buffer_.find('\n', at) + 1;
    std::vector<HistoryRecord> page;
    for (int i = 0; i < size; ++i) {
        const std::size_t end = buffer_.find('\n', at);
        HistoryRecord record;
        // The raw text keeps its closing line feed, so the text field ends with it.
        record.raw = buffer_.substr(at, end - at + 1);
        page.push_back(std::move(record));
        at = end + 1;
    }
    SplitRecords(page);
    for (auto& record : page) list.push_back(std::move(record));
    return size;
}

void HistoryManager::SplitRecords(std::vector<HistoryRecord>& list)
{
    for (auto& record : list) {
        const std::string& raw = record.raw;
        std::size_t tabs[4];
        std::size_t found = 0;
        // At most four tabs are looked for; anything after the fourth belongs to the text.
        for (std::size_t at = 0; found < 4 && (at = raw.find('\t', at)) != std::string::npos; ++at) tabs[found++] = at;
        if (found == 0) {
            record.text = raw;
            continue;
        }
        // Fields whose tab is missing stay empty; the text follows the fourth tab.
        auto field = [&](std::size_t index) -> std::string {
            if (index >= found) return {};
            const std::size_t begin = index == 0 ? 0 : tabs[index - 1] + 1;
            return raw.substr(begin, tabs[index] - begin);
        };
        record.voice = field(0);
        record.speaker = field(1);
        record.file = field(2);
        record.line = ScanDecimal(field(3));
        record.text = found == 4 ? raw.substr(tabs[3] + 1) : std::string();
    }
}

void HistoryManager::Clear()
{
    buffer_.clear();
    // This asks the string to give back the memory of a long backlog.
    buffer_.shrink_to_fit();
    count_ = 0;
}

}  // namespace Scenario
