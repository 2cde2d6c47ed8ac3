// The screen effects on the real engine's story screen, headless GL and the clock in the test's
// hand. First the sample "effects" script as a player sees it: a mask transition half way shows
// both pictures, the lamps brighten the room they stand in, and the touch game ends with a click
// in an area, sparkles rising from it and the story branching on the area's value. Then every
// registered effect name through the story's own `effect` tag: each lands on its layer and ends,
// the transitions hold and release the story, the lasting ones go into a save slot and come back
// when it is loaded, and the ones that never end go when the script clears them. A save taken
// mid-shake keeps the stage where it rests; a slot saved mid-fade settles alike whether it is
// loaded with the story current, from the load screen or from the quick-load screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "drawing/Texture.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "effects/EffectSupport.h"
#include "effects/ExchangeEffects.h"
#include "effects/LampEffects.h"
#include "drawing/Vertex.h"
#include "io/DataBaseManager.h"
#include "objects/BoardObject.h"
#include "objects/ObjectManager.h"
#include "scenario/Element.h"
#include "scenario/SaveManager.h"
#include "scenario/SkinshipState.h"
#include "scenes/QuickLoadScene.h"
#include "scenes/SaveLoadScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "setting/SettingManager.h"
#include "utility/SharedConstants.h"
#include "variable/VariableManager.h"

namespace {

Scenes::ScenarioScene* Story()
{
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    return scenes != nullptr ? dynamic_cast<Scenes::ScenarioScene*>(scenes->current) : nullptr;
}

int StoryState()
{
    Scenes::ScenarioScene* story = Story();
    return story != nullptr ? story->conductor.stateId : -1;
}

// Every effect on the story's layers now, with the layer it stands on.
struct Placed {
    Effects::Effect* effect;
    int layer;
};
std::vector<Placed> StageEffects()
{
    std::vector<Placed> found;
    Scenes::ScenarioScene* story = Story();
    if (story == nullptr) return found;
    for (int layer = 0; layer < LayerCount; ++layer) {
        std::vector<Objects::Object*> list;
        story->objectManager.GetLayerObjects(layer, list);
        for (Objects::Object* object : list)
            if (auto* effect = dynamic_cast<Effects::Effect*>(object)) found.push_back({effect, layer});
    }
    return found;
}

// The layers that hold an effect of that name (empty when none does).
std::vector<int> LayersOf(const std::string& name)
{
    std::vector<int> layers;
    for (const Placed& placed : StageEffects())
        if (placed.effect->name == name) layers.push_back(placed.layer);
    return layers;
}

int ObjectCount()
{
    int count = 0;
    if (Scenes::ScenarioScene* story = Story()) {
        for (int layer = 0; layer < LayerCount; ++layer) {
            std::vector<Objects::Object*> list;
            story->objectManager.GetLayerObjects(layer, list);
            count += static_cast<int>(list.size());
        }
    }
    return count;
}

bool StoryInputOff()
{
    Scenes::ScenarioScene* story = Story();
    Objects::TextBox* box = story != nullptr ? story->CurrentTextBox() : nullptr;
    return box != nullptr && box->scriptHidden != 0;
}

// The story's own script goes no further: from here the test hands its conductor one tag at a
// time, which the playing state runs through the registered command as it would a script's.
void HaltScript(Scenes::ScenarioScene& story)
{
    story.conductor.Stop();
    story.conductor.stateId = Scenario::StatePlaying;
}

using Attributes = std::initializer_list<std::pair<const char*, std::string>>;

// A tag queued for the story: the next frame runs it.
void QueueTag(const std::string& tag, Attributes attributes)
{
    auto element = std::make_unique<Scenario::Element>(tag, 0);
    for (const auto& [name, value] : attributes)
        if (!value.empty()) element->SetAttribute(name, value);
    Story()->conductor.frontQueue.PushBack(std::move(element));
}

// One tag for the story, run in the next frame (after the objects' update, as a script's tags).
void RunTag(E2e::GameHarness& game, const std::string& tag, Attributes attributes)
{
    QueueTag(tag, attributes);
    game.AdvanceFrames(1);
}

void StartEffect(E2e::GameHarness& game, const std::string& name, const std::string& argument,
                 const std::string& position)
{
    RunTag(game, "effect", {{"name", name}, {"argument", argument}, {"position", position}});
}

// Frames until `done` holds; false after `maxFrames`.
template <class Done>
bool AdvanceUntil(E2e::GameHarness& game, int maxFrames, Done done)
{
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        game.AdvanceFrames(1);
    }
    return done();
}

