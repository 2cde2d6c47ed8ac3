#pragma once

// The newest lines of a log, at most MaxLines of them: a script that fails a line every frame
// must not grow the log without end. Older lines are dropped and counted, and the count stands as
// one line before the kept ones.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace Debug {

class KeptLines {
public:
    static constexpr std::size_t MaxLines = 10000;

    void Add(std::string_view line);
    void Clear();

    // Lines added and still kept, the count's line not included.
    std::size_t Kept() const { return lines_.size(); }

    // The count's line (once lines were dropped), then every kept line, oldest first.
    std::vector<std::string> Lines() const;
    // Those of the last `count` lines that are kept, oldest first; the count's line when fewer
    // than `count` lines are kept.
    std::vector<std::string> Last(std::size_t count) const;

private:
    std::string DroppedLine() const;

    std::deque<std::string> lines_;
    std::size_t dropped_ = 0;
};

}  // namespace Debug
