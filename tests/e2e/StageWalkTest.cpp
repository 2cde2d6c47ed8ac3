// The stage of the sample story, walked on the real engine: the hill route's stage saved into a
// slot in the middle of its scene (灯 still on her way to the centre, 紗夜 fading out, a changed
// face and cheek, a petal flying), the story moved on, and the slot loaded back. A save keeps a
// moving character where she is going, leaves out who is leaving, and starts an accessory's flight
// again: so the restored stage is compared with the saved one once its moves have settled, away
// from the parts that never stand still (blinking eyes, the flying petal, the message window).
// The sea route's moving background comes back as the same looping movie.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "controls/Accessory.h"
#include "io/DataBaseManager.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/MovieBoard.h"
#include "scenario/ScenarioState.h"
#include "scenario/SaveManager.h"
#include "scenario/StageArchive.h"
#include "scenes/ScenarioScene.h"
#include "setting/SettingManager.h"

namespace {

constexpr int KeyDown = 208;
// Layers of the stage (their names in the scripts).
constexpr int Background = 0;       // 背景下
constexpr int CentreLeft = 7;       // 立ち絵中左
constexpr int Right = 6;            // 立ち絵右
constexpr int CentreRight = 8;      // 立ち絵中右
constexpr int Centre = 9;           // 立ち絵中
constexpr int EventLower = 14;      // イベント下
constexpr int EffectUpper = 16;     // エフェクト上
// The sample characters stand 50 px right of their layer's anchor and 76 px down; the centre's
// anchor is x 312.
constexpr int CentreX = 312;
constexpr int BodyLeft = CentreX + 50;
constexpr int BodyTop = 76;

template <class T>
std::vector<T*> OnLayer(int layer)
{
    std::vector<Objects::Object*> objects;
    E2e::CurrentStory()->objectManager.GetLayerObjects(layer, objects);
    std::vector<T*> found;
    for (Objects::Object* object : objects) {
        if (auto* typed = dynamic_cast<T*>(object)) found.push_back(typed);
    }
    return found;
}

int CharactersOnStandingLayers()
{
    int count = 0;
    for (int layer = 3; layer <= 13; ++layer) count += static_cast<int>(OnLayer<Objects::Character>(layer).size());
    return count;
}

SQLite::Connection& SaveDb() { return IO::DataBaseManager::GetInstance()->GetSaveDb(); }

int Number(const std::string& sql)
{
    auto statement = SaveDb().Prepare(sql);
    return statement != nullptr && statement->StepRow() ? statement->ColumnInt(0) : -9999;
}

// Regions of the stage that stand still once it has settled: the sky and hill left and right of
// 灯, and 灯's brows, cheeks and dress (her eyes blink and the petal flies above y 100; the
// message window lies below y 400).
const struct {
    const char* what;
    E2e::Rect region;
} StillRegions[] = {
    {"the background left of her", {0, 100, 350, 300}},
    {"the background right of her", {680, 100, 344, 300}},
    {"her brows (the face)", {BodyLeft + 108, BodyTop + 82, 84, 16}},
    {"her cheeks", {BodyLeft + 95, BodyTop + 125, 110, 20}},
    {"her dress", {BodyLeft, 280, 300, 120}},
};

// From the title through the prologue to the choice, then the route of the given box (0 the sea,
// 1 the hill), up to its first page.
void PlayToRoute(E2e::GameHarness& game, int route)
{
    ASSERT_TRUE(E2e::StartStoryFromTitle(game, "Mio"));
    ASSERT_TRUE(E2e::AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    for (int pages = 0; E2e::CurrentStory()->conductor.stateId != Scenario::StateSelect; ++pages) {
        ASSERT_LT(pages, 12);
        ASSERT_TRUE(E2e::NextStoryPage(game));
        ASSERT_NE(E2e::CurrentStory(), nullptr);
    }
    game.AdvanceFrames(30);
    if (route == 1) game.PressKey(KeyDown);
    game.PressKey(E2e::Key::Enter);
    ASSERT_TRUE(E2e::AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
}

TEST(StageWalk, TheHillStageSavedMidSceneComesBackAsItWasGoing)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    PlayToRoute(game, 1);
    if (HasFatalFailure()) return;

    // The prologue left 紗夜 on the centre left, smiling, and 灯 blushing; the route sends 紗夜
    // away and 灯 to the centre.
    ASSERT_NE(E2e::CurrentStory(), nullptr);
    Objects::Character* akari = nullptr;
    for (Objects::Character* character : OnLayer<Objects::Character>(Centre)) akari = character;
    ASSERT_NE(akari, nullptr) << "灯 is re-layered to the centre as her move starts";
    EXPECT_EQ(akari->name, "kaede");
    EXPECT_EQ(akari->cheeks.shown, 1) << "the prologue's blush";
    std::vector<Objects::Character*> leaving;
    for (int layer : {3, CentreLeft}) {
        for (Objects::Character* character : OnLayer<Objects::Character>(layer)) leaving.push_back(character);
    }
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_EQ(leaving[0]->name, "sakura");
    EXPECT_EQ(leaving[0]->faceIndex, 1) << "the prologue's smile";
    EXPECT_EQ(leaving[0]->state, Objects::CharacterFadingOutDelete);

    // Page two: a new face and cheek, a petal on its way; 灯 is still walking when it is saved.
    ASSERT_TRUE(E2e::NextStoryPage(game));
    game.AdvanceFrames(2);
    ASSERT_GT(akari->moveCounter, 0) << "still on her way";
    ASSERT_NE(static_cast<int>(akari->x), CentreX);
    EXPECT_EQ(akari->faceIndex, 1);
    EXPECT_EQ(akari->cheeks.shown, 1);
    const auto petals = OnLayer<Controls::Accessory>(EffectUpper);
    ASSERT_EQ(petals.size(), 1u);
    const float petalX = petals[0]->x;
    IO::SaveManager::GetInstance()->CaptureThumbnail();
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Save(3, *E2e::CurrentStory()));
    const E2e::Picture moving = game.Screen();
    game.AdvanceFrames(1);
    EXPECT_GT(petals[0]->x, petalX) << "the petal flies";

    // The rows: the background, 灯 at the centre's x (where she is going) with her face, cheek and
    // animations, the petal with its flight; nothing for 紗夜, who is leaving.
    std::vector<Scenario::ObjectRow> rows;
    ASSERT_TRUE(Scenario::LoadObjectRows(SaveDb(), 3, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, "background");
    EXPECT_EQ(rows[0].name, "sky.png");
    EXPECT_EQ(rows[0].layer, Background);
    EXPECT_EQ(rows[1].type, "character");
    EXPECT_EQ(rows[1].name, "kaede");
    EXPECT_EQ(rows[1].layer, Centre);
    EXPECT_EQ(rows[1].x, CentreX);
    EXPECT_EQ(rows[1].alpha, 255);
    EXPECT_EQ(rows[1].faceIndex, 1);
    EXPECT_EQ(rows[1].cheekIndex, 1) << "赤面";
    EXPECT_EQ(rows[1].cheekVisible, 1);
    EXPECT_EQ(rows[2].type, "accessory");
    EXPECT_EQ(rows[2].name, "petal");
    EXPECT_EQ(rows[2].layer, EffectUpper);
    const std::string petalRow = std::to_string(rows[2].id);
    EXPECT_EQ(Number("SELECT count(*) FROM accessorydata WHERE playdata_id = 3 AND objectdata_id = " + petalRow +
                     " AND startx = 0 AND starty = 40 AND movex = 4 AND movey = 0 AND jumpblock = ''"),
              1);
    EXPECT_EQ(Number("SELECT count(*) FROM animationdata WHERE objectdata_id = " + petalRow +
                     " AND name = 'flutter' AND play = 1 AND visible = 1"),
              1);
    EXPECT_EQ(Number("SELECT count(*) FROM animationdata WHERE objectdata_id = " + std::to_string(rows[1].id)), 2)
        << "灯's halo and sparkle";
    EXPECT_EQ(Number("SELECT count(*) FROM objectdata WHERE playdata_id = 3 AND name = 'sakura'"), 0);

    // Settled: 灯 at the centre, 紗夜 gone.
    game.AdvanceFrames(200);
    ASSERT_EQ(static_cast<int>(akari->x), CentreX);
    ASSERT_EQ(CharactersOnStandingLayers(), 1);
    const E2e::Picture settled = game.Screen();
    EXPECT_GT(E2e::MeanDifference(moving, settled, StillRegions[4].region), 10.0)
        << "the dress region sees where she stands";

    // Page three covers the stage with the sunset and sends 灯 back to the right.
    ASSERT_TRUE(E2e::NextStoryPage(game));
    game.AdvanceFrames(60);
    ASSERT_EQ(OnLayer<Objects::EventImage>(EventLower).size(), 1u);
    EXPECT_EQ(OnLayer<Objects::Character>(Right).size(), 1u);
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Save(4, *E2e::CurrentStory()));
    EXPECT_EQ(Number("SELECT count(*) FROM objectdata WHERE playdata_id = 4 AND type = 'eventimage' AND "
                     "name = 'pro02_1.png' AND layer = 14"),
              1);
    game.AdvanceFrames(60);
    const E2e::Picture sunset = game.Screen();

    // The first slot back: the stage as it was going to be.
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Load(*E2e::CurrentStory(), 3));
    ASSERT_TRUE(E2e::AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    game.AdvanceFrames(60);
    EXPECT_TRUE(OnLayer<Objects::EventImage>(EventLower).empty());
    ASSERT_EQ(CharactersOnStandingLayers(), 1);
    const auto restored = OnLayer<Objects::Character>(Centre);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(static_cast<int>(restored[0]->x), CentreX);
    EXPECT_EQ(restored[0]->moveCounter, -1) << "standing, not walking";
    EXPECT_EQ(restored[0]->faceIndex, 1);
    const auto flying = OnLayer<Controls::Accessory>(EffectUpper);
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_EQ(flying[0]->startX, 0.0f);
    EXPECT_EQ(flying[0]->moveX, 4.0f);
    EXPECT_EQ(flying[0]->animations[0]->playMode, Objects::Animation::Looping);
    const E2e::Picture back = game.Screen();
    for (const auto& still : StillRegions) {
        EXPECT_LT(E2e::MeanDifference(back, settled, still.region), 2.0) << still.what;
    }

    // The second slot back: the sunset fades in again over the stage.
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Load(*E2e::CurrentStory(), 4));
    ASSERT_TRUE(E2e::AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    game.AdvanceFrames(60);
    EXPECT_LT(E2e::MeanDifference(game.Screen(), sunset, {0, 100, 1024, 300}), 2.0) << "the sunset again";
    EXPECT_FALSE(game.LogContains("restore error"));
    EXPECT_FALSE(game.LogContains("save error"));
}

TEST(StageWalk, TheSeaRoutesMovingBackgroundComesBackAsTheSameMovie)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    PlayToRoute(game, 0);
    if (HasFatalFailure()) return;

