// The grooming mini-game: its data (sets, buttons, pictures, regions), the staging of a pose, the
// gauge and the rules of a game, with the clock and the random numbers in the test's hand and the
// sound manager's end-of-voice report coming from another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ExtrasFixture.h"
#include "effects/EffectManager.h"
#include "effects/TouchEffects.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "scenario/commands/StageCommands.h"
#include "scenes/GroomingScene.h"
#include "utility/Random.h"

using namespace ExtrasTesting;
using Scenes::GroomingClick;
using Scenes::GroomingGauge;
using Scenes::SpecialGroomingScene;

TEST(GroomingData, MemberNamesCombinedNameAndTheInListStatement)
{
    struct Case {
        const char* names;
        std::vector<std::string> members;
        std::string combined;
    };
    const Case cases[] = {{"A, B", {"A", "B"}, "AB"},   {"A ,B", {"A", "B"}, "AB"},     {"A  B", {"A", "B"}, "AB"},
                          {",A,,B, ", {"A", "B"}, "AB"}, {"さくら", {"さくら"}, "さくら"}, {"", {}, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(SpecialGroomingScene::SplitMemberNames(c.names), c.members) << c.names;
        EXPECT_EQ(SpecialGroomingScene::CombinedName(c.members), c.combined) << c.names;
    }
    EXPECT_EQ(SpecialGroomingScene::InListStatement("select x from t where name in (", 1),
              "select x from t where name in (?) ");
    EXPECT_EQ(SpecialGroomingScene::InListStatement("select x from t where name in (", 3),
              "select x from t where name in (?, ?, ?) ");
}

namespace {

constexpr int Center = 9;  // "立ち絵中"
constexpr int Left = 5;    // "立ち絵左"

class GroomingTest : public ExtrasFixture {
protected:
    void SetUp() override
    {
        ExtrasFixture::SetUp();
        effects = std::make_unique<Effects::EffectManager>();
        settings->position.characterCenter = {312, 0};
        settings->position.characterLeft = {112, 0};
        settings->position.characterRight = {512, 0};
        std::vector<SF::LayoutItem> items;
        for (int n = 1; n <= 4; ++n) items.push_back(Button(10, 40 * n, "sp_grooming_chara0" + std::to_string(n)));
        items.push_back(Board(10, 300, "sp_grooming_name", 20, 40));
        items.push_back(Button(900, 500, "!_back"));
        WriteLayout("SP_Grooming", items);
        WriteLayout("SP_Grooming_Bar", {Board(960, 80, "sp_grooming_bar", 40, 408), Board(960, 0, "sp_grooming_face01", 40, 40),
                                   Board(960, 0, "sp_grooming_face02", 40, 40)});
        WriteSolidPng("Texture/Character/c.png", 128, 128, 0xFFFFFFFFu);
        for (const char* name : {"ca", "cb"}) {
            SF::Character c;
            c.name = name;
            c.imageFile = "c.png";
            c.body = {0, 0, 64, 96};
            for (const char* face : {"表情１", "表情２", "表情３"}) c.faces.push_back({face, 0, 0, {{0, 0, 8, 8}}});
            c.cheeks = {{"照れ", 0, 0, {{8, 0, 8, 8}}}, {"赤面", 0, 0, {{16, 0, 8, 8}}}};
            c.backAnimations = {{"still", 0, 0, {{4, {0, 100, 8, 8}}}}, {"halo", 0, 0, {{2, {0, 100, 8, 8}}, {2, {8, 100, 8, 8}}}}};
            c.frontAnimations = {{"none", 0, 0, {{4, {0, 110, 8, 8}}}}, {"spark", 0, 0, {{2, {0, 110, 8, 8}}, {2, {8, 110, 8, 8}}}}};
            WriteResource(std::string("Object/Character/") + name + ".qvobj", SF::ObjectFile(c));
        }
        WriteSolidPng("Texture/Background/bg1.png", 32, 32, 0xFF000080u);
        WriteSolidPng("Texture/Background/bg2.png", 32, 32, 0xFF008000u);
        WriteSolidPng("Texture/Event/clear.png", 32, 32, 0xFFFFFFFFu);
        for (const char* voice : {"v_good", "v_bad", "v_wait1", "v_wait2", "v_clear", "v_over"}) Music("Voice", voice, 0.3);
        Music("SE", "S_se_007", 0.2);
        Music("SE", "S_se_013", 0.2);
        systemVariables->Add("on", 1);
        systemVariables->Add("off", 0);
        systemVariables->Add("negative", -1);
    }
    void TearDown() override
    {
        scenes.reset();
        effects.reset();
        ExtrasFixture::TearDown();
    }

    // Sets: chara01 is locked by its first row (the second would unlock it), chara02 is the
    // pair A and B, chara03 has two rows (the first, C, counts), chara04 has no row.
    void StandardRows(const std::string& extra = "")
    {
        GameRows(
            "INSERT INTO groominginfo VALUES"
            " ('X', 'off', '', '', '', '', '', 'sp_grooming_chara01', 'sp_grooming_face01', 'bg1.png'),"
            " ('A, B', 'on', 'v_wait1', 'v_wait2', 'clear.png', 'v_clear', 'v_over', 'sp_grooming_chara02', 'sp_grooming_face02', 'bg1.png'),"
            " ('X', 'on', '', '', '', '', '', 'sp_grooming_chara01', '', 'bg1.png'),"
            " ('C', 'negative', '', '', '', '', '', 'sp_grooming_chara03', 'sp_grooming_face01', 'bg2.png'),"
            " ('D', 'off', '', '', '', '', '', 'sp_grooming_chara03', '', 'bg1.png');"
            "INSERT INTO groomingcharacter VALUES"
            " ('A', 'ca', '立ち絵左', '表情２', '照れ', 'halo', 'spark', 'デフォルト'),"
            " ('B', 'cb', '立ち絵右', '', '', 'halo', 'missing', 'デフォルト'),"
            " ('A', 'ca', '立ち絵中', '表情３', '', 'halo', 'spark', 'good'),"
            " ('A', 'ca', '立ち絵中', '表情１', '', '', '', 'bad'),"
            " ('A', 'ca', '立ち絵中', '表情１', '', 'halo', '', '待機１'),"
            " ('A', 'ca', '立ち絵中', '表情１', '', '', '', '待機２'),"
            " ('A', 'ca', '立ち絵中', '表情１', '', '', '', 'ゲームオーバー'),"
            " ('A', 'nothing', '立ち絵右', '', '', '', '', 'good'),"
            " ('C', 'cb', '立ち絵中', '', '', '', '', 'デフォルト');"
            "INSERT INTO groomingclick VALUES"
            " ('A', 100, 100, 50, 50, 1, 3, 'v_good', 'good'),"
            " ('B', 300, 100, 50, 50, 0, 2, 'v_bad', 'bad'),"
            " ('AB', 120, 120, 50, 50, 1, 3, 'v_good', 'good'),"
            " ('C', 500, 100, 50, 50, 1, 1, 'v_good', 'good');" +
            extra);
    }

    SpecialGroomingScene* OpenScreen()
    {
        caller = new ProbeScene();
        scenes->current = caller;
        Frame();
        auto* screen = dynamic_cast<SpecialGroomingScene*>(scenes->CreateScene("SpecialGroomingScene"));
        EXPECT_NE(screen, nullptr);
        scenes->PushScene(screen, caller);
        Frame();
        return screen;
    }

    // The sound manager's end-of-voice report, from another thread.
    void VoiceEndsOnTimerThread(SpecialGroomingScene& screen)
    {
        std::thread timer([&screen] { screen.OnGain(0, -1); });
        timer.join();
    }
    void Press(int x, int y)
    {
        Input::Point p{x, y};
        screen->OnLeftButtonDown(p);
        screen->OnLeftButtonUp(p);
    }
    std::vector<Objects::Character*> OnLayer(int layer, bool includeLeaving = false)
    {
        std::vector<Objects::Object*> objects;
        screen->objectManager.GetLayerObjects(layer, objects);
        std::vector<Objects::Character*> characters;
        for (Objects::Object* object : objects) {
            auto* c = dynamic_cast<Objects::Character*>(object);
            if (c != nullptr && (includeLeaving || c->state != Objects::CharacterFadingOutDelete)) characters.push_back(c);
        }
        return characters;
    }
    // Frames until the screen's reaction to the last voice end has run.
    void AfterVoice() { Frame(); }

    std::unique_ptr<Effects::EffectManager> effects;
    ProbeScene* caller = nullptr;
    SpecialGroomingScene* screen = nullptr;
};

}  // namespace

TEST_F(GroomingTest, ButtonsUnlockByTheirFirstRowAndTheFirstEnabledSetPlaysWithItsPicturesAndRegions)
{
    StandardRows();
    screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(FindButton(*screen, "sp_grooming_chara01")->enabled, 0) << "the first row's flag is off";
    EXPECT_EQ(FindButton(*screen, "sp_grooming_chara02")->enabled, 1);
    EXPECT_EQ(FindButton(*screen, "sp_grooming_chara03")->enabled, 1) << "a flag not 0 unlocks";
    EXPECT_EQ(FindButton(*screen, "sp_grooming_chara04")->enabled, 0) << "no set: disabled";
    EXPECT_TRUE(Logged("SpecialGroomingScene: no set names sp_grooming_chara04; it stays disabled.\n"));

    // The first enabled button: the pair, its two members' pictures and the regions of A, B and AB.
    ASSERT_NE(screen->currentInfo, nullptr);
    EXPECT_EQ(screen->currentInfo->name, "A, B");
    EXPECT_EQ(FindButton(*screen, "sp_grooming_chara02")->selected, 1);
    EXPECT_EQ(screen->characterRows.size(), 8u);
    ASSERT_EQ(screen->activeClicks.size(), 3u);
    EXPECT_EQ(screen->activeClicks[2]->name, "AB");
    EXPECT_EQ(screen->activeClicks[2]->right, 170);
    EXPECT_EQ(screen->State(), "デフォルト");
    EXPECT_EQ(screen->gauge.level, 4);
    EXPECT_EQ(static_cast<Objects::Object*>(screen->gauge.face), screen->gauge.layout.FindChild("sp_grooming_face02"));
    Drawing::TextureBoard* plate = dynamic_cast<Objects::BoardObject*>(screen->layout.FindChild("sp_grooming_name"))->board;
    // The plate's left texel column (top-left corner of the quad).
    auto plateX = [plate] { return plate->vertex->vertices[2].u * static_cast<float>(plate->texture->width); };
    EXPECT_FLOAT_EQ(plateX(), 220.0f);
    std::vector<Objects::Object*> backgrounds;
    screen->objectManager.GetLayerObjects(0, backgrounds);
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(backgrounds[0]->name, "bg1.png");

    // The duplicate button's first row is its set; one member: no combined region.
    Press(10, 120);
    Frame(16);
    ASSERT_NE(screen->currentInfo, nullptr);
    EXPECT_EQ(screen->currentInfo->name, "C");
    EXPECT_EQ(screen->activeClicks.size(), 1u);
    EXPECT_FLOAT_EQ(plateX(), 240.0f);
    Frame(2);
    screen->objectManager.GetLayerObjects(0, backgrounds = {});
    ASSERT_EQ(backgrounds.size(), 1u) << "the old background went at once";
    EXPECT_EQ(backgrounds[0]->name, "bg2.png");
    EXPECT_TRUE(OnLayer(Left).empty()) << "the pair's pictures leave";
    EXPECT_EQ(OnLayer(Center).size(), 1u);
}

TEST_F(GroomingTest, APoseIsStagedOnTheLayerAnchorsWithFacesCheeksAndAnimationsAndDrawnWhereTheStoryWouldPutIt)
{
    StandardRows();
    screen = OpenScreen();
    const auto left = OnLayer(Left);
    const auto right = OnLayer(6);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    Objects::Character& a = *left[0];
    EXPECT_EQ(a.x, 112.0f);
    EXPECT_EQ(a.fadeStep, 34);
    EXPECT_EQ(a.faceIndex, 1);
    EXPECT_EQ(a.cheeks.shown, 1);
    EXPECT_EQ(right[0]->faceIndex, 0) << "an empty face is face 0";
    EXPECT_EQ(right[0]->cheeks.shown, 0);
    // Fade mode 0 keeps the animations' play mode; the found ones replace the first of a list.
    EXPECT_EQ(a.backAnimations[0]->visible, 0);
    EXPECT_EQ(a.backAnimations[1]->visible, 1);
    EXPECT_EQ(a.backAnimations[1]->playMode, Objects::Animation::Stopped);
    EXPECT_EQ(right[0]->frontAnimations[0]->visible, 1) << "a missing name leaves the list alone";
    ASSERT_EQ(screen->placedCharacters.size(), 2u);

    // Fade mode 1 (a click's pose) plays once from the first part; an unreadable object file
    // places nothing for its row.
    screen->ClearStage();
    screen->ShowCharacters("good", 1);
    const auto center = OnLayer(Center);
    ASSERT_EQ(center.size(), 1u);
    EXPECT_TRUE(OnLayer(6).empty());
    EXPECT_EQ(center[0]->backAnimations[1]->playMode, Objects::Animation::Once);
    EXPECT_EQ(center[0]->frontAnimations[1]->currentPart, 0);
    EXPECT_EQ(screen->placedCharacters.size(), 1u);

    // Drawn on the recording device exactly where the story's placement draws the same character.
    Frame(10);
    Objects::ObjectManager story;
    Scenario::SetCommand placer;
    Objects::Character* reference = placer.PlaceCharacter(Center, nullptr, &story, true, "ca");
    ASSERT_NE(reference, nullptr);
    reference->SetFace(2);
    Recording().draws.clear();
    screen->objectManager.Draw();
    story.Draw();
    std::vector<Platform::Graphics::RecordingDevice::DrawRecord> characterDraws;
    for (const auto& draw : Recording().draws) {
        if (draw.texture == center[0]->compositeBoard->texture->texture ||
            draw.texture == reference->compositeBoard->texture->texture)
            characterDraws.push_back(draw);
    }
    ASSERT_EQ(characterDraws.size(), 2u);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(characterDraws[0].vertices[v].x, characterDraws[1].vertices[v].x);
        EXPECT_EQ(characterDraws[0].vertices[v].y, characterDraws[1].vertices[v].y);
    }
    EXPECT_EQ(characterDraws[0].world, characterDraws[1].world);

    // A pose without rows places nothing but still sets the state and its time.
    ScreensTesting::now += 500;
    screen->ShowCharacters("nobody", 0);
    EXPECT_EQ(screen->State(), "nobody");
    EXPECT_EQ(screen->stateTime.load(), ScreensTesting::now.load());
    EXPECT_TRUE(screen->placedCharacters.empty());
}