std::multiset<std::vector<std::string>> SavedEffectRows(int slot)
{
    std::multiset<std::vector<std::string>> rows;
    auto statement = IO::DataBaseManager::GetInstance()->GetSaveDb().Prepare(
        "SELECT position, classname, argument FROM effectdata WHERE playdata_id = ?");
    if (!statement || !statement->BindInt(1, slot)) return rows;
    while (statement->StepRow())
        rows.insert({statement->ColumnText(0), statement->ColumnText(1), statement->ColumnText(2)});
    return rows;
}

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// A board's picture as its texture holds it (bytes B, G, R, A per texel).
E2e::Picture PictureOf(const Drawing::TextureBoard* board)
{
    E2e::Picture picture;
    if (board == nullptr || !board->texture || !board->texture->texture) return picture;
    Platform::Graphics::Texture& texture = *board->texture->texture;
    Platform::Graphics::LockedRect rect;
    if (!texture.Lock(&rect)) return picture;
    picture.width = texture.Width();
    picture.height = texture.Height();
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = rect.bits + static_cast<std::ptrdiff_t>(y) * rect.pitch;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* t = row + x * 4;
            picture.pixels.push_back(std::uint32_t{t[3]} << 24 | std::uint32_t{t[2]} << 16 | std::uint32_t{t[1]} << 8 | t[0]);
        }
    }
    texture.Unlock();
    return picture;
}

// The sample story on the test screen: the test screen hands over to the story at once.
bool StartStory(E2e::GameHarness& game, const std::string& script)
{
    Setting::SettingManager::GetInstance()->system.startScriptFile = script;
    game.ShowScene("TestScene");
    return game.AdvanceUntilScene("ScenarioScene", 10);
}

