#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "utility/Singleton.h"

namespace Debug {

// The engine's log. Every component reports its failures with DebugManager::Log; the lines reach
// the debug window when the settings ask for it, and stderr when ZANDREL_LOG=1 is set.
// Lines logged before the manager exists are kept (up to a bound) and handed to it when it starts.
class DebugManager : public Utility::Singleton<DebugManager> {
public:
    DebugManager();
    ~DebugManager() override;

    // Safe from any thread and before the manager exists.
    static void Log(std::string_view text);

    // Every line received so far, oldest first (the debug window's log).
    std::vector<std::string> Lines() const;

private:
    void Append(std::string_view text);

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace Debug
