#pragma once

// Raw window messages for objects that want them before the frame handles them (the text entry
// reads characters and input-method compositions this way). The main frame is one of these; the
// registry sits here so that objects below the application can subscribe.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/window/Window.h"

namespace Platform {

class MessageFrame;

// Observes window messages; never consumes them.
class IMessageListener {
public:
    virtual ~IMessageListener() = default;
    // `frame` is the frame the message came through; its GetCurrentMessage() holds the message
    // (with its text) while the listener runs.
    virtual void OnMessage(MessageFrame* frame, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam) = 0;
};

class MessageFrame {
public:
    using IMessageListener = Platform::IMessageListener;

    // The newest frame becomes the main one until it goes.
    MessageFrame();
    virtual ~MessageFrame();
    MessageFrame(const MessageFrame&) = delete;
    MessageFrame& operator=(const MessageFrame&) = delete;

    // The main frame while it exists, null otherwise.
    static MessageFrame* Main();

    // A listener is listed once per message however often it is added.
    void AddMessageListener(std::uint32_t message, IMessageListener* listener);
    // Removes every occurrence; a message left without listeners loses its entry.
    void RemoveMessageListener(std::uint32_t message, IMessageListener* listener);
    // Listeners for a message; null when it has none.
    const std::vector<IMessageListener*>* MessageListeners(std::uint32_t message) const;

    // Calls the listeners of the message in list order, the message current while they run. A
    // listener may add or remove listeners meanwhile: the ones listed at the start are called.
    void NotifyListeners(const WindowMessage& message);

    // The message being dispatched now (its text for characters and compositions), or null.
    const WindowMessage* GetCurrentMessage() const { return currentMessage_; }

protected:
    const WindowMessage* currentMessage_ = nullptr;

private:
    std::map<std::uint32_t, std::unique_ptr<std::vector<IMessageListener*>>> listeners_;
};

}  // namespace Platform