TEST(EffectsWalk, TheSampleScriptShowsAMaskRevealLampsAndATouchGameThatBranches)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(StartStory(game, "effects"));

    const E2e::Picture cover = E2e::SamplePicture("Texture/Effect/画面転換/screen.png");
    const E2e::Picture maskPicture = E2e::SamplePicture("Texture/Effect/画面転換/mask.png");
    const E2e::Picture room = E2e::SamplePicture("Texture/Background/room.png");
    const E2e::Picture smallGlow = E2e::SamplePicture("Texture/Effect/背景ランプ/fire01.png");
    const E2e::Picture largeGlow = E2e::SamplePicture("Texture/Effect/背景ランプ/fire02.png");
    std::set<std::string> seen;
    bool lampsChecked = false;
    bool maskChecked = false;
    int maskFrames = 0;  // frames seen in the start phase: the first one before its first step
    for (int frame = 0; frame < 20000 && StoryState() != Scenario::StateSkinship; ++frame) {
        game.AdvanceFrames(1);
        for (const Placed& placed : StageEffects()) {
            Effects::Effect* effect = placed.effect;
            seen.insert(effect->name);
            auto* lamps = dynamic_cast<Effects::BgLampEffect*>(effect);
            if (lamps != nullptr && !lampsChecked) {
                // Additive glows: at each lamp's centre the frame is the room plus the glow
                // tinted by the lamp's colour (what lies below shows through, only brighter),
                // unless a character stands in front of the lamp.
                const E2e::Picture screen = game.Screen();
                int checked = 0;
                for (const auto& lamp : lamps->records) {
                    if (lamp.board == nullptr || !lamp.board->vertex) continue;
                    const int half = Effects::BoardWidth(lamp.board) / 2;
                    const int x = lamp.board->x + half;
                    const int y = lamp.board->y + half;
                    const std::uint32_t below = room.At(x, y);
                    const std::uint32_t shown = screen.At(x, y);
                    bool covered = false;
                    for (int shift = 0; shift < 24; shift += 8) covered = covered || Channel(shown, shift) + 3 < Channel(below, shift);
                    if (covered) continue;
                    // Every glow that reaches this pixel adds to it (neighbouring lamps overlap).
                    double added[3] = {0, 0, 0};
                    for (const auto& other : lamps->records) {
                        const int size = Effects::BoardWidth(other.board);
                        const E2e::Picture& picture = size == smallGlow.width ? smallGlow : largeGlow;
                        const int u = x - other.board->x;
                        const int v = y - other.board->y;
                        if (u < 0 || v < 0 || u >= size || v >= size) continue;
                        const std::uint32_t texel = picture.At(u, v);
                        const double weight = Channel(texel, 24) / 255.0 * Effects::BoardAlpha(other.board) / 255.0;
                        for (int c = 0; c < 3; ++c)
                            added[c] += Channel(texel, c * 8) * Channel(other.board->vertex->colors[0], c * 8) / 255.0 * weight;
                    }
                    for (int c = 0; c < 3; ++c) {
                        EXPECT_NEAR(Channel(shown, c * 8), std::min(255.0, Channel(below, c * 8) + added[c]), 4.0)
                            << "lamp at (" << lamp.board->x << ", " << lamp.board->y << "), channel " << c;
                    }
                    ++checked;
                }
                EXPECT_GE(checked, 3) << "of " << lamps->records.size() << " lamps in sight";
                lampsChecked = true;
            }
            auto* mask = dynamic_cast<Effects::ScreenExchangeEffect*>(effect);
            if (mask != nullptr && !maskChecked && mask->mode == Effects::ExchangeEffect::StartPhase &&
                Effects::EffectManager::GetInstance()->currentTransition != nullptr && ++maskFrames == 9) {
                // Eight steps in: where the mask is bright the cover shows whole; where it is
                // dark the frozen screen still shows through a cover of alpha green + 80.
                const E2e::Picture screen = game.Screen();
                EXPECT_LT(E2e::MeanDifference(screen, cover, {960, 520, 60, 50}), 4.0);
                const E2e::Picture frozen = PictureOf(mask->captureBoard);
                ASSERT_EQ(frozen.width, 1024);
                E2e::Picture midway = frozen;
                for (int y = 0; y < 40; ++y) {
                    for (int x = 0; x < 60; ++x) {
                        const double a = std::min(255, Channel(maskPicture.At(x, y), 8) + 80) / 255.0;
                        std::uint32_t blended = 0xFF000000u;
                        for (int shift = 0; shift < 24; shift += 8) {
                            const double v = Channel(cover.At(x, y), shift) * a + Channel(frozen.At(x, y), shift) * (1 - a);
                            blended |= static_cast<std::uint32_t>(v + 0.5) << shift;
                        }
                        midway.pixels[static_cast<std::size_t>(y) * midway.width + x] = blended;
                    }
                }
                EXPECT_LT(E2e::MeanDifference(screen, midway, {0, 0, 60, 40}), 4.0);
                EXPECT_GT(E2e::MeanDifference(screen, cover, {0, 0, 60, 40}), 20.0);
                maskChecked = true;
            }
        }
    }
    ASSERT_EQ(StoryState(), Scenario::StateSkinship) << "the script reaches its touch game";
    EXPECT_TRUE(lampsChecked);
    EXPECT_TRUE(maskChecked);
    for (const std::string& name : Effects::EffectManager::GetInstance()->RegisteredNames())
        EXPECT_EQ(seen.count(name), 1u) << name << " never stood on the stage";

    // A click outside the areas does nothing; one in the first area ends the game with its value.
    game.Click(900, 500);
    game.AdvanceFrames(3);
    EXPECT_EQ(StoryState(), Scenario::StateSkinship);
    game.Click(270, 150);
    EXPECT_EQ(Variable::VariableManager::GetInstance()->GetValue("選択1"), 1);
    auto* touch = dynamic_cast<Scenario::SkinshipState*>(Story()->conductor.State(Scenario::StateSkinship));
    ASSERT_NE(touch, nullptr);
    game.AdvanceFrames(2);
    EXPECT_FALSE(touch->Glitter().sparkles.empty()) << "sparkles rise from the click";
    game.AdvanceMilliseconds(1000);
    for (int frame = 0; frame < 120 && StoryState() == Scenario::StateSkinship; ++frame) game.AdvanceFrames(1);
    EXPECT_NE(StoryState(), Scenario::StateSkinship);
    // The story took the first area's branch: the sky replaces the room.
    game.AdvanceFrames(2);
    ASSERT_NE(Story(), nullptr);
    EXPECT_NE(Story()->objectManager.FindObject(0, "sky.png"), nullptr);
}

