#include "debug/DebugManager.h"

#include "log/Log.h"

namespace Debug {
namespace {

std::mutex& FactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

DebugManager::WindowFactory& Factory()
{
    static DebugManager::WindowFactory factory;
    return factory;
}

}  // namespace

void DebugManager::SetWindowFactory(WindowFactory factory)
{
    std::lock_guard lock(FactoryMutex());
    Factory() = std::move(factory);
}

void DebugManager::WithWindow(const std::function<void(DebugDlg&)>& visit)
{
    std::lock_guard lock(mutex_);
    if (window_) visit(*window_);
}

DebugManager::DebugManager()
{
    // Lines written before the manager existed wait here for the window.
    Logging::Attach(*this);
}

// Once detached, no other thread can be handing this manager a line.
DebugManager::~DebugManager() { Logging::Detach(*this); }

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
        std::lock_guard global(FactoryMutex());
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
        lines_.Add(line);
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
        lines_.Clear();
    }
    // Destroyed outside the lock, as it was made.
    window.reset();
}

void DebugManager::Log(std::string_view text) { Logging::Write(text); }

void DebugManager::Keep(std::string line)
{
    if (early_.size() >= Logging::MaxKeptLines) early_.pop_front();
    early_.push_back(std::move(line));
}

void DebugManager::Receive(std::string_view text)
{
    std::lock_guard lock(mutex_);
    if (window_) {
        window_->AppendLog(text);
        lines_.Add(text);
    } else if (!opened_) {
        Keep(std::string(text));
    }
}

std::vector<std::string> DebugManager::Lines() const
{
    std::lock_guard lock(mutex_);
    if (!opened_) return {early_.begin(), early_.end()};
    return lines_.Lines();
}

}  // namespace Debug
