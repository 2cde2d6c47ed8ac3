/*
 * Keeps a list of listener pointers for each message id and calls them when a message is
 * dispatched through the frame. A file-wide pointer records the newest frame built as the main
 * one. A listener is listed at most once, and a message id whose list empties loses its entry.
 * Notification runs over a copy of the list while that message is the current one.
 */
#include "platform/window/MessageFrame.h"

#include <algorithm>

namespace Platform {
namespace {
MessageFrame* mainFrame = nullptr;
}

MessageFrame::MessageFrame() { mainFrame = this; }

MessageFrame::~MessageFrame()
{
    // The lists go with the frame; the listeners belong to their owners.
    listeners_.clear();
    // Only the frame that is still main clears the pointer, so destroying an older frame after a
    // newer one leaves the newer one as main.
    if (mainFrame == this) mainFrame = nullptr;
}

MessageFrame* MessageFrame::Main() { return mainFrame; }

void MessageFrame::AddMessageListener(std::uint32_t message, IMessageListener* listener)
{
    auto& list = listeners_[message];
    if (!list) list = std::make_unique<std::vector<IMessageListener*>>();
    if (std::find(list->begin(), list->end(), listener) != list->end()) return;
    list->push_back(listener);
}

void MessageFrame::RemoveMessageListener(std::uint32_t message, IMessageListener* listener)
{
    const auto it = listeners_.find(message);
    if (it == listeners_.end()) return;
    auto& list = *it->second;
    if (std::find(list.begin(), list.end(), listener) == list.end()) return;
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    // Dropping the emptied entry makes MessageListeners return null rather than an empty list.
    if (list.empty()) listeners_.erase(it);
}

const std::vector<IMessageListener*>* MessageFrame::MessageListeners(std::uint32_t message) const
{
    const auto it = listeners_.find(message);
    return it == listeners_.end() ? nullptr : it->second.get();
}

void MessageFrame::NotifyListeners(const WindowMessage& message)
{
    const auto it = listeners_.find(message.message);
    if (it == listeners_.end()) return;
    // Saved and restored around the calls, so a listener that dispatches another message through
    // this frame leaves the outer message current again afterwards.
    const WindowMessage* outer = currentMessage_;
    currentMessage_ = &message;
    // Iterating a copy keeps adds and removes made by listeners from disturbing the loop, and a
    // listener removed meanwhile is still called this time.
    const std::vector<IMessageListener*> list = *it->second;
    for (IMessageListener* listener : list) listener->OnMessage(this, message.message, message.wParam, message.lParam);
    currentMessage_ = outer;
}

}  // namespace Platform
