// The voice, music, sound-effect and movie commands on a sound manager with a manual audio
// device: the voice binds the message window and the characters of the named layers as gain
// listeners, restarts when the same line comes again right after a click stopped it, and is
// skipped by the skip modes and by jump mode outside a select item.

#include "StoryStage.h"

#include "utility/SharedConstants.h"

namespace {

using namespace StoryTesting;
using Scenario::StatePlaying;
using Scenario::StateSceneWait;
using Scenario::StateTextBoxWait;

class SoundCommandsTest : public StoryStage {
protected:
    // A mouth on a character layer of the stage (the stage owns it).
    MouthProbe& Mouth(const char* layerName)
    {
        auto* probe = new MouthProbe;
        objects->AddObject(probe, Objects::ObjectManager::GetLayerIndex(layerName));
        return *probe;
    }

    Scenario::VoiceCommand voice;
};

TEST_F(SoundCommandsTest, VoiceBindsTheWindowAndTheMouthsOfTheNamedLayers)
{
    MouthProbe& left = Mouth("立ち絵左");
    MouthProbe& right = Mouth("立ち絵右");
    MouthProbe& middle = Mouth("立ち絵中");
    Objects::TextBox& dialogue = Dialogue();
    EXPECT_EQ(Run(voice, "voice", {{"name", "v_alice"}, {"object", "立ち絵左, 立ち絵右"}}), StateTextBoxWait)
        << "the closed dialogue window opens first";
    EXPECT_EQ(dialogue.openState, Objects::TextBoxOpening);
    EXPECT_EQ(dialogue.voiceName, "v_alice");
    EXPECT_EQ(dialogue.voiceEnded, 0);
    EXPECT_TRUE(sounds->IsBufferPlaying("v_alice"));
    EXPECT_EQ(sounds->GetLoopFlag("v_alice"), 0);
    Tick();
    EXPECT_TRUE(left.heard);
    EXPECT_TRUE(right.heard);
    EXPECT_EQ(middle.reports, 0);
    for (int i = 0; i < 14 && dialogue.voiceEnded == 0; ++i) Tick();
    EXPECT_EQ(dialogue.voiceEnded, 1) << "the window hears the end of its voice";
    EXPECT_TRUE(left.ended);

    // Separated by a blank only, both layers still join; a shown window is not opened again.
    dialogue.SetOpenState(Objects::TextBoxOpen);
    MouthProbe& other = Mouth("立ち絵中");
    EXPECT_EQ(Run(voice, "voice", {{"name", "v_bob"}, {"object", "立ち絵中 立ち絵右"}}), StatePlaying);
    Tick();
    EXPECT_TRUE(other.heard);
}

TEST_F(SoundCommandsTest, SameVoiceRightAfterTheClickThatStoppedItPlaysAgainFromItsStart)
{
    Objects::TextBox& dialogue = Dialogue();
    dialogue.SetOpenState(Objects::TextBoxOpen);
    Run(voice, "voice", {{"name", "v_alice"}});
    Tick();
    Tick();
    ASSERT_GT(sounds->GetPositionMs("v_alice"), 0);
    // The reader's click: the page's voice stops and the next page clears the window, within
    // the same frame, before any tick could collect the stopped voice.
    screen.GetCurrentTextBox()->StopVoice(false);
    dialogue.ClearText();
    ASSERT_TRUE(sounds->IsLoaded("v_alice"));
    Run(voice, "voice", {{"name", "v_alice"}});
    EXPECT_TRUE(sounds->IsBufferPlaying("v_alice"));
    EXPECT_EQ(sounds->GetPositionMs("v_alice"), 0);
    EXPECT_EQ(dialogue.voiceEnded, 0) << "the page waits for the repeated voice";
    Tick();
    EXPECT_EQ(dialogue.voiceEnded, 0);
    EXPECT_TRUE(sounds->IsBufferPlaying("v_alice"));
}

TEST_F(SoundCommandsTest, VoicesFollowTheModeTheSelectItemAndTheMonologue)
{
    struct Case {
        int mode;
        bool insideSelectItem;
        bool plays;
        int voiceEnded;
    };
    const Case cases[] = {{Scenario::ReadNormal, false, true, 0},  {Scenario::ReadAuto, false, true, 0},
                          {Scenario::ReadSkipRead, false, false, 1}, {Scenario::ReadSkipAll, false, false, 1},
                          {Scenario::ReadJump, false, false, -1},    {Scenario::ReadJump, true, true, 0}, 
                          {Scenario::ReadNormal, true, false, -1}};
    for (const Case& c : cases) {
        sounds->Clear();
        Objects::TextBox& dialogue = Dialogue();
        dialogue.SetOpenState(Objects::TextBoxOpen);
        dialogue.voiceEnded = -1;
        conductor->readingMode = c.mode;
        conductor->insideSelectItem = c.insideSelectItem;
        Run(voice, "voice", {{"name", "v_bob"}});
        EXPECT_EQ(sounds->IsBufferPlaying("v_bob"), c.plays) << c.mode << c.insideSelectItem;
        EXPECT_EQ(dialogue.voiceEnded, c.voiceEnded) << c.mode << c.insideSelectItem;
    }

    // The monologue keeps its window for a voice without characters; one with characters
    // brings the dialogue back.
    sounds->Clear();
    conductor->readingMode = Scenario::ReadNormal;
    conductor->insideSelectItem = false;
    screen.CurrentTextBoxName() = "monologue";
    Dialogue().SetOpenState(Objects::TextBoxClosed);
    EXPECT_EQ(Run(voice, "voice", {{"name", "nar_01"}}), StatePlaying);
    EXPECT_EQ(screen.CurrentTextBoxName(), "monologue");
    EXPECT_EQ(Window("monologue").voiceName, "nar_01");
    EXPECT_EQ(Window("monologue").voiceEnded, 0);
    EXPECT_EQ(Run(voice, "voice", {{"name", "v_alice"}, {"object", "立ち絵左"}}), StateTextBoxWait);
    EXPECT_EQ(screen.CurrentTextBoxName(), "dialogue");

    // A voice that cannot be loaded leaves nothing to wait for.
    Dialogue().SetOpenState(Objects::TextBoxOpen);
    EXPECT_EQ(Run(voice, "voice", {{"name", "no_such_voice"}}), StatePlaying);
    EXPECT_EQ(Dialogue().voiceEnded, 1);
    Run(voice, "voice", {{"object", "立ち絵左"}});
    EXPECT_TRUE(Logged("<voice>：nameの指定が必要です。"));
}

TEST_F(SoundCommandsTest, DelayedStagePlacementsStillWaitingJoinTheVoice)
{
    Dialogue().SetOpenState(Objects::TextBoxOpen);
    auto set = std::make_unique<Scenario::Element>("set", 3);
    set->SetAttribute("object", "bob");
    set->SetAttribute("time", "300");
    Scenario::Element* waiting = set.get();
    conductor->executor.AddWaitingCommand(std::move(set), 300);
    auto move = std::make_unique<Scenario::Element>("move", 4);
    Scenario::Element* otherTag = move.get();
    conductor->executor.AddWaitingCommand(std::move(move), 300);
    Run(voice, "voice", {{"name", "v_bob"}, {"object", "立ち絵左,立ち絵右"}});
    EXPECT_EQ(waiting->GetAttribute(std::string(VoiceAttributeKeys::VoiceFile)), "v_bob");
    EXPECT_EQ(waiting->GetAttribute(std::string(VoiceAttributeKeys::VoiceTarget)), "立ち絵左,立ち絵右");
    EXPECT_TRUE(otherTag->GetAttribute(std::string(VoiceAttributeKeys::VoiceFile)).empty());
}

TEST_F(SoundCommandsTest, MusicEffectsAndMovie)
{
    Scenario::BgmCommand bgm;
    Scenario::SeCommand se;
    Run(bgm, "bgm", {{"name", "bgm_a"}});
    EXPECT_TRUE(sounds->IsBufferPlaying("bgm_a"));
    EXPECT_EQ(sounds->GetLoopFlag("bgm_a"), 1) << "music always loops";
    Run(bgm, "bgm", {{"state", "pause"}});
    EXPECT_FALSE(sounds->IsBufferPlaying("bgm_a"));
    Run(bgm, "bgm", {{"state", "other"}});
    EXPECT_FALSE(sounds->IsBufferPlaying("bgm_a"));
    Run(bgm, "bgm", {{"state", "resume"}});
    EXPECT_TRUE(sounds->IsBufferPlaying("bgm_a"));

    Run(se, "se", {{"name", "se_bell"}, {"loop", "ON"}});
    EXPECT_EQ(sounds->GetLoopFlag("se_bell"), 0) << "only \"on\" loops";
    Run(se, "se", {{"name", "se_bell"}, {"loop", "on"}});
    EXPECT_EQ(sounds->GetLoopFlag("se_bell"), 1);
    sounds->Clear();
    conductor->readingMode = Scenario::ReadSkipAll;
    Run(se, "se", {{"name", "se_bell"}});
    Run(bgm, "bgm", {{"name", "bgm_a"}});
    EXPECT_FALSE(sounds->IsLoaded("se_bell")) << "no effects while skipping";
    EXPECT_TRUE(sounds->IsBufferPlaying("bgm_a")) << "music plays on while skipping";

    Scenario::MovieCommand movie;
    conductor->readingMode = Scenario::ReadNormal;
    EXPECT_EQ(Run(movie, "movie", {}), StatePlaying);
    EXPECT_TRUE(Logged("<movie>：fileの指定が必要です。"));
    EXPECT_EQ(Run(movie, "movie", {{"file", "HXR_OP"}}), StateSceneWait);
    EXPECT_EQ(screen.movies, std::vector<std::string>{"HXR_OP"});
    EXPECT_EQ(sounds->FadeEntryCount(), 1u) << "the music fades out under the movie";
    conductor->readingMode = Scenario::ReadJump;
    EXPECT_EQ(Run(movie, "movie", {{"file", "HXR_OP"}}), StatePlaying);
    EXPECT_EQ(screen.movies.size(), 1u);
}

}  // namespace
