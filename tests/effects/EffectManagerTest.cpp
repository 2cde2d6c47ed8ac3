// The effect registry, placement on layers, removal (finished, on request, with the scene's
// objects) and the running transition.

#include <algorithm>

#include "EffectsFixture.h"
#include "effects/ExchangeEffects.h"
#include "effects/FlashEffects.h"
#include "objects/BoardObject.h"

namespace {

using EffectsTesting::EffectsFixture;

struct Registered {
    const char* name;
    int layer;
    bool transition;
    bool lasting;
};

// Every script name, the layer its effect lives on, and whether it is a transition or lasting.
constexpr Registered AllEffects[] = {
    {"画面振動", 0, false, false},           {"キャラ振動", 0, false, false},
    {"キャラ一回振動", 0, false, false},     {"キャラ1回振動縦", 0, false, false},
    {"画面色フラッシュ", 21, false, false},  {"画面フラッシュ白", 2, false, false},
    {"背景フェード", 1, false, true},        {"シルエット", 16, false, true},
    {"攻撃ヒット殴る", 16, false, false},    {"攻撃ヒット斬る", 16, false, false},
    {"剣戟", 16, false, false},              {"突き", 16, false, false},
    {"斬戟", 16, false, false},              {"血痕", 16, false, false},
    {"雨", 16, false, true},                 {"煙", 16, false, false},
    {"砂煙", 2, false, true},                {"疾走", 2, false, true},
    {"集中線", 0, false, true},              {"背景ランプ", 2, false, true},
    {"背景星", 2, false, true},              {"場面転換", 21, false, false},
    {"場面転換エフェクト", 21, false, false}, {"場面転換開始", 21, true, false},
    {"場面転換終了", 21, true, false},       {"色つきフェードインエフェクト", 21, false, false},
    {"フェードイン開始", 21, true, false},   {"フェードイン終了", 21, true, false},
    {"色つきフェードアウトエフェクト", 21, false, false}, {"フェードアウト開始", 21, true, false},
    {"フェードアウト終了", 21, true, false}, {"ゆっくり暗転エフェクト", 21, false, false},
    {"ゆっくり暗転", 21, true, false},       {"ゆっくり暗転終了", 21, true, false},
    {"フェード左からエフェクト", 21, false, false}, {"フェード開始左から", 21, true, false},
    {"フェード終了左から", 21, true, false}, {"回想", 19, false, true},
    {"ルート好感度", 21, false, false},      {"グルーミング", 21, false, false},
    {"スキンシップ開始", 16, false, false},
};

TEST_F(EffectsFixture, EveryScriptNameIsRegisteredOnItsLayerWithItsKind)
{
    EXPECT_EQ(effects->RegisteredNames().size(), std::size(AllEffects));
    for (const Registered& row : AllEffects) {
        SCOPED_TRACE(row.name);
        // The background fade lives on the layer its position names.
        Effects::Effect* effect = effects->CreateEffect(row.name, "", "背景上");
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->name, row.name);
        EXPECT_EQ(effect->GetLayer(), row.layer);
        EXPECT_EQ(Effects::EffectManager::IsTransitionName(row.name), row.transition);
        EXPECT_EQ(Effects::EffectManager::IsLastingEffect(effect), row.lasting);
        effect->Finalize();
        delete effect;
    }
    // Names that only the save data knows, and the freeze-only exchange, are no transitions.
    EXPECT_FALSE(Effects::EffectManager::IsTransitionName("場面転換"));
    EXPECT_EQ(effects->CreateEffect("黒い霧", "", ""), nullptr);
    EXPECT_EQ(effects->CreateEffect("", "", ""), nullptr);
}

Effects::Effect* CreateFlashForTest() { return new Effects::WhiteFlashEffect(); }

TEST_F(EffectsFixture, TheFirstRegistrationOfANameWinsAndUnknownNamesCreateNothing)
{
    Effects::EffectManager::RegisterEffect("雨", &CreateFlashForTest);
    Effects::EffectManager::RegisterEffect("テスト用フラッシュ", &CreateFlashForTest);
    // A manager made after the new registrations.
    effects.reset();
    effects = std::make_unique<Effects::EffectManager>();
    effects->LoadRegistrations();
    std::unique_ptr<Effects::Effect> rain(effects->CreateEffect("雨", "", ""));
    std::unique_ptr<Effects::Effect> flash(effects->CreateEffect("テスト用フラッシュ", "", ""));
    ASSERT_TRUE(rain && flash);
    EXPECT_EQ(rain->GetLayer(), 16);  // still the rain
    EXPECT_EQ(flash->GetLayer(), 2);
    rain->Finalize();
    flash->Finalize();
}