TEST_F(GroomingTest, LevelsClampAndTheFaceGlidesTwoPixelsAFrame)
{
    StandardRows();
    screen = OpenScreen();
    const std::vector<int> expected = {444, 404, 364, 324, 284, 244, 204, 164, 124};
    EXPECT_EQ(screen->gauge.positions, expected) << "bar height 408 at y 80";
    struct Case {
        int from, good, point, to;
    };
    const Case cases[] = {{4, 1, 3, 7}, {7, 1, 3, 8}, {3, 0, 5, 0}, {2, 2, 1, 1}, {8, 1, 0, 8}};
    for (const Case& c : cases) {
        screen->gauge.level = c.from;
        GroomingClick region;
        region.good = c.good;
        region.point = c.point;
        screen->OnClick(region, {0, 0});
        EXPECT_EQ(screen->gauge.level, c.to) << c.from << " " << c.point;
        EXPECT_EQ(screen->gauge.targetY, expected[c.to]);
    }

    // From level 4 to 8: 160 pixels in 80 frames.
    screen->gauge.StartGame("sp_grooming_face02");
    GroomingClick up;
    up.good = 1;
    up.point = 4;
    up.voice = "v_good";  // still playing: the full gauge waits for its end
    screen->OnClick(up, {0, 0});
    Frame(79);
    EXPECT_EQ(screen->gauge.faceY, 126);
    Frame(1);
    EXPECT_EQ(screen->gauge.faceY, 124);
    // The mark is drawn centred on its position, the other face marks hidden.
    EXPECT_EQ(screen->gauge.face->y, 104.0f);
    EXPECT_EQ(screen->gauge.layout.FindChild("sp_grooming_face01")->visible, 0);
}

