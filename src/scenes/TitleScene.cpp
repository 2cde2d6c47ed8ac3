/*
 * Builds the title screen and TestScene and the shared new-play start. Initialize wipes what the
 * last play left and binds the buttons; OnButtonClicked answers a button with a random voice and
 * pushes the screen it names over the title. Resume greets the player, restarts the idle clock and
 * stores the system variables. Update replaces the title with the opening movie once it has been
 * idle too long. StartNewStory resets the play state and puts a story screen in place of the
 * caller.
 */
#include "scenes/TitleScene.h"


#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "io/DataBaseManager.h"
#include "platform/system/Clock.h"
#include "scenario/HistoryManager.h"
#include "scenario/SaveManager.h"
#include "scenes/OpeningScenes.h"
#include "scenes/SaveLoadScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "scenes/TitleMusic.h"
#include "setting/SettingManager.h"
#include "utility/Random.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

namespace Scenes {
namespace {

constexpr int ClickEvent = 1;
constexpr int VoiceType = 2;

// Each table is eleven names, one per character code, differing only in the digit given;
// GreetingVoices uses "1", StartVoices "2" and so on.
#define TITLE_VOICES(digit)                                                                           \
    {                                                                                                 \
        "QOR_SYS_000" digit "0", "TSQ_SYS_000" digit "0", "PLV_SYS_000" digit "0", "ULB_SYS_000" digit "0", \
            "VNH_SYS_000" digit "0", "MVK_SYS_000" digit "0", "CDL_SYS_000" digit "0",                  \
            "ZLM_SYS_000" digit "0", "DRX_SYS_000" digit "0", "FNW_SYS_000" digit "0",                  \
            "OSK_SYS_000" digit "0"                                                                   \
    }

// The backlog and its jump-back counter start again with a new play.
void ResetBacklog()
{
    if (auto* history = Scenario::HistoryManager::GetInstance()) history->Clear();
}

// The play variables back to the start values of a new play.
void ResetPlayVariables()
{
    auto* databases = IO::DataBaseManager::GetInstance();
    auto* variables = Variable::VariableManager::GetInstance();
    if (databases != nullptr && variables != nullptr) variables->Initialize(databases->GetGameDb());
}

}  // namespace

const VoiceTable TitleScene::GreetingVoices = TITLE_VOICES("1");
const VoiceTable TitleScene::StartVoices = TITLE_VOICES("2");
const VoiceTable TitleScene::LoadVoices = TITLE_VOICES("3");
const VoiceTable TitleScene::ConfigVoices = TITLE_VOICES("4");
const VoiceTable TitleScene::ExtrasVoices = TITLE_VOICES("5");

void PlayRandomVoice(const VoiceTable& voices)
{
    // The index is taken modulo the table size, so any random value lands on one of the eleven
    // lines.
    const char* name = voices[static_cast<std::size_t>(Utility::rand()) % voices.size()];
    Audio::SoundManager* sound = Audio::SoundManager::GetInstance();
    if (sound == nullptr) return;
    // Removing every sound of the voice type first stops the line still playing, so only one voice
    // is ever heard.
    sound->RemoveType(VoiceType);
    sound->Load(name, VoiceType);
    sound->Play(name, 0);
}

TitleScene::TitleScene() : idleSince(Platform::timeGetTime()) {}

void TitleScene::Initialize()
{
    SceneManager* manager = SceneManager::GetInstance();
    // A new title is a clean start: the screens left below it (a finished play's) go.
    if (manager != nullptr) manager->DiscardOtherScenes();
    // Quick saves are kept for one play only; the old play's jump-back snapshots go too.
    if (auto* preference = Variable::Preference::GetInstance()) preference->lastquicksaveid = 0;
    auto* saves = IO::SaveManager::GetInstance();
    auto* databases = IO::DataBaseManager::GetInstance();
    if (saves != nullptr && databases != nullptr) {
        saves->DeleteQuickSaves(databases->GetSaveDb());
        saves->DeleteBacklog(databases->GetHistoryDb());
    }
    ResetBacklog();
    if (auto* sound = Audio::SoundManager::GetInstance()) {
        // The music and any sound of type 1 from the last screen stop; the title's own music is
        // loaded as type 0 again at the end of this method.
        sound->RemoveType(0);
        sound->RemoveType(1);
    }
    ResetPlayVariables();
    SetupCamera();
    layout.Load("Title");
    layout.visible = 1;
    layout.alpha = 255;

    // The map is keyed by layout button name; each entry is the screen to open and the voices that
    // answer the click.
    titleButtons["title_Start"] = {"NameEntryScene", &StartVoices};
    titleButtons["title_Config"] = {"ConfigScene", &ConfigVoices};
    titleButtons["title_Load"] = {"SaveLoadScene", &LoadVoices};
    titleButtons["title_Special"] = {"SpecialMenuScene", &ExtrasVoices};
    // Only layout buttons named in titleButtons are bound; any other child is left untouched.
    for (const auto& child : layout.children) {
        auto* button = dynamic_cast<Controls::Button*>(child.get());
        if (button == nullptr || titleButtons.count(button->name) == 0) continue;
        button->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*button, ClickEvent, this, &TitleScene::OnButtonClicked);
    }
    // The quit button has no map entry, so it is bound on its own and OnButtonClicked checks its
    // name first.
    if (auto* quit = dynamic_cast<Controls::Button*>(layout.FindChild("title_GameEnd"))) {
        quit->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*quit, ClickEvent, this, &TitleScene::OnButtonClicked);
    }
    Utility::PlayTitleBgm();
}

