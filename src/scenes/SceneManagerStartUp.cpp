#include "scenes/SceneManager.h"

// The engine's start-up and shutdown: every manager's place in the order.

#include <cstdlib>
#include <ctime>

#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "gamedata/AchievementManager.h"
#include "gamedata/EventGraphicManager.h"
#include "gamedata/TipsManager.h"
#include "input/InputManager.h"
#include "input/MouseDecorater.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "platform/window/MessageBox.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenario/CommandManager.h"
#include "scenario/HistoryManager.h"
#include "scenario/SaveManager.h"
#include "setting/SettingManager.h"
#include "utility/Random.h"
#include "variable/DebugWatches.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

namespace Scenes {
namespace {

// Told once, at the start that found the saves damaged and kept them aside.
constexpr const char* DamagedSavesMessage =
    "セーブデータが壊れていたため、新しく作り直しました。元のセーブデータは次の名前で残してあります。";
// Told at every start that can keep nothing of the run, with the file and the reason.
constexpr const char* UnusableSavesMessage = "セーブデータのファイルを開けないため、このプレイの内容は保存されません。";

}  // namespace

// Each manager is created at its place in this order: a manager may use those created before it.
void SceneManager::Initialize()
{
    // Blink countdowns and other small random choices draw from this.
    // (Utility::rand is the runtime's 15-bit generator that content expects.)
    Utility::srand(static_cast<unsigned>(std::time(nullptr)));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    deviceReady = 1;

    LoadRegistry();
    (new Scenario::CommandManager())->CreateCommands();

    // The first run is the one on which the per-user save database does not exist yet. It makes
    // that file as one unit, with the system variables' start set from the game database in it:
    // an interrupted or failed first run leaves no file, and the next start is a first run again.
    auto* databases = new IO::DataBaseManager();
    SQLite::Connection& gameDb = databases->GetGameDb();
    SQLite::Connection& saveDb = databases->GetSaveDb();
    databases->OpenGameDb();
    databases->OpenSaveDb(
        [&gameDb](SQLite::Connection& newSaveDb) { return Variable::SystemVariableManager::WriteStartSet(gameDb, newSaveDb); });
    databases->OpenHistoryDb();
    const Setting::SettingManager* setting = Setting::SettingManager::GetInstance();
    const std::string title = setting != nullptr ? setting->system.window.title : std::string();
    if (!databases->DamagedSaveDbKeptAs().empty())
        Platform::ShowMessageBox(title, std::string(DamagedSavesMessage) + "\n" + databases->DamagedSaveDbKeptAs());
    if (!databases->UnusableSaveDb().empty())
        Platform::ShowMessageBox(title, std::string(UnusableSavesMessage) + "\n" + databases->UnusableSaveDb());
    if (const std::string why = IO::FileManager::UserDataReadOnlyOfRun(); !why.empty())
        Platform::ShowMessageBox(title, std::string(SaveFolderUnlockedMessage) + "\n" + why);

    new IO::SaveManager();
    auto* preference = new Variable::Preference();
    Audio::ConnectPreferenceVolumes(*preference);
    preference->onDeviceResetDue = [this] { deviceReady = 0; };
    (new Variable::PlayData())->Clear();

    // archives (only when the setting "pack" is not 0)
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const IO::FileManager* files = IO::FileManager::GetInstance();
    if (settings != nullptr && settings->system.pack != 0 && files != nullptr) {
        auto* archives = new IO::PackedFileManager();
        archives->Load(files->GetPath(IO::FileManager::Resource));
    }
    // Without an audio device the game runs silent.
    (new Audio::SoundManager())->Initialize();
    new Drawing::TextureBoardManager();

    auto* systemVariables = new Variable::SystemVariableManager();
    // Without a save database the run still gets the start set, though nothing of it is kept.
    // A table read only in part is never written back (the manager refuses), so a failed read
    // costs this run its unlocks, never the player's.
    if (saveDb.IsOpen()) systemVariables->Deserialize(saveDb);
    else systemVariables->Initialize(gameDb);
    (new Variable::VariableManager())->Initialize(gameDb);

    (new Debug::DebugManager())
        ->Open(settings != nullptr ? settings->system.debugWindow : 0, Variable::SystemVariableWatch(),
               Variable::PlayVariableWatch());

    auto* readMarks = new Scenario::AlreadyReadTextManager();
    readMarks->SetMarkers(settings != nullptr ? settings->system.alreadyReadTextDelimiter : std::string());
    new Scenario::HistoryManager();
    preference->Deserialize(saveDb);
    preference->DeserializeCharacterVoices(saveDb);
    if (saveDb.IsOpen()) readMarks->Load(saveDb);
    (new Input::MouseDecorater())->Load();

    new GameData::AchievementManager(&gameDb);
    auto* effects = new Effects::EffectManager();
    effects->LoadRegistrations();
    ConnectEffects(*effects);
    (new GameData::TipsManager())->Load(gameDb);
    new GameData::EventGraphicManager();

    // The start scene: no Resume and no cross-fade; it is initialized by the first update pass.
    if (settings != nullptr) {
        const std::string& start = settings->system.startSceneName;
        current = CreateScene(start);
        // Without a scene nothing is ever drawn: the game maker needs to know which name failed.
        if (current == nullptr) Debug::DebugManager::Log("no scene is registered under StartSceneName(" + start + ")");
    }
    UpdateInputGates();
    if (Input::InputManager* input = Input::InputManager::GetInstance()) {
        input->AddMouseListener(this);
        input->AddKeyboardListener(this);
    }
    preference->ApplyVolumes();

    // The parameter setters of the device mark it for a reset on the next draw pass.
    if (Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance())
        graphics->onDeviceNotReady = [this] { deviceReady = 0; };
    // The first draw pass resets the device (and so applies the full-screen preference).
    deviceReady = 0;
}

// Deletes in this order: scenes, then the managers from the last created back to the databases
// (see the comments for where each manager goes).
void SceneManager::Shutdown()
{
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    Variable::Preference* preference = Variable::Preference::GetInstance();
    auto* saves = IO::SaveManager::GetInstance();
    if (databases != nullptr) {
        SQLite::Connection& saveDb = databases->GetSaveDb();
        // Quick saves are kept for one run only.
        if (saves != nullptr && saveDb.IsOpen()) saves->DeleteQuickSaves(saveDb);
        // Options and system variables read only in part at start-up are not written back (their
        // owners refuse and log); a write that fails is logged with where and why.
        if (saveDb.IsOpen() && preference != nullptr) {
            preference->lastquicksaveid = 0;
            preference->Serialize(saveDb);
            preference->SerializeCharacterVoices(saveDb);
        }
        if (auto* marks = Scenario::AlreadyReadTextManager::GetInstance(); marks && saveDb.IsOpen()) marks->Save(saveDb);
        if (auto* systemVariables = Variable::SystemVariableManager::GetInstance(); systemVariables && saveDb.IsOpen())
            systemVariables->Serialize(saveDb);
    }
    if (saves != nullptr && databases != nullptr) saves->DeleteBacklog(databases->GetHistoryDb());
    if (Input::InputManager* input = Input::InputManager::GetInstance()) {
        input->RemoveMouseListener(this);
        input->RemoveKeyboardListener(this);
    }
    CloseDialog();
    overlayObjects.Release();
    DeleteScenes();

    delete GameData::AchievementManager::GetInstance();
    delete Input::MouseDecorater::GetInstance();
    delete GameData::EventGraphicManager::GetInstance();
    delete GameData::TipsManager::GetInstance();
    // After the scenes: their finalization takes their effects off through the manager.
    delete Effects::EffectManager::GetInstance();
    // backlog, read marks
    delete Variable::VariableManager::GetInstance();
    delete Scenario::HistoryManager::GetInstance();
    delete Scenario::AlreadyReadTextManager::GetInstance();
    delete Variable::SystemVariableManager::GetInstance();
    delete Scenario::CommandManager::GetInstance();
    delete Variable::PlayData::GetInstance();
    delete Drawing::TextureBoardManager::GetInstance();
    delete Audio::SoundManager::GetInstance();
    if (Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance())
        graphics->onDeviceNotReady = nullptr;

    if (auto* debug = Debug::DebugManager::GetInstance()) {
        debug->CloseWindow();
        delete debug;
    }

    // archives (when created)
    delete IO::PackedFileManager::GetInstance();
    delete preference;
    delete saves;
    if (databases != nullptr) {
        databases->Close();
        delete databases;
    }
}

}  // namespace Scenes
