#pragma once

// Counting what a component logged: the log folds a line repeated at once into
// "… repeated N times", so a count of lines alone undercounts a line that came twice in a row.

#include <functional>
#include <string>
#include <vector>

#include "log/Log.h"

namespace TestSupport {

// How many times a line that `matches` was logged, its folded repeats included. Flushes the log
// first, so that a count still held back is written.
inline int CountLogged(const std::function<std::vector<std::string>()>& lines,
                       const std::function<bool(const std::string&)>& matches)
{
    Logging::Flush();
    static const std::string folded = "\u2026 repeated ";
    int count = 0;
    bool lastMatched = false;
    for (const std::string& line : lines()) {
        if (line.rfind(folded, 0) == 0) {
            if (lastMatched) count += std::stoi(line.substr(folded.size()));
            continue;
        }
        lastMatched = matches(line);
        count += lastMatched ? 1 : 0;
    }
    return count;
}

}  // namespace TestSupport