TEST_F(GroomingTest, WithoutTheBarTheGaugeUsesEvenDefaultPositions)
{
    StandardRows();
    WriteLayout("SP_Grooming_Bar", {Board(960, 0, "sp_grooming_face02", 40, 40)});
    screen = OpenScreen();
    EXPECT_TRUE(Logged("GroomingGauge: no board sp_grooming_bar; the gauge uses default positions.\n"));
    ASSERT_EQ(screen->gauge.positions.size(), 9u);
    for (int k = 1; k < 9; ++k) EXPECT_EQ(screen->gauge.positions[k - 1] - screen->gauge.positions[k], 40);
    EXPECT_EQ(screen->gauge.faceY, screen->gauge.positions[4]);
    EXPECT_EQ(screen->gauge.Position(-3), screen->gauge.positions[0]);
    EXPECT_EQ(screen->gauge.Position(12), screen->gauge.positions[8]);
}

TEST_F(GroomingTest, EachRegionOncePerCycleAndNoneWhileAReactionVoicePlays)
{
    StandardRows();
    screen = OpenScreen();
    // A good region: the touch effect at the point, the click's pose and voice, the mouths bound.
    Press(110, 110);
    EXPECT_EQ(screen->State(), "good");
    EXPECT_EQ(screen->gauge.level, 7);
    EXPECT_TRUE(sound->IsBufferPlaying("v_good"));
    EXPECT_EQ(screen->voice.load(), SpecialGroomingScene::VoicePlaying);
    std::vector<Objects::Object*> top;
    screen->objectManager.GetLayerObjects(21, top);
    ASSERT_EQ(top.size(), 1u);
    auto* effect = dynamic_cast<Effects::GroomingEffect*>(top[0]);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->argument, "Good");
    EXPECT_EQ(effect->pointX, 110);
    EXPECT_EQ(screen->activeClicks.size(), 2u);

    // While the voice plays another region does nothing; the button layout still works.
    Press(310, 110);
    EXPECT_EQ(screen->gauge.level, 7);
    EXPECT_EQ(screen->activeClicks.size(), 2u);

    VoiceEndsOnTimerThread(*screen);
    AfterVoice();
    EXPECT_EQ(screen->State(), "デフォルト");
    EXPECT_FALSE(sound->IsLoaded("v_good"));
    Press(310, 110);  // B, bad 2
    EXPECT_EQ(screen->gauge.level, 5);
    VoiceEndsOnTimerThread(*screen);
    AfterVoice();
    // The used region A no longer answers; AB overlaps it and is still active.
    Press(125, 125);
    EXPECT_EQ(screen->activeClicks.size(), 0u);
    EXPECT_EQ(screen->gauge.level, 8);
    EXPECT_EQ(screen->usedClicks.size(), 3u);
    // The level is full but the voice plays: no clear before it ends.
    Frame(3);
    EXPECT_EQ(screen->State(), "good");
    screen->gauge.level = 6;
    VoiceEndsOnTimerThread(*screen);
    AfterVoice();
    EXPECT_EQ(screen->activeClicks.size(), 3u) << "the cycle renews at the end of the last reaction";
    EXPECT_TRUE(screen->usedClicks.empty());
}

