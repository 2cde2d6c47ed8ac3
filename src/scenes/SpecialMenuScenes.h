#pragma once

// The extras menu, which opens the extra screens (two of them only once the player has reached an
// ending), and the information screen, whose buttons open web pages named in the settings.

#include <array>
#include <map>
#include <string>

#include "scenes/Scene.h"

namespace Scenes {

class SpecialMenuScene : public Scene {
public:
    // The ending flags (system variables) tested for the unlock, in order.
    static const std::array<const char*, 18> EndingFlags;
    // The buttons that stay disabled until an ending has been reached.
    static const std::array<const char*, 2> LockedButtons;

    void Initialize() override;
    void Render() override;
    void Back(Controls::Control* sender) override;

    void OnMenuClicked(Controls::Control* sender);
    // Whether any ending flag exists and is above 0.
    static bool AnyEndingReached();

    std::map<std::string, std::string> menuTargets;
};

class SpecialInformationScene : public Scene {
public:
    static const std::array<const char*, 5> LinkButtons;

    void Initialize() override;
    void Render() override;

    void OnLinkClicked(Controls::Control* sender);

    std::map<std::string, std::string> linkTargets;
};

}  // namespace Scenes