TEST_F(EffectsFixture, PlacementIsOnceAndAnEffectNoLayerTakesIsDeleted)
{
    Effects::Effect* rain = effects->CreateEffect("雨", "", "");
    ASSERT_TRUE(effects->AddToLayer(rain));
    ASSERT_TRUE(effects->AddToLayer(rain));
    EXPECT_EQ(Layer(16).size(), 1u);
    EXPECT_EQ(rain->layer, 16);

    // A background fade whose position names no layer would never be updated or removed.
    EXPECT_EQ(effects->CreateAndPlace("背景フェード", "in", "どこでもない"), nullptr);
    std::size_t placed = 0;
    for (int layer = 0; layer < LayerCount; ++layer) placed += Layer(layer).size();
    EXPECT_EQ(placed, 1u);
}

// However often a script starts effects without waiting, a bounded number runs: the rest are
// refused with one line, and placing works again once one has gone.
TEST_F(EffectsFixture, EffectsBeyondTheLimitAreRefusedWithOneLine)
{
    const std::size_t limit = Effects::EffectManager::MaxLiveEffects;
    std::vector<Effects::Effect*> placed;
    for (std::size_t i = 0; i < limit + 10; ++i) {
        Effects::Effect* effect = effects->CreateAndPlace(i % 2 == 0 ? "雨" : "画面フラッシュ白", "", "");
        if (effect != nullptr) placed.push_back(effect);
    }
    EXPECT_EQ(placed.size(), limit);
    EXPECT_EQ(Effects::EffectManager::LiveEffects(*stage), limit);
    const std::string refused = "effect 雨 not started: " + std::to_string(limit) + " effects are running already";
    EXPECT_EQ(LogCount(refused), 1);

    effects->RemoveEffect(placed.back());
    EXPECT_NE(effects->CreateAndPlace("雨", "", ""), nullptr);
    EXPECT_EQ(effects->CreateAndPlace("雨", "", ""), nullptr);
    EXPECT_EQ(LogCount(refused), 2);

    // A save slot's rows go through the same placement.
    effects->RemoveAll();
    effects->RestoreEffects(std::vector<Effects::SavedEffect>(limit + 5, {"", "雨", ""}));
    EXPECT_EQ(Effects::EffectManager::LiveEffects(*stage), limit);
}

TEST_F(EffectsFixture, FinishedEffectsOnDifferentLayersGoInTheSameFrameAndOthersStay)
{
    auto* flashLow = Start("画面フラッシュ白");
    auto* flashTop = Start("画面色フラッシュ", "赤");
    auto* rain = Start("雨");
    auto* still = new Objects::BoardObject();
    stage->AddObject(still, 21);
    ASSERT_TRUE(flashLow && flashTop && rain);
    for (int frame = 1; frame <= 7; ++frame) Frame();
    EXPECT_EQ(Layer(2).size(), 1u);
    EXPECT_EQ(Layer(21).size(), 2u);
    Frame();  // the eighth update ends both flashes
    EXPECT_TRUE(Layer(2).empty());
    EXPECT_EQ(Layer(21), std::vector<Objects::Object*>{still});
    EXPECT_EQ(Layer(16), std::vector<Objects::Object*>{rain});
}

TEST_F(EffectsFixture, RemovalOnRequestTakesOnlyTheGivenEffectAndForgetsTheTransition)
{
    auto* first = Start("雨");
    auto* second = Start("雨");
    effects->RemoveEffect(first);
    EXPECT_EQ(Layer(16), std::vector<Objects::Object*>{second});

    Start("ゆっくり暗転");
    ASSERT_NE(effects->currentTransition, nullptr);
    ASSERT_EQ(inputOff, 1);
    effects->RemoveAll();
    EXPECT_EQ(effects->currentTransition, nullptr);
    EXPECT_EQ(inputOff, 0);  // a transition cut short gives the window its input back
    for (int layer = 0; layer < LayerCount; ++layer) EXPECT_TRUE(Layer(layer).empty()) << layer;
}

TEST_F(EffectsFixture, RemoveAllWorksOnTheSceneItIsGiven)
{
    Objects::ObjectManager other;
    auto* ours = Start("雨");
    Effects::Effect* theirs = effects->CreateEffect("雨", "", "");
    ASSERT_TRUE(effects->AddToLayer(theirs, other));
    effects->RemoveAll(other);
    std::vector<Objects::Object*> left;
    other.GetLayerObjects(16, left);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(Layer(16), std::vector<Objects::Object*>{ours});
}