// A picture cleared with a fade and another set on its layer in the same frame, as a player sees
// them at 30 frames a second: the cleared one fades out over its time under the new one fading
// in, so the room behind shows through a little at most, never flashes.
TEST(EffectsWalk, APictureClearedWithAFadeAndReplacedAtOnceKeepsTheRoomBehindCovered)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(StartStory(game, "effects"));
    HaltScript(*Story());
    RunTag(game, "clear", {{"target", "all"}});
    RunTag(game, "set", {{"position", "背景下"}, {"object", "room.png"}});
    RunTag(game, "set", {{"position", "イベント下"}, {"object", "pro02_1.png"}});
    game.AdvanceFrames(30);

    // A patch where the room is bright and both pictures dark in every channel.
    const E2e::Rect patch{608, 64, 32, 32};
    const E2e::Picture room = E2e::SamplePicture("Texture/Background/room.png");
    const E2e::Picture first = E2e::SamplePicture("Texture/Event/pro02_1.png");
    const E2e::Picture second = E2e::SamplePicture("Texture/Event/pro03.png");
    ASSERT_LT(E2e::MeanDifference(game.Screen(), first, patch), 4.0);
    // The room's share of a pixel is at least how far the screen stands above the brighter
    // picture, measured against how far the room does.
    auto roomShare = [&](const E2e::Picture& screen) {
        double most = 0;
        for (int y = patch.y; y < patch.y + patch.height; ++y) {
            for (int x = patch.x; x < patch.x + patch.width; ++x) {
                for (int shift = 0; shift < 24; shift += 8) {
                    const int pictures = std::max(Channel(first.At(x, y), shift), Channel(second.At(x, y), shift));
                    const int above = Channel(room.At(x, y), shift) - pictures;
                    if (above > 60) most = std::max(most, double(Channel(screen.At(x, y), shift) - pictures) / above);
                }
            }
        }
        return most;
    };

    QueueTag("clear", {{"target", "object"}, {"argument", "イベント下"}, {"fadetime", "1500"}});
    QueueTag("set", {{"position", "イベント下"}, {"object", "pro03.png"}});
    double most = 0;
    for (int frame = 0; frame < 40; frame += 2) {
        game.AdvanceFrames(2);
        most = std::max(most, roomShare(game.Screen()));
    }
    EXPECT_LT(most, 0.3) << "the room flashed through";
    EXPECT_LT(E2e::MeanDifference(game.Screen(), second, patch), 4.0) << "the new picture shows whole";
}

// How an effect started by the script ends.
enum class Ends {
    ByItself,    // finishes and is removed within the frame limit
    WhenCleared, // stays until the script clears it; never saved
    Lasting,     // stays, is saved with a slot and started anew when it is loaded
    Start,       // a transition start: the story waits until the cover is complete
    End,         // the matching end: the story waits until the stage shows again, every board gone
};

struct NamedEffect {
    const char* name;
    const char* argument;
    const char* position;
    int layer;
    Ends ends;
};

