#pragma once

// The status screen: the heroine's affection towards each of the eight heroes as gauges that
// count up from 0 to the current play's values each time the screen opens.

#include <array>

#include "controls/CharacterStatus.h"
#include "scenes/Scene.h"

namespace Scenes {

class StatusScene : public Scene {
public:
    // The play variable behind each gauge, by gauge index.
    static const std::array<const char*, 8> AffectionVariables;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;

    std::array<Controls::CharacterStatus, 8> gauges;
};

}  // namespace Scenes
