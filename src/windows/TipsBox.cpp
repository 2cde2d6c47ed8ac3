/*
 * Drives the term box through four states: Show fills the word and explanation texts (only while
 * the box is closed), marks the term unlocked, plays the open sound and sets state 1. Update moves
 * a pending open (1) to open (2) and a pending close (3) to closed (0) one frame later. Draw shows
 * the layout in every state but closed, and the texts only while open. Settings come from the
 * setting manager, or from defaults when it does not exist.
 */
#include "windows/TipsBox.h"

#include <string>

#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "drawing/TextureBoard.h"
#include "gamedata/TipsManager.h"
#include "input/InputManager.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"

namespace Objects {
namespace {

constexpr int SoundEffect = 1;

// Without a setting manager a default-constructed settings object is returned, so callers always
// get a reference.
const Setting::TipsSetting& Tips()
{
    static const Setting::TipsSetting noSettings;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    return settings ? settings->tips : noSettings;
}

// Restarts a sound effect from its beginning; an empty name plays nothing.
void PlayOnce(const std::string& sound)
{
    if (sound.empty()) return;
    Audio::SoundManager* sounds = Audio::SoundManager::GetInstance();
    if (!sounds) return;
    // Stopping before playing makes a sound that is still playing start over instead of running
    // on.
    sounds->Stop(sound);
    sounds->Load(sound, SoundEffect);
    sounds->Play(sound, 0);
}

void SetFromFont(Text& text, const std::string& content, const Setting::SettingFont& font)
{
    text.SetText(content, Utility::FormatWithNumber(font.Name, font.size), font.foreColor, font.withShadow,
                 font.withLine, font.foreColor, font.shadowColor, font.lineColor);
}

// Letters without a board or vertex are skipped.
void SetLetterAlpha(Text& text, int alpha)
{
    for (const auto& letter : text.letters) {
        if (letter->board && letter->board->vertex) letter->board->vertex->alpha = static_cast<std::uint8_t>(alpha);
    }
}

}  // namespace

void TipsBox::Initialize()
{
    tipsState = 0;
    const Setting::TipsSetting& tips = Tips();
    tipsLayout.Load(tips.object);
    titleText.x = static_cast<float>(tips.wordPoint.x);
    titleText.y = static_cast<float>(tips.wordPoint.y);
    explainText.x = static_cast<float>(tips.explainPoint.x);
    explainText.y = static_cast<float>(tips.explainPoint.y);
}

void TipsBox::Finalize()
{
    titleText.Clear();
    explainText.Clear();
    tipsLayout.Finalize();
}

void TipsBox::Update()
{
    // States 0 and 2 are left as they are; a close also empties both texts so the next Show
    // refills them.
    if (tipsState == 1) {
        alpha = 255;
        tipsState = 2;
    } else if (tipsState == 3) {
        alpha = 0;
        titleText.Clear();
        explainText.Clear();
        tipsState = 0;
    }
}

void TipsBox::Draw()
{
    if (tipsState == 0) return;
    tipsLayout.alpha = alpha;
    tipsLayout.Draw();
    // While opening or closing only the layout is drawn; the texts appear only in state 2.
    if (tipsState != 2) return;
    SetLetterAlpha(titleText, alpha);
    titleText.Draw();
    SetLetterAlpha(explainText, alpha);
    explainText.Draw();
}

void TipsBox::Show(std::string_view variableName)
{
    const GameData::TipsManager* terms = GameData::TipsManager::GetInstance();
    // A missing manager counts like an unknown name: it is logged and the state is left unchanged.
    const GameData::TipsManager::Tip* tip = terms ? terms->Find(variableName) : nullptr;
    if (!tip) {
        Debug::DebugManager::Log("不明なTIPSです。(" + std::string(variableName) + ")");
        return;
    }
    const Setting::TipsSetting& tips = Tips();
    // Only a closed box reloads its texts; a Show while opening, open or closing keeps the texts
    // already set.
    if (tipsState == 0) {
        titleText.Clear();
        explainText.Clear();
        SetFromFont(titleText, tip->word, tips.wordFont);
        SetFromFont(explainText, tip->explain, tips.explainFont);
    }
    tipsState = 1;
    GameData::TipsManager::GetInstance()->Unlock(variableName);
    PlayOnce(tips.openSEFile);
}

void TipsBox::Close()
{
    tipsState = 3;
    if (Input::InputManager* input = Input::InputManager::GetInstance()) {
        // Clearing the input flag and wheel delta keeps the click or scroll that closed the box
        // from also reaching the story.
        input->inputAvailable = 0;
        input->wheelDelta = 0;
    }
    PlayOnce(Tips().closeSEFile);
}

}  // namespace Objects