// Every registered name with arguments the sample game has pictures, sounds and stage for.
const NamedEffect AllNames[] = {
    {"画面振動", "", "", 0, Ends::ByItself},
    {"キャラ振動", "", "立ち絵左", 0, Ends::ByItself},
    {"キャラ一回振動", "", "立ち絵右", 0, Ends::ByItself},
    {"キャラ1回振動縦", "", "立ち絵左", 0, Ends::ByItself},
    {"画面色フラッシュ", "赤", "", 21, Ends::ByItself},
    {"画面フラッシュ白", "", "", 2, Ends::ByItself},
    {"攻撃ヒット殴る", "", "立ち絵左", 16, Ends::ByItself},
    {"攻撃ヒット斬る", "", "立ち絵右", 16, Ends::ByItself},
    {"剣戟", "", "", 16, Ends::ByItself},
    {"突き", "", "", 16, Ends::ByItself},
    {"斬戟", "", "立ち絵中", 16, Ends::ByItself},
    {"血痕", "", "", 16, Ends::ByItself},
    {"煙", "", "", 16, Ends::ByItself},
    {"ルート好感度", "狼", "", 21, Ends::ByItself},
    {"グルーミング", "Bad", "", 21, Ends::ByItself},
    {"場面転換", "", "", 21, Ends::WhenCleared},
    {"場面転換エフェクト", "", "", 21, Ends::WhenCleared},
    {"色つきフェードインエフェクト", "ff0000", "", 21, Ends::WhenCleared},
    {"色つきフェードアウトエフェクト", "", "", 21, Ends::WhenCleared},
    {"ゆっくり暗転エフェクト", "", "", 21, Ends::WhenCleared},
    {"フェード左からエフェクト", "", "", 21, Ends::WhenCleared},
    {"スキンシップ開始", "", "", 16, Ends::WhenCleared},
    {"場面転換開始", "", "", 21, Ends::Start},
    {"場面転換終了", "", "", 21, Ends::End},
    {"フェードイン開始", "0000ff", "", 21, Ends::Start},
    {"フェードイン終了", "", "", 21, Ends::End},
    {"フェードアウト開始", "00ff00", "", 21, Ends::Start},
    {"フェードアウト終了", "", "", 21, Ends::End},
    {"ゆっくり暗転", "", "", 21, Ends::Start},
    {"ゆっくり暗転終了", "", "", 21, Ends::End},
    {"フェード開始左から", "", "", 21, Ends::Start},
    {"フェード終了左から", "", "", 21, Ends::End},
    {"背景フェード", "in", "背景下", 0, Ends::Lasting},
    {"雨", "斜め", "", 16, Ends::Lasting},
    {"砂煙", "", "", 2, Ends::Lasting},
    {"疾走", "", "", 2, Ends::Lasting},
    {"集中線", "", "", 0, Ends::Lasting},
    {"背景ランプ", "room.png", "", 2, Ends::Lasting},
    {"背景星", "sky.png", "", 2, Ends::Lasting},
    {"回想", "夢", "", 19, Ends::Lasting},
    {"シルエット", "兵士", "", 16, Ends::Lasting},
};

int EffectsOnLayer(int layer)
{
    int count = 0;
    for (const Placed& placed : StageEffects()) count += placed.layer == layer ? 1 : 0;
    return count;
}

TEST(EffectsWalk, EveryRegisteredNameRunsThroughTheStoryOnItsLayerAndEndsAsItShould)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    std::set<std::string> covered;
    for (const NamedEffect& row : AllNames) covered.insert(row.name);
    const std::vector<std::string> registered = Effects::EffectManager::GetInstance()->RegisteredNames();
    EXPECT_EQ(covered, std::set<std::string>(registered.begin(), registered.end()));

    // The sample script sets its stage (the room, two characters) and waits: there it stops.
    ASSERT_TRUE(StartStory(game, "effects"));
    ASSERT_TRUE(AdvanceUntil(game, 60, [] { return StoryState() == Scenario::StateTimeWait; }));
    HaltScript(*Story());
    game.AdvanceFrames(1);
    ASSERT_FALSE(StoryInputOff());
    const int stage = ObjectCount();

    for (const NamedEffect& row : AllNames) {
        SCOPED_TRACE(row.name);
        const int before = ObjectCount();
        StartEffect(game, row.name, row.argument, row.position);
        EXPECT_EQ(LayersOf(row.name), std::vector<int>{row.layer}) << "placed once, on its own layer";
        switch (row.ends) {
        case Ends::ByItself:
            EXPECT_TRUE(AdvanceUntil(game, 700, [&] { return LayersOf(row.name).empty(); })) << "never ended";
            EXPECT_EQ(ObjectCount(), before);
            break;
        case Ends::WhenCleared:
            game.AdvanceFrames(60);
            EXPECT_EQ(LayersOf(row.name), std::vector<int>{row.layer}) << "ended by itself";
            RunTag(game, "clear", {{"target", "effect"}, {"argument", row.name}});
            EXPECT_TRUE(LayersOf(row.name).empty());
            EXPECT_EQ(ObjectCount(), before) << "its boards go with it";
            break;
        case Ends::Start:
            EXPECT_EQ(StoryState(), Scenario::StateEffectWait);
            EXPECT_TRUE(StoryInputOff());
            EXPECT_TRUE(AdvanceUntil(game, 200, [] { return StoryState() != Scenario::StateEffectWait; }))
                << "the cover never completed";
            break;
        case Ends::End:
            EXPECT_EQ(StoryState(), Scenario::StateEffectWait);
            EXPECT_TRUE(AdvanceUntil(game, 200, [] {
                return StoryState() != Scenario::StateEffectWait && EffectsOnLayer(21) == 0;
            })) << "the stage never came back";
            EXPECT_FALSE(StoryInputOff()) << "the window takes clicks again";
            EXPECT_EQ(ObjectCount(), stage);
            break;
        case Ends::Lasting:
            break;
        }
    }

    // The lasting ones, all running: a slot keeps them, and loading it starts them anew.
    std::multiset<std::vector<std::string>> lasting;
    for (const NamedEffect& row : AllNames)
        if (row.ends == Ends::Lasting) lasting.insert({row.position, row.name, row.argument});
    constexpr int Slot = 7;
    // As a page beginning now: a save holds the stage as its page began.
    ASSERT_TRUE(IO::SaveManager::GetInstance()->KeepPageStart(*Story()));
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Save(Slot, *Story()));
    EXPECT_EQ(SavedEffectRows(Slot), lasting);
    RunTag(game, "clear", {{"target", "effect"}});
    EXPECT_TRUE(StageEffects().empty());

    // A load in the middle of a transition: the story does not wait for it and takes clicks.
    StartEffect(game, "ゆっくり暗転", "", "");
    game.AdvanceFrames(3);
    ASSERT_TRUE(StoryInputOff());
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Load(*Story(), Slot));
    for (const NamedEffect& row : AllNames) {
        if (row.ends == Ends::Lasting) {
            EXPECT_EQ(LayersOf(row.name), std::vector<int>{row.layer}) << row.name;
        }
    }
    EXPECT_EQ(EffectsOnLayer(21), 0);
    EXPECT_EQ(Effects::EffectManager::GetInstance()->currentTransition, nullptr);
    EXPECT_FALSE(StoryInputOff());
    HaltScript(*Story());
    game.AdvanceFrames(2);
    EXPECT_NE(StoryState(), Scenario::StateEffectWait);
}

