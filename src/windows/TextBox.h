#pragma once

// The message window of the story: the window picture with its buttons, the page body typed out
// letter by letter, the speaker's name plate and the click-wait icon. It opens and closes by
// sliding up from below the screen or by fading, with the face pictures of the speaker, follows
// the page's voice and commits every finished page to the backlog.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundManager.h"
#include "input/Listeners.h"
#include "log/Log.h"
#include "objects/DecorativeText.h"
#include "objects/LayoutObject.h"
#include "objects/Text.h"
#include "setting/TextBoxSetting.h"
#include "utility/IncrementCalculator.h"
#include "windows/StoryView.h"

namespace Controls {
class Button;
class Control;
}


namespace Objects {

// The screen rectangle over a dictionary term's letter; left and top inside, right and bottom
// outside.
struct TipArea {
    std::string tipName;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

enum TextBoxOpenState { TextBoxOpen = 0, TextBoxOpening = 1, TextBoxClosing = 2, TextBoxClosed = 3 };

inline constexpr const char* PendingButtonDeciding = "_diciding_";

class TextBox : public Object, public Audio::SoundManager::IGainListener {
public:
    // How far below its place a closed sliding window stands, and the slide's last step.
    static constexpr int SlideDistance = 250;
    static constexpr int SlideLastStep = 15;

    TextBox();
    ~TextBox() override;

    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    // The window's own set-up is the two-name Initialize.
    void Initialize() override {}
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override {}
    void Draw() override;

    virtual void SlideInStep();
    virtual void SlideOutStep();
    virtual void FadeInStep();
    virtual void FadeOutStep();
    virtual void ShowSlideStyle();
    virtual void HideSlideStyle();
    virtual void ShowFadeStyle();
    virtual void HideFadeStyle();
    // Called once after `name`, `isSlide` and `conductor` are set; loads the layouts and applies
    // the settings entry named like the window, which leaves it closed.
    virtual void Initialize(const std::string& windowLayoutName, const std::string& iconLayoutName);
    virtual int ClearText();
    // One backlog record for the page, then the jump-back snapshot; its result.
    virtual int CommitToHistory();
    // 1 opens, 2 closes (at once in the skip modes), 0 and 3 place the window open or closed.
    virtual void SetOpenState(int state);
    virtual void Show();
    virtual void Hide();

    // Called on the sound timer's thread with the sound manager's lock held.
    void OnGain(int level, int position) override;

    void ApplySetting(const Setting::TextBoxSetting::TextBox& entry);
    // Appends the shown part of the name to the plate, as far as the plate has room.
    void SetSpeakerName(std::string_view speaker);
    // Whether the plate holds the most letters it may, or its pen stands past the screen's edge.
    bool NamePlateFull() const;
    static constexpr std::size_t MaxNamePlateLetters = 64;
    std::string GetSpeakerName() const { return speakerName; }

    // Buttons of the window layout.
    void HookButtons();
    void OnButtonPressed(Controls::Control* button);
    void OnButtonClicked(Controls::Control* button);
    void SetButtonsEnabled(int enabled);
    Controls::Button* FindButton(std::string_view buttonName) const;
    void ReleaseSkipButton();
    void ReleaseAutoButton();

    // Dictionary terms in the page.
    void AddTipArea(int left, int top, int right, int bottom, int letterIndex);
    void AddTipLetter(int letterIndex);
    // The revealed term under the point (game pixels), choosing the hand or arrow cursor.
    const TipArea* HitTestTip(const Input::Point& point);
    void ClearTipAreas();

    std::string tipWord;
    std::string scriptFile;
    int scriptLine = 0;
    std::string voiceName;
    std::atomic<int> voiceEnded{0};
    int openState = TextBoxOpen;
    int slideCounter = 0;
    DecorativeText body;
    std::string nameFontKey;
    std::uint32_t nameColor = 0xFFFFFF;
    Text namePlate;
    int isSlide = 0;
    int scriptHidden = 0;
    LayoutObject windowLayout;
    LayoutObject iconLayout;
    int speakerIsHeroine = 0;
    // Set once letters of the page were dropped for want of room (logged once a page).
    int lettersDropped = 0;
    // Set once speaker names of the page were cut for want of room on the plate (logged once).
    int nameLettersDropped = 0;
    // Where the script opened each colour of the body's stack above the window's own, oldest
    // first; `reported` once its running past a page's end was logged (its place is then let go).
    // The scenario bounds it with the stack, forgetting the oldest.
    struct OpenColor {
        Logging::Place place;
        bool reported = false;
    };
    std::deque<OpenColor> openColors;
    // Set once an open colour was forgotten for the bound (logged once while the stack stays full).
    int openColorsForgotten = 0;
    Utility::IncrementCalculator slideCurve;
    std::string speakerName;
    Scenario::ConductorView* conductor = nullptr;
    std::multimap<int, std::unique_ptr<TipArea>> tipAreas;

protected:
    void BeginOpen();
    void BeginClose();
    bool Skipping() const;
    // The story screen while it is the current scene, else null.
    Scenario::IStoryScreen* CurrentStoryScreen() const;
    // Characters and accessories of the face layers fade with the window.
    void SetFaceLayerState(int state, int step);
    // Characters of the face layers jump to shown or hidden with the window.
    void SetFaceLayerCharacters(int state, int faceAlpha);
    void UnbindVoice();

private:
    template <class Visit>
    void ForEachFaceLayerObject(Visit visit) const;
};

}  // namespace Objects
