#include "debug/DebugManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace Debug {
namespace {

constexpr std::size_t MaxPendingLines = 4096;

std::mutex& GlobalMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Lines logged before the manager exists.
std::deque<std::string>& Pending()
{
    static std::deque<std::string> pending;
    return pending;
}

bool StderrWanted()
{
    static const bool wanted = [] {
        const char* v = std::getenv("ZANDREL_LOG");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }();
    return wanted;
}

}  // namespace

DebugManager::DebugManager()
{
    std::lock_guard lock(GlobalMutex());
    for (std::string& line : Pending()) Append(line);
    Pending().clear();
}

DebugManager::~DebugManager() = default;

void DebugManager::Log(std::string_view text)
{
    if (StderrWanted()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    std::lock_guard lock(GlobalMutex());
    if (DebugManager* manager = GetInstance()) {
        manager->Append(text);
        return;
    }
    auto& pending = Pending();
    if (pending.size() >= MaxPendingLines) pending.pop_front();
    pending.emplace_back(text);
}

void DebugManager::Append(std::string_view text)
{
    std::lock_guard lock(mutex_);
    lines_.emplace_back(text);
}

std::vector<std::string> DebugManager::Lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace Debug