    auto movies = OnLayer<Objects::MovieBoard>(Background);
    ASSERT_EQ(movies.size(), 1u) << "the sea is a movie";
    EXPECT_EQ(movies[0]->name, "sea");
    EXPECT_EQ(movies[0]->loop, 1);
    EXPECT_TRUE(OnLayer<Objects::Background>(Background).empty()) << "the room it replaced is gone";
    IO::SaveManager::GetInstance()->CaptureThumbnail();
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Save(5, *E2e::CurrentStory()));
    EXPECT_EQ(Number("SELECT count(*) FROM objectdata WHERE playdata_id = 5 AND type = 'background' AND "
                     "name = 'sea' AND layer = 0"),
              1);
    EXPECT_EQ(Number("SELECT x FROM objectdata WHERE playdata_id = 5 AND name = 'sakura'"), CentreX)
        << "紗夜 kept where she is going";
    EXPECT_EQ(Number("SELECT count(*) FROM objectdata WHERE playdata_id = 5 AND name = 'kaede'"), 0)
        << "灯 is leaving";

    ASSERT_TRUE(E2e::NextStoryPage(game));
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Load(*E2e::CurrentStory(), 5));
    ASSERT_TRUE(E2e::AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    game.AdvanceFrames(10);
    movies = OnLayer<Objects::MovieBoard>(Background);
    ASSERT_EQ(movies.size(), 1u);
    EXPECT_EQ(movies[0]->name, "sea");
    EXPECT_EQ(movies[0]->loop, 1);
    EXPECT_NE(movies[0]->board, nullptr);
    const auto sayo = OnLayer<Objects::Character>(Centre);
    ASSERT_EQ(sayo.size(), 1u);
    EXPECT_EQ(static_cast<int>(sayo[0]->x), CentreX);
    EXPECT_EQ(CharactersOnStandingLayers(), 1);
}

