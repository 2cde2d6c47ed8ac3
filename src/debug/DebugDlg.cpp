/*
 * Holds what the debug window shows: a bounded log, the executing script file and line as strings,
 * and two sets of three watch rows. The watch values are read from the two sources given to the
 * constructor. Variable names are fetched and sorted once, at construction. Refresh then re-reads
 * every watched value from its source.
 */
#include "debug/DebugDlg.h"

#include <algorithm>

namespace {

std::vector<std::string> SortedNames(const Debug::WatchSource& source)
{
    // A source with no names function gives an empty, and so sorted, list.
    std::vector<std::string> names = source.names ? source.names() : std::vector<std::string>{};
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

DebugDlg::DebugDlg(Debug::WatchSource systemVariables, Debug::WatchSource playVariables)
    : systemSource_(std::move(systemVariables)), playSource_(std::move(playVariables))
{
    systemNames_ = SortedNames(systemSource_);
    playNames_ = SortedNames(playSource_);
}

void DebugDlg::AppendLog(std::string_view text) { log_.Add(text); }

void DebugDlg::ClearLog() { log_.Clear(); }

// Asking for one line more than are kept makes Last add the dropped-count line whenever lines were
// dropped.
std::string DebugDlg::LogText() const { return LogTail(log_.Kept() + 1); }

std::string DebugDlg::LogTail(std::size_t lines) const
{
    std::string text;
    for (const std::string& line : log_.Last(lines)) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void DebugDlg::ShowExecutingLine(const std::string& scriptFile, int line)
{
    executingFile_ = scriptFile;
    // The line number is stored as text, so the window shows it as it is.
    executingLine_ = std::to_string(line);
}

void DebugDlg::SelectSystemWatch(int row, const std::string& name)
{
    // Rows outside 0 to 2 are ignored.
    if (row >= 0 && row < WatchRows) systemRows_[static_cast<std::size_t>(row)].name = name;
}

void DebugDlg::SelectPlayWatch(int row, const std::string& name)
{
    if (row >= 0 && row < WatchRows) playRows_[static_cast<std::size_t>(row)].name = name;
}

void DebugDlg::RefreshRows(std::array<WatchRow, WatchRows>& rows, const Debug::WatchSource& source)
{
    for (WatchRow& row : rows) {
        int value = 0;
        // A row with no name, a source with no lookup and a failed lookup all show 0.
        if (!row.name.empty() && source.lookup && !source.lookup(row.name, value)) value = 0;
        row.value = std::to_string(value);
    }
}

void DebugDlg::Refresh()
{
    RefreshRows(systemRows_, systemSource_);
    RefreshRows(playRows_, playSource_);
}
