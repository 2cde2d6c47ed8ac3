// A walk through the grooming game of the sample: an ending reached opens it from the extras
// menu; the single girl's set is played to its clear picture by clicking her regions and
// restarted, the pair's set to game over (through both skirts), its new game and its clear
// picture (through both heads and the hands they hold). Every set can be won, and every girl
// stands in a picture of her own. The clock, the sound and the random numbers are the walk's.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "io/DataBaseManager.h"
#include "objects/Character.h"
#include "objects/ObjectManager.h"
#include "scenes/GroomingScene.h"
#include "scenes/SceneManager.h"
#include "utility/Random.h"
#include "variable/SystemVariableManager.h"

namespace {

Scenes::SpecialGroomingScene* Grooming()
{
    return dynamic_cast<Scenes::SpecialGroomingScene*>(Scenes::SceneManager::GetInstance()->current);
}

void Open(E2e::GameHarness& game, const std::string& button, const std::string& scene)
{
    ASSERT_TRUE(game.ClickButton(button)) << button;
    ASSERT_TRUE(game.AdvanceUntilScene(scene, 60)) << scene;
    game.AdvanceFrames(20);
}

// Frame steps catch up with the clock after it jumps, so waits of the game move the clock itself.

// The reaction to a click lasts as long as its voice: sound and frames until the screen is back
// in its default pose or has moved on to an end (at most 5 s of sound).
std::string PlayOutVoice(E2e::GameHarness& game)
{
    Scenes::SpecialGroomingScene* screen = Grooming();
    const std::string reacting = screen->State();
    for (int tick = 0; tick < 100 && screen->State() == reacting; ++tick) {
        game.AdvanceSound(50);
        game.AdvanceFrames(1);
    }
    return screen->State();
}

std::string StandingOn(const char* layerName)
{
    std::vector<Objects::Object*> objects;
    Grooming()->objectManager.GetLayerObjects(Objects::ObjectManager::GetLayerIndex(layerName), objects);
    std::string names;
    for (Objects::Object* object : objects) {
        auto* character = dynamic_cast<Objects::Character*>(object);
        if (character != nullptr && character->state != Objects::CharacterFadingOutDelete) names += character->name + ";";
    }
    return names;
}

// A click on a region: the gauge's level right after it, and the state once its voice has played.
struct RegionClick {
    int x, y;
    int level;
    const char* after;
};

void ClickRegions(E2e::GameHarness& game, std::initializer_list<RegionClick> clicks)
{
    for (const RegionClick& click : clicks) {
        game.Click(click.x, click.y);
        EXPECT_EQ(Grooming()->gauge.level, click.level) << click.x << "," << click.y;
        EXPECT_EQ(PlayOutVoice(game), click.after) << click.x << "," << click.y;
    }
}

// A second after the clear the set's clear voice; its picture covers the screen, the layout and
// the gauge hidden. A click then starts a new game.
void ExpectClearedThenRestart(E2e::GameHarness& game, const std::string& voice, const std::string& picture)
{
    game.AdvanceFrames(20);
    game.AdvanceMilliseconds(1000);
    game.AdvanceFrames(1);
    EXPECT_EQ(Grooming()->clearVoicePlayed, 1);
    EXPECT_TRUE(Audio::SoundManager::GetInstance()->IsLoaded(voice));
    EXPECT_LT(E2e::MeanDifference(game.Screen(), E2e::SamplePicture("Texture/Event/" + picture), {0, 0, 1024, 576}), 3.0);
    game.Click(100, 500);
    EXPECT_EQ(Grooming()->State(), "デフォルト");
    EXPECT_EQ(Grooming()->gauge.level, 4);
    game.AdvanceFrames(20);
}

// Whether some order of clicks takes the gauge from its start to the top under the game's rules:
// a click moves the level by its region's points within 0 to 8, each region once a cycle, all
// of them again once every one was used; at 0 the game is lost.
bool CanBeWon(const std::vector<std::unique_ptr<Scenes::GroomingClick>>& regions)
{
    const int count = static_cast<int>(regions.size());
    if (count == 0 || count > 16) return false;
    const unsigned all = (1u << count) - 1;
    std::set<std::pair<int, unsigned>> seen;
    std::vector<std::pair<int, unsigned>> open = {{Scenes::GroomingGauge::StartLevel, 0u}};
    while (!open.empty()) {
        const auto [level, used] = open.back();
        open.pop_back();
        if (!seen.insert({level, used}).second) continue;
        for (int r = 0; r < count; ++r) {
            if (used & (1u << r)) continue;
            const int step = regions[r]->good == 1 ? regions[r]->point : -regions[r]->point;
            const int next = std::clamp(level + step, 0, Scenes::GroomingGauge::TopLevel);
            if (next == Scenes::GroomingGauge::TopLevel) return true;
            if (next == 0) continue;
            const unsigned nowUsed = used | (1u << r);
            open.push_back({next, nowUsed == all ? 0u : nowUsed});
        }
    }
    return false;
}

// Pixels of the girls' skin in a region: a hand the player can see there (the sky, the dresses
// and the hair are none of these colours).
int SkinPixels(const E2e::Picture& screen, const Scenes::GroomingClick& region)
{
    int count = 0;
    for (int y = std::max(0, region.top); y < std::min(screen.height, region.bottom); ++y)
        for (int x = std::max(0, region.left); x < std::min(screen.width, region.right); ++x) {
            const std::uint32_t p = screen.At(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            count += r >= 240 && g >= 215 && g <= 240 && b >= 190 && b <= 220;
        }
    return count;
}

// Every region whose voice names a hand shows a hand, as the how-to card (頭や手を) promises.
void ExpectHandsWhereTheRegionsSay(E2e::GameHarness& game)
{
    const E2e::Picture screen = game.Screen();
    int hands = 0;
    for (const auto& region : Grooming()->activeClicks) {
        if (region->voice.find("hand") == std::string::npos) continue;
        ++hands;
        // Two hands are some 800 pixels; a neck reaching into a region is at most 400.
        EXPECT_GT(SkinPixels(screen, *region), 600) << region->name << " " << region->voice;
    }
    EXPECT_EQ(hands, 1);
}

// The members each standing picture of the grooming game is drawn for.
std::map<std::string, std::set<std::string>> MembersByPicture()
{
    std::map<std::string, std::set<std::string>> members;
    auto rows = IO::DataBaseManager::GetInstance()->GetGameDb().Prepare("select name, objectfile from groomingcharacter");
    while (rows && rows->StepRow()) members[rows->ColumnText(1)].insert(rows->ColumnText(0));
    return members;
}

}  // namespace

TEST(GroomingWalk, OneSetToItsClearPictureAndOneToGameOverByClickingRegions)
{
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    Utility::srand(21);
    auto* sound = Audio::SoundManager::GetInstance();
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(40);

    // Locked until an ending is reached; then the menu made anew opens the game.
    Open(game, "title_Special", "SpecialMenuScene");
    EXPECT_EQ(game.FindButton("sp_menu_grooming")->enabled, 0);
    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 60));
    Variable::SystemVariableManager::GetInstance()->Set("HXR猫ED", 1);
    game.AdvanceFrames(20);
    Open(game, "title_Special", "SpecialMenuScene");
    ASSERT_EQ(game.FindButton("sp_menu_grooming")->enabled, 1);
    Open(game, "sp_menu_grooming", "SpecialGroomingScene");
    Scenes::SpecialGroomingScene* screen = Grooming();
    ASSERT_NE(screen, nullptr);

    // Every set of the game can be won from a new game; every standing picture is one girl's.
    for (const char* button : {"sp_grooming_chara02", "sp_grooming_chara01"}) {
        ASSERT_TRUE(game.ClickButton(button)) << button;
        game.AdvanceFrames(20);
        ASSERT_NE(screen->currentInfo, nullptr) << button;
        EXPECT_TRUE(CanBeWon(screen->activeClicks)) << screen->currentInfo->name << " cannot be won";
    }
    const auto members = MembersByPicture();
    EXPECT_FALSE(members.empty());
    for (const auto& [picture, names] : members) EXPECT_EQ(names.size(), 1u) << picture << " stands for several girls";

    // The first set: 灯 alone over the room, the gauge at its middle.
    ASSERT_NE(screen->currentInfo, nullptr);
    EXPECT_EQ(screen->currentInfo->name, "灯");
    EXPECT_EQ(game.FindButton("sp_grooming_chara01")->selected, 1);
    EXPECT_EQ(StandingOn("立ち絵中"), "kaede;");
    EXPECT_EQ(screen->activeClicks.size(), 3u);
    EXPECT_EQ(screen->gauge.level, 4);
    ExpectHandsWhereTheRegionsSay(game);

    // Head (+2), then hand (+2): full. The touch picture, pose and voice of each click first.
    game.Click(512, 170);
    EXPECT_EQ(screen->State(), "なでなで");
    EXPECT_EQ(screen->gauge.level, 6);
    EXPECT_TRUE(sound->IsLoaded("grm_akari_head"));
    EXPECT_EQ(PlayOutVoice(game), "デフォルト");
    game.Click(512, 340);
    EXPECT_EQ(screen->gauge.level, 8);
    EXPECT_EQ(screen->State(), "てれ");
    EXPECT_EQ(PlayOutVoice(game), "ゲームクリア");
    EXPECT_TRUE(sound->IsLoaded("S_se_007"));
    ExpectClearedThenRestart(game, "grm_akari_clear", "grooming_clear_akari.png");

    // Left alone for 20 s: a waiting pose and its voice.
    game.AdvanceMilliseconds(20000);
    game.AdvanceFrames(1);
    const std::string waiting = screen->State();
    EXPECT_TRUE(waiting == "待機１" || waiting == "待機２") << waiting;
    EXPECT_TRUE(sound->IsLoaded(waiting == "待機１" ? "grm_akari_wait1" : "grm_akari_wait2"));
    EXPECT_EQ(PlayOutVoice(game), "デフォルト");

    // The pair: both girls over the sky, each in her own picture, their regions and the shared one.
    ASSERT_TRUE(game.ClickButton("sp_grooming_chara02"));
    game.AdvanceFrames(20);
    ASSERT_NE(screen->currentInfo, nullptr);
    EXPECT_EQ(screen->currentInfo->name, "紗夜, 千尋");
    EXPECT_EQ(StandingOn("立ち絵左"), "sakura;");
    EXPECT_EQ(StandingOn("立ち絵右"), "chihiro;");
    EXPECT_EQ(StandingOn("立ち絵中"), "");
    ASSERT_EQ(screen->activeClicks.size(), 5u);
    EXPECT_EQ(screen->activeClicks[4]->name, "紗夜千尋");
    ExpectHandsWhereTheRegionsSay(game);

    // 紗夜's skirt (-2), then 千尋's (-2): empty.
    ClickRegions(game, {{312, 500, 2, "デフォルト"}, {712, 500, 0, "ゲームオーバー"}});
    EXPECT_TRUE(sound->IsLoaded("S_se_013"));
    // A second later the game-over pose and voice; when it ends, a new game.
    EXPECT_FALSE(sound->IsLoaded("grm_pair_over"));
    game.AdvanceMilliseconds(1000);
    game.AdvanceFrames(1);
    EXPECT_TRUE(sound->IsLoaded("grm_pair_over"));
    EXPECT_EQ(StandingOn("立ち絵左"), "sakura;");
    EXPECT_EQ(PlayOutVoice(game), "デフォルト");
    EXPECT_EQ(screen->gauge.level, 4);
    EXPECT_FALSE(sound->IsLoaded("grm_pair_over"));

    // 紗夜's head (+1), 千尋's (+1), then the hands they hold (+2): full, as the how-to card says.
    ClickRegions(game, {{312, 170, 5, "デフォルト"}, {712, 170, 6, "デフォルト"}, {512, 360, 8, "ゲームクリア"}});
    ExpectClearedThenRestart(game, "grm_pair_clear", "grooming_clear_pair.png");

    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene("SpecialMenuScene", 60));
}
