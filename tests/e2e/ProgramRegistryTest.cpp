// What the engine's own start-up registers, in the program as linked: every tag of the script
// language has its command, every screen can be made by its name, and every script name of an
// effect creates its effect. A file whose registrations the link left out would show here.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameHarness.h"
#include "effects/EffectManager.h"
#include "scenario/CommandManager.h"
#include "scenario/commands/CharacterCommands.h"
#include "scenario/commands/EffectCommands.h"
#include "scenes/SceneManager.h"

namespace {

constexpr const char* SceneNames[] = {
    "ConfigScene", "EventGraphicScene", "FictionScene", "HistoryScene", "LogoScene", "MemoryScene", "MovieScene",
    "NameEntryScene", "QuickLoadScene", "SaveLoadScene", "ScenarioScene", "SpecialGraphicScene",
    "SpecialGroomingScene", "SpecialInformationScene", "SpecialMenuScene", "SpecialSoundScene",
    "SpecialSubScenarioScene", "SpecialVoiceScene", "StatusScene", "TestScene", "TitleScene", "WordScene",
};

constexpr const char* EffectNames[] = {
    "画面振動", "キャラ振動", "キャラ一回振動", "キャラ1回振動縦", "画面色フラッシュ", "画面フラッシュ白",
    "背景フェード", "シルエット", "攻撃ヒット殴る", "攻撃ヒット斬る", "剣戟", "突き", "斬戟", "血痕", "雨", "煙",
    "砂煙", "疾走", "集中線", "背景ランプ", "背景星", "場面転換", "場面転換エフェクト", "場面転換開始",
    "場面転換終了", "色つきフェードインエフェクト", "フェードイン開始", "フェードイン終了",
    "色つきフェードアウトエフェクト", "フェードアウト開始", "フェードアウト終了", "ゆっくり暗転エフェクト",
    "ゆっくり暗転", "ゆっくり暗転終了", "フェード左からエフェクト", "フェード開始左から", "フェード終了左から",
    "回想", "ルート好感度", "グルーミング", "スキンシップ開始",
};

TEST(ProgramRegistry, TheEngineStartsWithEveryTagScreenAndEffect)
{
    E2e::GameHarness game;
    // The harness cannot start the engine without a GL context, so the test skips instead of
    // failing.
    if (!game.Started()) GTEST_SKIP() << "no GL context";

    const Scenario::CommandManager* commands = Scenario::CommandManager::GetInstance();
    ASSERT_NE(commands, nullptr);
    for (const Scenario::CatalogueEntry& entry : Scenario::CommandCatalogue())
        EXPECT_NE(commands->Find(std::string(entry.tag)), nullptr) << entry.tag;
    // Each catalogue tag must be found, and the counts must be equal. Together they mean no
    // command is registered under a tag outside the catalogue.
    EXPECT_EQ(commands->Count(), Scenario::CommandCatalogue().size()) << "no tag beyond the language's";
    // Pins the catalogue at 48 tags, so a tag dropped from the catalogue itself shows here, not
    // only one left unregistered.
    EXPECT_EQ(Scenario::CommandCatalogue().size(), 48u);
    // Find must return the specific command class for these tags, not only some command.
    EXPECT_NE(dynamic_cast<Scenario::CameraCommand*>(commands->Find("camera")), nullptr);
    EXPECT_NE(dynamic_cast<Scenario::ObjectColorCommand*>(commands->Find("objectcolor")), nullptr);

    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    ASSERT_NE(scenes, nullptr);
    EXPECT_EQ(scenes->registry.size(), std::size(SceneNames));
    for (const char* name : SceneNames) EXPECT_EQ(scenes->registry.count(name), 1u) << name;

    const Effects::EffectManager* effects = Effects::EffectManager::GetInstance();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->RegisteredNames().size(), std::size(EffectNames));
    // Each name is looked up by its script name, so a registration under a different spelling
    // fails here.
    for (const char* name : EffectNames) EXPECT_TRUE(effects->IsRegistered(name)) << name;
}

}  // namespace
