#pragma once

// The story's touch mini-game: the message window closes, a marker shows on every touch area of
// the named set, and the story waits for a click inside one. The touched area's value goes into
// the play variable named like the set, glitter rises from the click, and a second after the
// last touch, once the glitter has died away, the story goes on (and may branch on the value).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/TouchEffects.h"
#include "scenario/ScenarioStates.h"

namespace SQLite {
class Connection;
}

namespace Scenario {

// One touch area in game screen pixels: left and top inside, right and bottom outside.
struct TouchArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int value = 0;
    bool Contains(int px, int py) const { return left <= px && px < right && top <= py && py < bottom; }
};

class SkinshipState : public IScenarioState {
public:
    // How long the glitter keeps rising after a touch.
    static constexpr std::uint32_t GlitterMilliseconds = 1000;

    SkinshipState();
    ~SkinshipState() override;

    void Enter(IScenarioScene& scene) override;
    void Leave(IScenarioScene& scene) override;
    int Update(IScenarioScene& scene) override;
    // Reading modes do not play the game for the player.
    int UpdateAuto(IScenarioScene& scene) override { return Update(scene); }
    int UpdateSkip(IScenarioScene& scene) override { return Update(scene); }
    void Draw(IScenarioScene& scene) override;
    void OnLeftButtonDown(IScenarioScene& scene, Input::Point& point) override;
    void OnMouseMove(IScenarioScene& scene, Input::Point& point) override;

    // The areas of a set, in the order the table gives them; none when the query fails.
    static std::vector<TouchArea> LoadAreas(SQLite::Connection& gameDb, const std::string& setName);

    // Written by the skinship tag: the set (and play variable) name and the no-thanks flag.
    std::string areaSetName;
    int noThankYou = 1;
    // The game database the areas come from; null: the database manager's.
    SQLite::Connection* gameDb = nullptr;

    const std::vector<TouchArea>& Areas() const { return areas_; }
    const std::vector<std::unique_ptr<Effects::SkinshipStartEffect>>& Markers() const { return markers_; }
    const Effects::GlitterFlower& Glitter() const { return glitter_; }
    bool Touched() const { return touched_; }

private:
    const TouchArea* HitTest(const Input::Point& point) const;
    void ClearMarkers();
    static void ShowHandCursor();
    static void PlaySe(const std::string& name);

    std::vector<TouchArea> areas_;
    std::vector<std::unique_ptr<Effects::SkinshipStartEffect>> markers_;
    bool touched_ = false;
    std::uint32_t touchTime_ = 0;
    // No area to touch: the game ends as soon as it has started.
    bool nothingToTouch_ = false;
    Effects::GlitterFlower glitter_;
};

}  // namespace Scenario
