/*
 * Keeps a deque of lines capped at MaxLines. Add drops and counts the oldest line once the deque
 * is full. Last and Lines put one line reporting that count first, when the request reaches past
 * the kept lines. Clear resets both the lines and the count.
 */
#include "debug/KeptLines.h"

#include <algorithm>

namespace Debug {

void KeptLines::Add(std::string_view line)
{
    if (lines_.size() >= MaxLines) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.emplace_back(line);
}

void KeptLines::Clear()
{
    lines_.clear();
    dropped_ = 0;
}

std::string KeptLines::DroppedLine() const
{
    return "DebugLog: " + std::to_string(dropped_) + (dropped_ == 1 ? " earlier line" : " earlier lines") +
           " dropped; the last " + std::to_string(MaxLines) + " are kept.";
}

// A count of size plus 1 always exceeds the kept lines, so the count line appears whenever
// anything was dropped.
std::vector<std::string> KeptLines::Lines() const { return Last(lines_.size() + 1); }

std::vector<std::string> KeptLines::Last(std::size_t count) const
{
    std::vector<std::string> out;
    const std::size_t kept = std::min(count, lines_.size());
    out.reserve(kept + 1);
    // With 10000 lines kept and 5 dropped, Last(3) gives three lines and no count line, while
    // Last(10001) gives the count line and all 10000.
    if (dropped_ > 0 && count > kept) out.push_back(DroppedLine());
    out.insert(out.end(), lines_.end() - static_cast<std::ptrdiff_t>(kept), lines_.end());
    return out;
}

}  // namespace Debug