TEST_F(GroomingTest, LeftAloneTheCharactersTakeAWaitingPoseAndSpeak)
{
    StandardRows();
    screen = OpenScreen();
    Utility::srand(1);
    const int k = Utility::rand() % 2;
    Utility::srand(1);
    ScreensTesting::now += 19999;
    Frame();
    EXPECT_EQ(screen->State(), "デフォルト");
    ScreensTesting::now += 1;
    Frame();
    EXPECT_EQ(screen->State(), k == 0 ? "待機１" : "待機２");
    EXPECT_TRUE(sound->IsBufferPlaying(k == 0 ? "v_wait1" : "v_wait2"));
    // The wait voice ends: back to the default pose, and the idle time counts from that end.
    ScreensTesting::now += 5000;
    VoiceEndsOnTimerThread(*screen);
    AfterVoice();
    EXPECT_EQ(screen->State(), "デフォルト");
    ScreensTesting::now += 19999;
    Frame();
    EXPECT_EQ(screen->State(), "デフォルト");
}

TEST_F(GroomingTest, AFullGaugeClearsWithSoundPictureAndVoiceAndAClickAfterTheVoiceRestarts)
{
    StandardRows();
    screen = OpenScreen();
    Press(110, 110);  // 4 + 3 = 7
    VoiceEndsOnTimerThread(*screen);
    AfterVoice();
    Press(125, 125);  // 8: the pose and voice first
    EXPECT_EQ(screen->State(), "good");
    EXPECT_FALSE(sound->IsLoaded("S_se_007"));
    VoiceEndsOnTimerThread(*screen);
    AfterVoice();
    EXPECT_EQ(screen->State(), "ゲームクリア");
    EXPECT_TRUE(sound->IsBufferPlaying("S_se_007"));
    std::vector<Objects::Object*> pictures;
    screen->objectManager.GetLayerObjects(15, pictures);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->name, "clear.png");
    EXPECT_EQ(OnLayer(Left).size(), 1u) << "the characters stay";

    // Layout and gauge are hidden; a click before the clear voice does nothing.
    Recording().draws.clear();
    scenes->Draw();
    const std::size_t clearedDraws = Recording().draws.size();
    Press(10, 80);
    ScreensTesting::now += 999;
    Frame();
    EXPECT_EQ(screen->clearVoicePlayed, 0);
    Press(110, 110);
    EXPECT_EQ(screen->State(), "ゲームクリア");
    ScreensTesting::now += 1;
    Frame();
    EXPECT_EQ(screen->clearVoicePlayed, 1);
    EXPECT_TRUE(sound->IsBufferPlaying("v_clear"));

    // A right press restarts at level 4; the used regions stay used; the picture fades away.
    Input::Point p{600, 300};
    screen->OnRightButtonDown(p);
    EXPECT_EQ(screen->State(), "デフォルト");
    EXPECT_EQ(screen->gauge.level, 4);
    EXPECT_EQ(screen->activeClicks.size(), 1u);
    EXPECT_FALSE(sound->IsLoaded("v_clear"));
    auto* picture = dynamic_cast<Objects::EventImage*>(pictures[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->fadeState, Objects::EventImageFadingOutDelete);
    Recording().draws.clear();
    scenes->Draw();
    EXPECT_GT(Recording().draws.size(), clearedDraws) << "layout and gauge are drawn again";
}

