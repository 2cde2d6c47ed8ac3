#include "debug/DebugManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The manager that Log may hand lines to; set and cleared under the global mutex so that a line
// logged from another thread never reaches a manager being destroyed.
DebugManager*& Live()
{
    static DebugManager* live = nullptr;
    return live;
}

void Keep(std::deque<std::string>& lines, std::string_view text)
{
    if (lines.size() >= MaxPendingLines) lines.pop_front();
    lines.emplace_back(text);
}

bool StderrWanted()
{
    static const bool wanted = [] {
        const char* v = std::getenv("ZANDREL_LOG");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }();
    return wanted;
}

DebugManager::WindowFactory& Factory()
{
    static DebugManager::WindowFactory factory;
    return factory;
}

}  // namespace

void DebugManager::SetWindowFactory(WindowFactory factory)
{
    std::lock_guard lock(GlobalMutex());
    Factory() = std::move(factory);
}

void DebugManager::WithWindow(const std::function<void(DebugDlg&)>& visit)
{
    std::lock_guard lock(mutex_);
    if (window_) visit(*window_);
}

DebugManager::DebugManager()
{
    std::lock_guard lock(GlobalMutex());
    early_.swap(Pending());
    Live() = this;
}

DebugManager::~DebugManager()
{
    std::lock_guard lock(GlobalMutex());
    if (Live() == this) Live() = nullptr;
}

void DebugManager::Open(int debugWindow, WatchSource systemVariables, WatchSource playVariables)
{
    if (debugWindow == 0) {
        std::lock_guard lock(mutex_);
        opened_ = true;
        early_.clear();
        return;
    }
    // Made outside the lock: making a window may log, and those lines are kept for it.
    WindowFactory factory;
    {
        std::lock_guard global(GlobalMutex());
        factory = Factory();
    }
    std::unique_ptr<DebugDlg> window;
    if (factory) window = factory(systemVariables, playVariables);
    if (!window) window = std::make_unique<DebugDlg>(std::move(systemVariables), std::move(playVariables));

    std::lock_guard lock(mutex_);
    opened_ = true;
    window_ = std::move(window);
    for (const std::string& line : early_) {
        window_->AppendLog(line);
        lines_.push_back(line);
    }
    early_.clear();
    window_->Refresh();
}

void DebugManager::CloseWindow()
{
    std::unique_ptr<DebugDlg> window;
    {
        std::lock_guard lock(mutex_);
        window = std::move(window_);
        lines_.clear();
    }
    // Destroyed outside the lock, as it was made.
    window.reset();
}

void DebugManager::Log(std::string_view text)
{
    if (StderrWanted()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    std::lock_guard lock(GlobalMutex());
    if (DebugManager* manager = Live()) {
        manager->Append(text);
        return;
    }
    Keep(Pending(), text);
}

void DebugManager::Append(std::string_view text)
{
    std::lock_guard lock(mutex_);
    if (window_) {
        window_->AppendLog(text);
        lines_.emplace_back(text);
    } else if (!opened_) {
        Keep(early_, text);
    }
}

std::vector<std::string> DebugManager::Lines() const
{
    std::lock_guard lock(mutex_);
    if (!opened_) return {early_.begin(), early_.end()};
    return lines_;
}

}  // namespace Debug