// ---- what a save keeps of the effects running ----

Objects::Background* StoryBackground()
{
    Scenes::ScenarioScene* story = Story();
    return story != nullptr ? dynamic_cast<Objects::Background*>(story->objectManager.FindObject(0, "room.png"))
                            : nullptr;
}

// The x of the background row of a saved stage (of the save or of the backlog's database).
int SavedBackgroundX(SQLite::Connection& db, int slot)
{
    auto statement = db.Prepare("SELECT x FROM objectdata WHERE playdata_id = ? AND layer = 0 AND name = 'room.png'");
    return statement != nullptr && statement->BindInt(1, slot) && statement->StepRow() ? statement->ColumnInt(0) : -9999;
}

TEST(EffectsWalk, ASaveOrBacklogSnapshotTakenMidShakeKeepsTheStageWhereItRests)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(StartStory(game, "effects"));
    // The script's first shake: the whole stage, the room with it.
    ASSERT_TRUE(AdvanceUntil(game, 200, [] {
        const Objects::Background* room = StoryBackground();
        return !LayersOf("画面振動").empty() && room != nullptr && room->x != 0.0f;
    }));
    auto* saves = IO::SaveManager::GetInstance();
    auto* databases = IO::DataBaseManager::GetInstance();
    constexpr int Slot = 8;
    // A page that begins mid-shake: what a save or a snapshot of it holds is taken now.
    ASSERT_TRUE(saves->KeepPageStart(*Story()));
    ASSERT_TRUE(saves->Save(Slot, *Story()));
    const int snapshot = saves->nextBacklogId;
    ASSERT_TRUE(saves->SaveBacklog(*Story()));
    EXPECT_NE(StoryBackground()->x, 0.0f) << "the shake goes on after the save";
    EXPECT_EQ(SavedBackgroundX(databases->GetSaveDb(), Slot), 0);
    EXPECT_EQ(SavedBackgroundX(databases->GetHistoryDb(), snapshot), 0);

    // Loaded once the shake is over: nothing shakes it back, it stands where it rests.
    ASSERT_TRUE(AdvanceUntil(game, 60, [] { return LayersOf("画面振動").empty(); }));
    ASSERT_TRUE(saves->Load(*Story(), Slot));
    HaltScript(*Story());
    game.AdvanceFrames(40);
    ASSERT_NE(StoryBackground(), nullptr);
    EXPECT_EQ(StoryBackground()->x, 0.0f);
}

// The lower band of the picture above the characters' heads and away from the window: the room.
constexpr E2e::Rect AboveTheCharacters = {0, 0, 1024, 70};