// The sound thread reports a voice's end while frames run. Whenever its report lands, the frame
// that sees the end also sees that nothing plays: the pose ends and a full gauge clears in that
// same frame, never leaving the screen in the default pose with a full gauge.
TEST_F(GroomingTest, AFrameThatSeesTheVoiceEndChecksTheGaugeInThatSameFrame)
{
    StandardRows();
    screen = OpenScreen();
    Press(110, 110);  // 4 + 3 = 7
    VoiceEndsOnTimerThread(*screen);
    AfterVoice();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        Press(125, 125);  // 8: the pose and voice first
        ASSERT_EQ(screen->State(), "good");
        ASSERT_EQ(screen->voice.load(), SpecialGroomingScene::VoicePlaying);
        std::atomic<bool> reported{false};
        std::thread timer([&] {
            screen->OnGain(0, -1);
            reported = true;
        });
        // Frames race the report; the pose holds until a frame sees it, and that frame clears.
        std::string wrong;
        bool cleared = false;
        for (int frame = 0; frame < 100000 && !cleared && wrong.empty(); ++frame) {
            const bool before = reported.load();
            Frame();
            const std::string state = screen->State();
            cleared = state == "ゲームクリア";
            if (!cleared && state != "good") wrong = "the pose ended without the gauge being checked: " + state;
            if (!cleared && before) wrong = "a frame after the report did not see it";
        }
        timer.join();
        ASSERT_EQ(wrong, "");
        ASSERT_TRUE(cleared);
        // The next round: once the clear voice has come, the right button restarts; one click
        // short of full, every region open.
        ScreensTesting::now += 1000;
        Frame();
        Input::Point p{600, 300};
        screen->OnRightButtonDown(p);
        screen->gauge.level = 7;
        for (auto& region : screen->usedClicks) screen->activeClicks.push_back(std::move(region));
        screen->usedClicks.clear();
    }
}

