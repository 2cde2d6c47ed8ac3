/*
 * Runs a touch game over areas read from the game database's skinship table for the set named by
 * areaSetName. Enter loads the areas, closes the current window, puts a start marker at each
 * area's centre and plays the start sound. A left click inside an area closes the markers, starts
 * glitter at the click, stores the area's value in the variable named like the set, plays the
 * click sound and notes the time. Update holds the state until GlitterMilliseconds have passed
 * since the last touch and the glitter is idle again; with no areas it gives StatePlaying at once.
 * Leave drops the areas and markers.
 */
#include "scenario/SkinshipState.h"

#include <cstdint>

#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "input/MouseDecorater.h"
#include "io/DataBaseManager.h"
#include "platform/system/Clock.h"
#include "scenario/ScenarioScene.h"
#include "setting/SettingManager.h"
#include "sqlite/Connection.h"
#include "utility/Saturate.h"
#include "variable/VariableManager.h"

namespace Scenario {

namespace {

// The sound kind handed to SoundManager::Load for both the start and the click sound.
constexpr int SoundSe = 1;
// The open state the current window is given on entry.
constexpr int WindowClosing = 2;

}  // namespace

SkinshipState::SkinshipState()
{
    // Glitter starts idle and hidden; Enter sets it back to this on every start, and a touch
    // overrides it.
    glitter_.spawnState = Effects::GlitterFlower::SpawnIdle;
    glitter_.spawnRange = 5;
    glitter_.kind = 0;
    glitter_.speed = 2.0f;
    glitter_.visible = 0;
}

SkinshipState::~SkinshipState()
{
    // Markers are finalized before the vector drops them, here and in Leave.
    ClearMarkers();
    glitter_.Finalize();
}

std::vector<TouchArea> SkinshipState::LoadAreas(SQLite::Connection& gameDb, const std::string& setName)
{
    std::vector<TouchArea> areas;
    auto statement = gameDb.Prepare("SELECT x, y, width, height, value FROM skinship WHERE name = ? ");
    // A failed prepare or bind gives no areas, and Enter then ends the game at once.
    if (statement == nullptr || !statement->BindText(1, setName)) return areas;
    while (statement->StepRow()) {
        bool complete = true;
        for (int column = 0; column < 5; ++column) complete = complete && !statement->ColumnIsNull(column);
        // Reading stops at the first row with any null column, so rows after it are dropped too.
        if (!complete) break;
        const int x = statement->ColumnInt(0);
        const int y = statement->ColumnInt(1);
        // Edges far outside any screen are held at the ends of an int rather than left to overflow.
        const int right = Utility::SaturateCast<int>(std::int64_t{x} + statement->ColumnInt(2));
        const int bottom = Utility::SaturateCast<int>(std::int64_t{y} + statement->ColumnInt(3));
        areas.push_back({x, y, right, bottom, statement->ColumnInt(4)});
    }
    return areas;
}

void SkinshipState::Enter(IScenarioScene& scene)
{
    touched_ = false;
    touchTime_ = 0;
    glitter_.visible = 0;
    glitter_.spawnState = Effects::GlitterFlower::SpawnIdle;
    ClearMarkers();

    // An explicitly given connection wins; otherwise the database manager's game database is used.
    // A missing or closed database gives no areas.
    SQLite::Connection* db = gameDb;
    if (db == nullptr) {
        if (auto* databases = IO::DataBaseManager::GetInstance()) db = &databases->GetGameDb();
    }
    areas_ = db != nullptr && db->IsOpen() ? LoadAreas(*db, areaSetName) : std::vector<TouchArea>{};
    // The window is told to close, and Skinship passes mouse moves to it only when it takes input.
    if (IStoryWindow* window = scene.GetCurrentTextBox()) window->SetOpenState(WindowClosing);
    for (const TouchArea& area : areas_) {
        auto marker = std::make_unique<Effects::SkinshipStartEffect>();
        marker->name = "スキンシップ開始";
        // The centre uses integer halves. For example, left 100 and right 301 give 100 + 201 / 2 =
        // 300.
        marker->pointX = area.left + (area.right - area.left) / 2;
        marker->pointY = area.top + (area.bottom - area.top) / 2;
        marker->Initialize();
        markers_.push_back(std::move(marker));
    }
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    // The start sound plays only when settings exist and name a sound; PlaySe skips an empty name.
    if (settings != nullptr) PlaySe(settings->skinship.startSe);
    // Nothing could ever be touched: rather than hold the story for good, it goes on.
    nothingToTouch_ = areas_.empty();
    // The log names the set, so an unknown or empty set name shows here.
    if (nothingToTouch_) Debug::DebugManager::Log("<skinship>：タッチ範囲がありません。(" + areaSetName + ")");
}

void SkinshipState::Leave(IScenarioScene&)
{
    areas_.clear();
    ClearMarkers();
}

void SkinshipState::ClearMarkers()
{
    for (auto& marker : markers_) marker->Finalize();
    markers_.clear();
}

int SkinshipState::Update(IScenarioScene&)
{
    glitter_.Update();
    // StateSkinship keeps the conductor here; the glitter has already been updated for this frame
    // and the markers are updated after the decision.
    int result = StateSkinship;
    if (nothingToTouch_) {
        result = StatePlaying;
    } else if (touched_) {
        // For example, a touch at 5000 ms reaches 1000 ms at 6000. Then the glitter is told to
        // stop and touchTime_ is zeroed, so this branch runs once per touch.
        if (touchTime_ != 0 && Platform::timeGetTime() - touchTime_ >= GlitterMilliseconds) {
            glitter_.spawnState = Effects::GlitterFlower::Stopping;
            touchTime_ = 0;
        }
        // The story goes on only after the glitter's own update has brought spawnState back to
        // SpawnIdle. A new touch first sets touchTime_ and Spawning again and so extends the wait.
        if (touchTime_ == 0 && glitter_.spawnState == Effects::GlitterFlower::SpawnIdle) result = StatePlaying;
    }
    for (auto& marker : markers_) marker->Update();
    return result;
}

void SkinshipState::Draw(IScenarioScene&)
{
    for (auto& marker : markers_) marker->Draw();
    glitter_.Draw();
}

const TouchArea* SkinshipState::HitTest(const Input::Point& point) const
{
    // Areas are tried in table order, so where areas overlap the first one read takes the click.
    for (const TouchArea& area : areas_) {
        if (area.Contains(point.x, point.y)) return &area;
    }
    return nullptr;
}

void SkinshipState::ShowHandCursor()
{
    if (auto* cursor = Input::MouseDecorater::GetInstance()) cursor->SetKind(Input::Hand);
}

void SkinshipState::PlaySe(const std::string& name)
{
    Audio::SoundManager* sounds = Audio::SoundManager::GetInstance();
    // Nothing plays when there is no sound manager, no name, or the sound cannot be loaded.
    if (sounds == nullptr || name.empty()) return;
    if (sounds->Load(name, SoundSe)) sounds->Play(name, 0);
}

void SkinshipState::OnLeftButtonDown(IScenarioScene&, Input::Point& point)
{
    const TouchArea* area = HitTest(point);
    // Clicks outside every area are ignored; they neither close the markers nor count as a touch.
    if (area == nullptr) return;
    ShowHandCursor();
    // Every marker closes, not only the touched one.
    for (auto& marker : markers_) marker->phase = Effects::SkinshipStartEffect::Closing;
    glitter_.kind = 1;
    // The glitter source is set 32 pixels left of and above the click.
    glitter_.sourceX = static_cast<float>(point.x - 32);
    glitter_.sourceY = static_cast<float>(point.y - 32);
    glitter_.spawnRange = 15;
    glitter_.spawnState = Effects::GlitterFlower::Spawning;
    glitter_.speed = 3.0f;
    glitter_.visible = 1;
    // The play variable takes the set's name, so a later touch in another area of the same set
    // overwrites the value.
    if (auto* variables = Variable::VariableManager::GetInstance()) variables->Set(areaSetName, area->value);
    if (const Setting::SettingManager* settings = Setting::SettingManager::GetInstance())
        PlaySe(settings->skinship.clickSe);
    touched_ = true;
    // 0 means "told to stop": a touch at clock 0 counts from 1 ms later.
    touchTime_ = Platform::timeGetTime();
    if (touchTime_ == 0) touchTime_ = 1;
}

void SkinshipState::OnMouseMove(IScenarioScene& scene, Input::Point& point)
{
    // The hand cursor is set only over an area; moves elsewhere leave the cursor as it is.
    if (HitTest(point) != nullptr) ShowHandCursor();
    IStoryWindow* window = scene.GetCurrentTextBox();
    if (window != nullptr && !window->InputOff()) window->OnMouseMove(point);
}

}  // namespace Scenario