// The mean colour of a region as (red, green, blue).
std::array<double, 3> MeanColour(const E2e::Picture& picture, E2e::Rect region)
{
    std::array<double, 3> sum{0, 0, 0};
    for (int y = region.y; y < region.y + region.height; ++y) {
        for (int x = region.x; x < region.x + region.width; ++x) {
            for (int c = 0; c < 3; ++c) sum[c] += (picture.At(x, y) >> (16 - 8 * c)) & 0xFF;
        }
    }
    for (double& channel : sum) channel /= static_cast<double>(region.width) * region.height;
    return sum;
}

// The picture as a camera at zoom 2 about the screen's centre, its view moved by `offsetX`, shows
// it: each screen pixel is the picture's pixel half as far from the centre.
E2e::Picture ZoomedTwice(const E2e::Picture& picture, int offsetX)
{
    E2e::Picture zoomed = picture;
    const int cx = picture.width / 2;
    const int cy = picture.height / 2;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int u = std::clamp(cx + offsetX + (x - cx) / 2, 0, picture.width - 1);
            zoomed.pixels[static_cast<std::size_t>(y) * picture.width + x] = picture.At(u, cy + (y - cy) / 2);
        }
    }
    return zoomed;
}

// Pages on until the story shows the page that holds `text`; false when it does not come.
bool PageWith(E2e::GameHarness& game, const std::string& text)
{
    for (int pages = 0; pages < 10; ++pages) {
        Scenes::ScenarioScene* story = E2e::CurrentStory();
        Objects::TextBox* box = story != nullptr ? story->CurrentTextBox() : nullptr;
        if (box != nullptr && box->body.text.find(text) != std::string::npos &&
            story->conductor.stateId == Scenario::StateTextWait)
            return true;
        if (!E2e::NextStoryPage(game)) return false;
    }
    return false;
}