TEST_F(GroomingTest, AnEmptyGaugeLosesThenTheGameOverPoseAndVoiceThenANewGame)
{
    StandardRows();
    screen = OpenScreen();
    screen->gauge.level = 2;
    Press(310, 110);  // bad 2: 0
    VoiceEndsOnTimerThread(*screen);
    AfterVoice();
    EXPECT_EQ(screen->State(), "ゲームオーバー");
    EXPECT_TRUE(sound->IsBufferPlaying("S_se_013"));
    // Regions are ignored now; the pose and voice come 1000 ms later.
    Press(125, 125);
    EXPECT_EQ(screen->gauge.level, 0);
    ScreensTesting::now += 999;
    Frame();
    EXPECT_FALSE(sound->IsLoaded("v_over"));
    ScreensTesting::now += 1;
    Frame();
    EXPECT_TRUE(sound->IsBufferPlaying("v_over"));
    EXPECT_EQ(OnLayer(Center).size(), 1u);
    // The voice ends on the timer thread: a new game in the default pose.
    std::thread timer([this] { Tick(10); });
    for (int i = 0; i < 10; ++i) Frame();
    timer.join();
    Frame();
    EXPECT_EQ(screen->State(), "デフォルト");
    EXPECT_EQ(screen->gauge.level, 4);
    EXPECT_EQ(OnLayer(Left).size(), 1u);
}