// Deleting every object of a scene mid-transition: the effects leave through their manager
// first, so each transition board is deleted once, and the running transition is forgotten.
TEST_F(EffectsFixture, DeletingTheScenesObjectsMidTransitionDeletesEveryBoardOnce)
{
    WriteSolidPng("Texture/Effect/画面転換/黒演出.png", 1024, 576, 0xFF000000u);
    for (const char* start : {"ゆっくり暗転", "フェードアウト開始", "フェード開始左から", "場面転換"}) {
        SCOPED_TRACE(start);
        effects->currentTransition = nullptr;
        Start(start);
        Frame();
        const std::size_t boardsBefore = boards->Boards().size();
        EXPECT_GT(boardsBefore, 0u);
        stage->DeleteAllObjects();
        EXPECT_EQ(effects->currentTransition, nullptr);
        EXPECT_TRUE(boards->Boards().empty());
        EXPECT_EQ(inputOff, 0);
    }
}

TEST_F(EffectsFixture, ATransitionEffectDeletedByAnyPathIsNoLongerTheCurrentOne)
{
    Effects::Effect* start = Start("フェードアウト開始");
    ASSERT_EQ(effects->currentTransition, start);
    // Taken off its layer behind the manager's back and deleted.
    stage->RemoveObject(start, 21);
    start->Finalize();
    delete start;
    EXPECT_EQ(effects->currentTransition, nullptr);
}

TEST_F(EffectsFixture, LastingEffectsAreSavedAsRowsAndCreatedAnewFromThem)
{
    auto* background = new Objects::Background();
    stage->AddObject(background, 1);
    Start("雨", "斜め");
    Start("回想", "夢");
    Start("背景フェード", "in", "背景上");
    Start("シルエット", "狼");
    Start("場面転換開始");
    Start("画面色フラッシュ", "赤");
    const std::vector<Effects::SavedEffect> rows = effects->LastingEffectRows();
    const std::vector<Effects::SavedEffect> expected = {
        {"背景上", "背景フェード", "in"}, {"", "雨", "斜め"}, {"", "シルエット", "狼"}, {"", "回想", "夢"}};
    EXPECT_EQ(rows, expected);

    stage->DeleteAllObjects();  // loading a slot
    auto* restored = new Objects::Background();
    stage->AddObject(restored, 1);
    effects->RestoreEffects(rows);
    effects->RestoreEffects({{"", "黒い霧", ""}});  // a name no effect has
    EXPECT_EQ(effects->LastingEffectRows(), expected);
    EXPECT_EQ(restored->fadeState, Objects::BackgroundFadingIn);
}

// A slot restored into a story while another screen (the load screen) is current: the effects
// find their targets on the story's layers, not on the current screen's.
TEST_F(EffectsFixture, EffectsRestoredIntoAStoryUnderAnotherScreenWorkOnTheStory)
{
    Objects::ObjectManager story;
    auto* storyBackground = new Objects::Background();
    storyBackground->alpha = 255;
    story.AddObject(storyBackground, 1);
    auto* screenBackground = new Objects::Background();  // the load screen's own picture
    screenBackground->alpha = 255;
    stage->AddObject(screenBackground, 1);

    effects->RestoreEffects({{"背景上", "背景フェード", "in"}}, story);
    EXPECT_EQ(storyBackground->fadeState, Objects::BackgroundFadingIn);
    EXPECT_EQ(storyBackground->alpha, 0);
    EXPECT_EQ(screenBackground->fadeState, Objects::BackgroundNoFade);
    EXPECT_EQ(screenBackground->alpha, 255);

    // An effect created for the story's layers starts its own effects there too.
    Effects::Effect* start = effects->CreateAndPlace("ゆっくり暗転", "", "", story);
    ASSERT_NE(start, nullptr);
    std::vector<Objects::Object*> top;
    story.GetLayerObjects(21, top);
    EXPECT_EQ(std::count_if(top.begin(), top.end(),
                            [](Objects::Object* o) { return o->name == "ゆっくり暗転エフェクト"; }),
              1);
    EXPECT_TRUE(Layer(21).empty());
    effects->RemoveAll(story);
}

TEST(ColorNames, EachNameGivesItsColourAndAnythingElseWhite)
{
    const std::pair<const char*, std::uint32_t> rows[] = {
        {"赤", 0xFFFF0000u}, {"緑", 0xFF00FF00u}, {"青", 0xFF0000FFu}, {"黄", 0xFFFFFF00u}, {"紫", 0xFFFF00FFu},
        {"水", 0xFF00FFFFu}, {"黒", 0xFF000000u}, {"白", 0xFFFFFFFFu}, {"", 0xFFFFFFFFu},  {"橙", 0xFFFFFFFFu},
    };
    for (const auto& [name, color] : rows) EXPECT_EQ(Effects::ColorFlashEffect::ParseColor(name), color) << name;
}

}  // namespace
