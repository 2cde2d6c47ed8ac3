#pragma once

// What the story engine sees of the screen it runs on and of that screen's message windows. The
// story screen implements these; tests give their own.

#include <string>
#include <vector>

#include "drawing/Camera.h"
#include "input/Listeners.h"
#include "objects/LayoutObject.h"
#include "windows/StoryView.h"

namespace Objects {
class TextBox;
}

namespace Scenario {

class ScenarioConductor;

// A message window as the waiting states and the reader use it.
class IStoryWindow {
public:
    virtual ~IStoryWindow() = default;

    // The page's voice ("" without one) and whether it has finished or was skipped.
    virtual const std::string& VoiceName() const = 0;
    virtual bool VoiceEnded() const = 0;
    // Stops (or removes) the page's voice in the sound manager when there is one, and forgets
    // its name.
    virtual void StopVoice(bool remove) = 0;
    // Letters of the page, whether all are shown, and showing the rest at once.
    virtual int LetterCount() const = 0;
    virtual bool IsFullyShown() const = 0;
    virtual void ShowAllLetters() = 0;
    virtual void ClearText() = 0;
    // The script and line of the page (for the backlog and the read marks).
    virtual const std::string& ScriptFile() const = 0;
    virtual int ScriptLine() const = 0;
    virtual void SetScriptFile(const std::string& scriptName) = 0;
    // 0 shown, 1 opening, 2 closing, 3 hidden.
    virtual int OpenState() const = 0;
    // True while the player's clicks must not reach the window.
    virtual bool InputOff() const = 0;
    // What the stage commands and the touch game ask of a window; a window that cannot do one
    // ignores it. A screen transition holds the window's input while it covers the screen (1)
    // and gives it back when it ends (0).
    virtual void SetInputOff(int off) {}
    // 1 opens, 2 closes (at once while skipping), 0 and 3 place the window open or closed.
    virtual void SetOpenState(int state) {}
    // The script clears the window away: hidden at once, taking no clicks until it opens again.
    virtual void HideForScript() {}
    virtual void OnLeftButtonDown(Input::Point& point) = 0;
    virtual void OnLeftButtonUp(Input::Point& point) = 0;
    virtual void OnMouseMove(Input::Point& point) = 0;
    // Puts the auto and skip toggle buttons back to normal.
    virtual void ReleaseModeButtons() = 0;
    // Enables or disables the jump button.
    virtual void SetJumpButtonEnabled(bool enabled) = 0;
};

// One choice of a select block: the text shown and the block the story goes on at.
struct CaseItem {
    std::string text;
    std::string block;
    int line = -1;  // the case tag's line in the playing script, for the log
};

// The story screen as the conductor, its states and the commands see it.
class IScenarioScene : public IStoryScreen {
public:
    // The camera the stage layers are drawn through (panned and zoomed by the script); null
    // for a screen without one.
    virtual Drawing::MovableCamera* GetStageCamera() { return nullptr; }
    // The button over the message window that opens the picture viewer on an event picture's
    // page (null for a screen without one), and that page (0 while none is offered).
    virtual Objects::LayoutObject* GetEventPictureClickLayout() { return nullptr; }
    virtual void SetEventPicturePage(int page) {}
    // The window the story writes to now, or null.
    virtual IStoryWindow* GetCurrentTextBox() = 0;
    // Every message window of the screen.
    virtual std::vector<IStoryWindow*> GetTextBoxes() = 0;
    // Restoring a save slot: the story stops where it is before the rows are read back, and
    // reads its script up to the stored line and goes on there after.
    virtual void ResetForLoad() {}
    virtual void ResumeFromPlayData() {}
    // True while a screen transition holds the story (one that waits for its exchange).
    virtual bool IsTransitionHolding() = 0;
    // The story cannot go on (its script is missing): leave for the title.
    virtual void EndStory() = 0;
    virtual ScenarioConductor* GetConductor() = 0;

    // The name of the window the story writes to ("dialogue" or "monologue"); the text, voice
    // and choice commands switch it.
    virtual std::string& CurrentTextBoxName() { return currentTextBoxName_; }
    // The message window of that name, or null (a screen without message windows).
    virtual Objects::TextBox* FindTextBox(const std::string& /*windowName*/) { return nullptr; }
    // The choices the case tags collected since the last select, in script order.
    virtual std::vector<CaseItem>& CaseItems() { return caseItems_; }
    // Leaves jump mode: the black board fades out, the music resumes, the dialogue window opens.
    virtual void EndJump() {}
    // Opens the movie screen over the story for a movie of the movie folder; false when no movie
    // screen could be made.
    virtual bool OpenMovie(const std::string& /*movieName*/) { return false; }
    // The story is over: back to the screen that opened it, or a new title.
    virtual void ReturnToCallerOrTitle() {}

private:
    // What a screen that keeps no windows or choices of its own hands the commands.
    std::string currentTextBoxName_ = "dialogue";
    std::vector<CaseItem> caseItems_;
};

}  // namespace Scenario