TEST_F(GroomingTest, LeavingStopsTheVoiceAndNoReportReachesTheScreenAfterwards)
{
    StandardRows();
    screen = OpenScreen();
    Press(110, 110);
    ASSERT_TRUE(sound->IsLoaded("v_good"));
    screen->Back(nullptr);
    Frame();
    EXPECT_EQ(scenes->current, caller);
    EXPECT_FALSE(sound->IsLoaded("v_good"));
    Tick(3);
}

TEST_F(GroomingTest, PlacedCharactersReplayEachAnimationAfterItsOwnWait)
{
    StandardRows();
    screen = OpenScreen();
    ASSERT_EQ(screen->placedCharacters.size(), 2u);
    Scenes::GroomingPlacedCharacter& placed = *screen->placedCharacters[0];
    for (std::uint32_t wait : {placed.lowerWait, placed.upperWait}) {
        EXPECT_GE(wait, 10000u);
        EXPECT_LT(wait, 15000u);
    }
    Objects::Animation& lower = *placed.character->backAnimations[1];
    Objects::Animation& upper = *placed.character->frontAnimations[1];
    placed.lowerWait = 12000;
    placed.upperWait = 14000;
    const std::uint32_t start = placed.lowerTime;
    ScreensTesting::now = start + 12000;
    Frame();
    EXPECT_EQ(lower.playMode, Objects::Animation::Stopped) << "more than the wait must pass";
    ScreensTesting::now = start + 12001;
    Frame();
    EXPECT_EQ(lower.playMode, Objects::Animation::Once);
    EXPECT_EQ(placed.lowerTime, start + 12001);
    EXPECT_GE(placed.lowerWait, 10000u);
    EXPECT_LT(placed.lowerWait, 15000u);
    EXPECT_EQ(upper.playMode, Objects::Animation::Stopped) << "each animation keeps its own wait";
    ScreensTesting::now = start + 14001;
    Frame();
    EXPECT_EQ(upper.playMode, Objects::Animation::Once);
    EXPECT_EQ(upper.currentPart, 0);
}
