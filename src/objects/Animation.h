#pragma once

// Frame animations cut from one image: an ordered list of parts, each a rectangle shown for a
// number of frames. Characters blend the current part into their composite; accessories draw
// each animation with its own board.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/Object.h"

namespace Objects {

class AnimationParts {
public:
    virtual ~AnimationParts() = default;
    int duration = 0;  // frames; a part is shown for duration + 1 updates
    Board source;
};

class Animation : public Object {
public:
    enum PlayMode { Stopped = 0, Looping = 1, Once = 2 };

    Animation() = default;
    ~Animation() override;

    int GetWidth() override { return parts.empty() ? 0 : parts.front()->source.width; }
    int GetHeight() override { return parts.empty() ? 0 : parts.front()->source.height; }
    void Initialize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override;
    void Draw() override { DrawWithParent(nullptr); }

    // The current part, or null when the index is not a valid position.
    const AnimationParts* CurrentPart() const;

    std::string imageFile;
    std::vector<std::unique_ptr<AnimationParts>> parts;
    Drawing::TextureBoard* board = nullptr;
    int playMode = Stopped;
    int currentPart = 0;
    int frameCounter = 0;
    int changed = 1;
};

using AnimationList = std::vector<std::unique_ptr<Animation>>;

// The first animation of the list whose name equals exactly, or null.
Animation* FindAnimation(std::string_view name, const AnimationList& animations);

}  // namespace Objects