// A slot saved while the room fades in, loaded three ways; each time the story is stopped at once
// after the load so that only the restored fade moves, then the picture settles.
E2e::Picture SettledAfterLoad(E2e::GameHarness& game)
{
    HaltScript(*Story());
    game.AdvanceFrames(70);
    return game.Screen();
}

// A place on a screen to click: an element of a row and where the row stands.
struct Spot {
    Objects::Object* element;
    float x;
    float y;
};

// The story's window button opens the screen, the player clicks the spot `pick` gives and says
// yes to the load question; true once the story is current again.
template <class Screen, class Pick>
bool LoadThrough(E2e::GameHarness& game, const char* button, const char* sceneName, Pick pick)
{
    Story()->DispatchTextBoxButton(button);
    if (!game.AdvanceUntilScene(sceneName, 60)) return false;
    game.AdvanceFrames(20);
    auto* screen = dynamic_cast<Screen*>(Scenes::SceneManager::GetInstance()->current);
    if (screen == nullptr) return false;
    const Spot spot = pick(*screen);
    if (spot.element == nullptr) return false;
    game.Click(static_cast<int>(spot.x) + spot.element->GetWidth() / 2,
               static_cast<int>(spot.y) + spot.element->GetHeight() / 2);
    game.AdvanceFrames(12);
    return game.ClickButton("adv_yes") && game.AdvanceUntilScene("ScenarioScene", 60);
}

TEST(EffectsWalk, ABackgroundFadeSavedMidWaySettlesAlikeLoadedFromTheStoryTheLoadScreenOrTheQuickLoadScreen)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(StartStory(game, "effects"));
    // The script fades the room out, then in: saved half way in.
    ASSERT_TRUE(AdvanceUntil(game, 2000, [] {
        const Objects::Background* room = StoryBackground();
        return room != nullptr && room->fadeState == Objects::BackgroundFadingIn && room->alpha >= 80 &&
               !LayersOf("背景フェード").empty();
    }));
    auto* saves = IO::SaveManager::GetInstance();
    constexpr int Slot = 9;
    constexpr int QuickSlot = 100;
    // A page that begins half way in: what its saves hold is taken now.
    ASSERT_TRUE(saves->KeepPageStart(*Story()));
    ASSERT_TRUE(saves->Save(Slot, *Story()));
    ASSERT_TRUE(saves->Save(QuickSlot, *Story()));
    ASSERT_LT(StoryBackground()->alpha, 255);
    const E2e::Picture room = E2e::SamplePicture("Texture/Background/room.png");

    // With the story current.
    ASSERT_TRUE(saves->Load(*Story(), Slot));
    const E2e::Picture reference = SettledAfterLoad(game);
    EXPECT_LT(E2e::MeanDifference(reference, room, AboveTheCharacters), 3.0) << "the room, fully shown";
    EXPECT_EQ(StoryBackground()->alpha, 255);

    // From the load screen over the story, as a player picks the slot.
    Scenes::ScenarioScene* story = Story();
    ASSERT_TRUE(LoadThrough<Scenes::SaveLoadScene>(game, "tbD_LOAD", "SaveLoadScene", [](Scenes::SaveLoadScene& load) {
        EXPECT_EQ(load.currentPage, 0);
        return Spot{load.slots[Slot].layout.FindChild("save_box01"), load.slots[Slot].x, load.slots[Slot].y};
    }));
    ASSERT_EQ(Story(), story);
    const E2e::Picture fromLoadScreen = SettledAfterLoad(game);
    EXPECT_LT(E2e::MeanDifference(fromLoadScreen, reference, AboveTheCharacters), 1.0);
    EXPECT_EQ(StoryBackground()->alpha, 255);

    // From the quick-load screen.
    ASSERT_TRUE(LoadThrough<Scenes::QuickLoadScene>(game, "tbU_QLOAD", "QuickLoadScene", [](Scenes::QuickLoadScene& quick) {
        EXPECT_EQ(quick.top, 0);
        return Spot{quick.rows[0].layout.FindChild("collision_dammy"), quick.rows[0].x, quick.rows[0].y};
    }));
    ASSERT_EQ(Story(), story);
    const E2e::Picture fromQuickLoad = SettledAfterLoad(game);
    EXPECT_LT(E2e::MeanDifference(fromQuickLoad, reference, AboveTheCharacters), 1.0);
    EXPECT_EQ(StoryBackground()->alpha, 255);
}

}  // namespace