void TitleScene::Resume()
{
    // Runs each time the title becomes current again, so returning from any screen greets the
    // player anew and restarts the idle clock.
    PlayRandomVoice(GreetingVoices);
    idleSince = Platform::timeGetTime();
    auto* databases = IO::DataBaseManager::GetInstance();
    auto* systemVariables = Variable::SystemVariableManager::GetInstance();
    if (databases != nullptr && systemVariables != nullptr) {
        // System variables are written to the save database and committed, so they are kept
        // whenever the player comes back to the title.
        systemVariables->Serialize(databases->GetSaveDb());
        databases->CommitSaveDb();
    }
}

void TitleScene::OnButtonClicked(Controls::Control* sender)
{
    if (sender == nullptr) return;
    if (sender->name == "title_GameEnd") {
        AskQuit(sender);
        return;
    }
    const auto entry = titleButtons.find(sender->name);
    if (entry == titleButtons.end()) return;
    SceneManager* manager = SceneManager::GetInstance();
    // The screen is made before the voice plays, and the voice plays even when no screen of that
    // name exists; then the click does nothing more.
    Scene* next = manager != nullptr ? manager->CreateScene(entry->second.target) : nullptr;
    if (entry->second.voices != nullptr) PlayRandomVoice(*entry->second.voices);
    if (next == nullptr) return;
    // From the title the save and load screen only loads.
    if (auto* saveLoad = dynamic_cast<SaveLoadScene*>(next)) saveLoad->SetOpenMode(SaveLoadScene::LoadMode);
    // Pushed over the title, so the title stays below and is resumed when the new screen closes.
    manager->PushScene(next, this);
}

void TitleScene::Update()
{
    layout.Update();
    // The unsigned difference stays right across the millisecond clock's wraparound; with
    // IdleMilliseconds at 120000 nothing happens until more than two minutes pass.
    if (static_cast<std::uint32_t>(Platform::timeGetTime() - idleSince) <= IdleMilliseconds) return;
    // The music fade is asked for before the current-screen check, so it is requested on every
    // update past the limit.
    if (auto* sound = Audio::SoundManager::GetInstance()) sound->FadeOutType(0, MusicFadeMilliseconds);
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr || !IsCurrent(this)) return;
    auto* movie = dynamic_cast<MovieScene*>(manager->CreateScene("MovieScene"));
    if (movie == nullptr) return;
    movie->movieName = MovieScene::OpeningMovie;
    // After the movie a new title is made, and its constructor starts a fresh idle time.
    movie->nextScene = "TitleScene";
    // Replaced rather than pushed, so this title is gone and the movie leads to a new one.
    manager->ReplaceScene(movie, this);
}

void TitleScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    objectManager.Draw();
}

void TitleScene::Finalize()
{
    Scene::Finalize();
    // The button map is emptied so a later Initialize refills it from scratch.
    titleButtons.clear();
}

ZANDREL_REGISTER_SCENE(TitleScene);

// Test start ---------------------------------------------------------------------------------------

bool StartNewStory(Scene* from, const std::string& givenName)
{
    // Whatever earlier screens (a memory replay, a finished play) left in the play's state goes.
    ResetPlayVariables();
    // Clears the backlog after the play variables, the same pair of resets the title's Initialize
    // does.
    ResetBacklog();
    if (auto* playData = Variable::PlayData::GetInstance()) {
        playData->Clear();
        playData->givenname = givenName;
    }
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return false;
    Scene* story = manager->CreateScene("ScenarioScene");
    if (story == nullptr) return false;
    // The story screen takes from's place; then every other screen, the title included, is
    // discarded.
    manager->ReplaceScene(story, from);
    // The title and any other screen left below go with the old play.
    manager->DiscardOtherScenes();
    // The pending initialization is dropped and the story is initialized right here, so
    // StartScenario runs on a screen that is already set up.
    manager->ClearPendingInitialize();
    story->Initialize();
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    // Without settings the start script name is an empty string.
    story->StartScenario(settings != nullptr ? settings->system.startScriptFile : std::string());
    return true;
}

void TestScene::Update()
{
    objectManager.Update();
    // Starts the story on the first update in which this screen is current, with an empty given
    // name.
    if (IsCurrent(this)) StartNewStory(this, std::string());
}

void TestScene::Render()
{
    Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    Platform::Graphics::Device* device = graphics != nullptr ? graphics->GetDevice() : nullptr;
    // Viewport and projection are set straight on the device; without a device only the objects
    // are drawn.
    if (device != nullptr) {
        device->SetViewport(camera.viewport);
        device->SetTransform(Platform::Graphics::TransformKind::Projection, camera.projection);
    }
    objectManager.Draw();
}

ZANDREL_REGISTER_SCENE(TestScene);

}  // namespace Scenes