// The sample "stage" script on the test screen: 楓 tinted by `objectcolor`, then the sunset seen
// through the stage camera as it zooms in, pans right and comes back.
TEST(StageWalk, TheSampleStageTintsACharacterAndTheCameraZoomsPansAndComesBack)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    Setting::SettingManager::GetInstance()->system.startScriptFile = "stage";
    game.ShowScene("TestScene");  // which hands over to the story at once
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 10));
    ASSERT_TRUE(E2e::AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));

    // Page two brings 楓 to the centre right; once she stands, her neck shows her skin as drawn.
    ASSERT_TRUE(PageWith(game, "部屋に戻ろう"));
    game.AdvanceFrames(320);
    const auto standing = OnLayer<Objects::Character>(CentreRight);
    ASSERT_EQ(standing.size(), 1u);
    Objects::Character* kaede = standing[0];
    ASSERT_EQ(kaede->name, "kaede");
    ASSERT_LE(kaede->moveCounter, 0) << "standing";
    // Her neck: a plain rectangle of skin (f8d8c0) at (130, 200) of her 300-wide body, which
    // stands 50 px right of her layer's anchor and 76 px down.
    const E2e::Rect neck{static_cast<int>(kaede->x) + 50 + 135, BodyTop + 205, 30, 50};
    const std::array<double, 3> skin{0xF8, 0xD8, 0xC0};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(MeanColour(game.Screen(), neck)[c], skin[c], 2.0) << "channel " << c;

    // Page three tints her ffe0e0: red stays, green and blue are scaled by e0 / ff.
    ASSERT_TRUE(PageWith(game, "空が来たよ"));
    game.AdvanceFrames(2);
    for (std::uint32_t corner : kaede->cornerColors) EXPECT_EQ(corner & 0xFFFFFFu, 0xFFE0E0u);
    const std::array<double, 3> tinted = MeanColour(game.Screen(), neck);
    for (int c = 0; c < 3; ++c) {
        const double scale = c == 0 ? 1.0 : 224.0 / 255.0;
        EXPECT_NEAR(tinted[c], skin[c] * scale, 2.0) << "channel " << c;
    }

    // The sunset, the stars, then the sunset again with the petal cleared, under a zoom of 2
    // about the screen's centre (above the message window, y < 400).
    ASSERT_TRUE(PageWith(game, "夕日に近づいてみる"));
    game.AdvanceFrames(60);
    const E2e::Picture sunset = E2e::SamplePicture("Texture/Event/pro02_1.png");
    ASSERT_EQ(sunset.width, 1024);
    const E2e::Rect sky{0, 0, 1024, 390};
    EXPECT_LT(E2e::MeanDifference(game.Screen(), ZoomedTwice(sunset, 0), sky), 2.0) << "zoomed in";
    EXPECT_GT(E2e::MeanDifference(game.Screen(), sunset, sky), 10.0);
    EXPECT_FLOAT_EQ(E2e::CurrentStory()->stageCamera.zoom, 2.0f);

    // A pan to x 612 moves the view 100 px right.
    ASSERT_TRUE(PageWith(game, "少し右へ"));
    game.AdvanceFrames(60);
    EXPECT_LT(E2e::MeanDifference(game.Screen(), ZoomedTwice(sunset, 100), sky), 2.0) << "panned right";

    // The reset brings the plain view back.
    ASSERT_TRUE(PageWith(game, "元に戻った"));
    game.AdvanceFrames(60);
    EXPECT_LT(E2e::MeanDifference(game.Screen(), sunset, sky), 2.0) << "back";
    EXPECT_FLOAT_EQ(E2e::CurrentStory()->stageCamera.zoom, 1.0f);
    EXPECT_FALSE(game.LogContains("<camera>"));
    EXPECT_FALSE(game.LogContains("<objectcolor>"));
}

}  // namespace
