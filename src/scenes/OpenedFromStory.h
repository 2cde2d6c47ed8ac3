#pragma once

// What a screen opened over the story may take from it when the message window's button opens
// it. A screen that needs one of these implements the interface; the story hands nothing to
// screens that do not.

#include <memory>
#include <string>

#include "objects/BoardObject.h"

namespace Scenes {

class IOpenedFromStory {
public:
    virtual ~IOpenedFromStory() = default;
    // The save and load screen: 0 save, 1 load.
    virtual void SetOpenMode(int mode) {}
    // A picture of the story as it stood, drawn under the screen's own layout (the backlog and
    // the quick-load list); the screen owns it.
    virtual void SetBackdrop(std::unique_ptr<Objects::BoardObject> backdrop) {}
    // The event-picture viewer: the picture on screen and its display order; opened from the
    // story it goes back at once and starts in its click mode.
    virtual void ShowStoryEventPicture(const std::string& eventName, int displayOrder) {}
};

}  // namespace Scenes
