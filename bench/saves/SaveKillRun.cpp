// One run of the save kill campaign (kill_campaign.sh): the real engine on a game folder, its user
// folder kept under a root between runs, the story played headless (GameHarness).
//
//   save_kill_run write <game> <root> <marks> <step> <delay_us> <pages> <slot> <name>
//     Into the story from the title (the heroine named <name>), <pages> pages read, then three
//     saves in turn: a quick save (step "quick"), a save into <slot> from the save screen ("save",
//     with the overwrite question when the slot holds one) and one into slot 1 ("overwrite").
//     When <step> begins, a thread of this process sends it SIGKILL after <delay_us>; past the
//     last save the run plays on until that comes ("none": no kill, the run ends after the saves,
//     for timing them). A story that runs to its end on the way is started anew.
//   save_kill_run read <game> <root> <marks>
//     The start after: what the save file holds (its quick_check, every slot with its name, line
//     and date and whether it may be restored) before the title clears the quick saves; then
//     slot 1 loaded from the title, a quick save and that quick slot loaded from the story, a page
//     read after it.
//   save_kill_run cycle <game> <root> <marks> <step> <delay_us> <pages> <slot> <name>
//     The two in one run: the start after the last cycle's kill as "read" does, then from the
//     loaded story (renamed <name>) the saves of "write" and the kill.
//
// <marks> gets one line a step, written at once (it survives the kill): "begin <step> <slot>"
// before the click that saves, "end <step> <slot> ok|failed|unseen <name>/<line>/<date>" on the
// first frame after the save, "slot <id> <name>/<line>/<date> restorable|refused",
// "loaded <id> <file>:<line>", "title-shown" (the quick saves are gone), ... each with the milliseconds since the run started.
// Exit status: 0 done, 3 the engine did not start, 4 the walk lost its way (a screen that did not
// come), 5 a write run that outlived its kill.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "GameHarness.h"
#include "io/DataBaseManager.h"
#include "scenario/HistoryManager.h"
#include "scenario/SaveManager.h"
#include "scenario/SlotNames.h"
#include "scenes/QuickLoadScene.h"
#include "scenes/SaveLoadScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "sqlite/Connection.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "windows/Dialog.h"

namespace {

int marks = -1;

const auto runStart = std::chrono::steady_clock::now();

// A line of the marks file, with the milliseconds since the run started.
void Mark(const std::string& line)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - runStart).count();
    const std::string text = line + " t=" + std::to_string(ms) + "\n";
    if (marks >= 0 && ::write(marks, text.data(), text.size()) < 0) std::perror("marks");
}

Scenes::SceneManager& Manager() { return *Scenes::SceneManager::GetInstance(); }
SQLite::Connection& SaveDb() { return IO::DataBaseManager::GetInstance()->GetSaveDb(); }

// "<name>/<line>/<date>" of the slot's play data (the heroine's name tells one run's saves from
// another's), "-" when the file holds none.
std::string Fingerprint(int slot)
{
    auto statement = SaveDb().Prepare("SELECT familyname || givenname, scriptline, savedate FROM playdata WHERE id = ?");
    if (!statement || !statement->BindInt(1, slot) || !statement->StepRow()) return "-";
    std::string text = statement->ColumnText(0) + "/" + std::to_string(statement->ColumnInt(1)) + "/" + statement->ColumnText(2);
    for (char& c : text) {
        if (c == ' ' || c == '\t' || c == '\n') c = '_';
    }
    return text;
}

int Records() { return Scenario::HistoryManager::GetInstance()->Count(); }

// Clicks the message window until `pages` more pages are in the backlog (a choice takes its first
// answer, a movie is clicked away); the click lands on the window's blank left margin.
bool ReadPages(E2e::GameHarness& game, int pages)
{
    const int target = Records() + pages;
    for (int click = 0; click < 40 * pages && Records() < target; ++click) {
        auto* story = E2e::CurrentStory();
        // A movie of the story is clicked away, as a player may.
        if (story == nullptr && game.CurrentScene() == "MovieScene") {
            game.Click(512, 300);
            if (!game.AdvanceUntilScene("ScenarioScene", 120)) return false;
            story = E2e::CurrentStory();
        }
        if (story == nullptr) return false;
        if (story->conductor.stateId == Scenario::StateSelect) {
            game.AdvanceFrames(10);
            game.PressKey(E2e::Key::Enter);
        } else {
            game.Click(100, 530);
        }
        game.AdvanceFrames(8);
    }
    return Records() >= target;
}

// Clicks a button and runs the frames its click effect takes.
bool Press(E2e::GameHarness& game, const std::string& name)
{
    if (!game.ClickButton(name)) return false;
    game.AdvanceFrames(16);
    return true;
}

void ClickCentre(E2e::GameHarness& game, Objects::Object& object, float x, float y)
{
    game.Click(static_cast<int>(x) + object.GetWidth() / 2, static_cast<int>(y) + object.GetHeight() / 2);
}

// The kill: armed when the chosen step begins.
std::string killStep;
long killDelayUs = 0;

void Begin(const std::string& step, int slot)
{
    Mark("begin " + step + " " + std::to_string(slot));
    if (step != killStep) return;
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::microseconds(killDelayUs));
        ::kill(::getpid(), SIGKILL);
    }).detach();
}

// Frame steps until the slot's play data differs from `before` ("ok") or the failed-save notice
// is open ("failed"), then the end mark; "unseen" when neither came (a save that left the same
// name, line and minute). The overwrite question may still be closing on the first frames.
void End(E2e::GameHarness& game, const std::string& step, int slot, const std::string& before)
{
    std::string result = "unseen";
    for (int frame = 0; frame < 60 && result == "unseen"; ++frame) {
        game.AdvanceFrames(1);
        if (Fingerprint(slot) != before) result = "ok";
        else if (Manager().dialog != nullptr && Manager().dialog->dialogName == Scenes::SceneManager::SaveFailedDialog)
            result = "failed";
    }
    Mark("end " + step + " " + std::to_string(slot) + " " + result + " " + Fingerprint(slot));
}

// The save screen is open: `slot` (page 1) saved, through the overwrite question when it holds one.
bool SaveOnScreen(E2e::GameHarness& game, const std::string& step, int slot)
{
    auto* screen = E2e::CurrentScreenAs<Scenes::SaveLoadScene>();
    if (screen == nullptr || slot < 0 || slot >= static_cast<int>(screen->slots.size())) return false;
    const std::string before = Fingerprint(slot);
    auto& box = screen->slots[slot];
    if (before != "-") {
        ClickCentre(game, *box.layout.FindChild("save_box01"), box.x, box.y);
        game.AdvanceFrames(12);
        if (Manager().dialog == nullptr) return false;
        Begin(step, slot);
        if (!game.ClickButton("adv_yes")) return false;
    } else {
        Begin(step, slot);
        ClickCentre(game, *box.layout.FindChild("save_box01"), box.x, box.y);
    }
    End(game, step, slot, before);
    game.AdvanceFrames(20);
    // A failed save's notice is closed the way a player does.
    if (Manager().dialog != nullptr) game.PressKey(E2e::Key::Enter);
    return true;
}

// From the story: <pages> pages, then the three saves, then the story plays on till the kill.
// A story that has run to its end (its last movie, then the title) is started anew under `name`.
int Saves(E2e::GameHarness& game, const std::string& name, int pages, int saveSlot)
{
    if (E2e::CurrentStory() == nullptr || !ReadPages(game, pages)) {
        Mark("story-ended " + game.CurrentScene());
        if (!E2e::StartStoryFromTitle(game, name)) return 4;
        game.AdvanceFrames(20);
    }
    game.AdvanceFrames(10);

    const Variable::Preference* preference = Variable::Preference::GetInstance();
    const int quick = Scenes::ScenarioScene::QuickSaveSlot(preference->lastquicksaveid);
    const std::string before = Fingerprint(quick);
    Begin("quick", quick);
    if (!game.ClickButton("tbU_QSAVE")) return 4;
    End(game, "quick", quick, before);
    game.AdvanceFrames(20);
    if (Manager().dialog != nullptr) game.PressKey(E2e::Key::Enter);

    game.AdvanceFrames(5);
    if (!Press(game, "tbD_SAVE") || !game.AdvanceUntilScene("SaveLoadScene", 60)) return 4;
    game.AdvanceFrames(20);
    if (!Press(game, "save_load_01")) return 4;
    if (!SaveOnScreen(game, "save", saveSlot) || !SaveOnScreen(game, "overwrite", 1)) return 4;
    if (!Press(game, "!_back") || !game.AdvanceUntilScene("ScenarioScene", 60)) return 4;
    Mark("walked");
    if (killStep == "none") return 0;
    // The kill may come after the saves: the story plays on (pages, then frames) until it does.
    // A story that ends shows the title, which clears the quick saves (they last one play).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool titleSeen = false;
    while (std::chrono::steady_clock::now() < end) {
        if (!ReadPages(game, 1)) game.AdvanceFrames(10);
        if (!titleSeen && game.CurrentScene() == "TitleScene") {
            titleSeen = true;
            Mark("title-shown");
        }
    }
    return 5;
}

int Write(E2e::GameHarness& game, const std::string& name, int pages, int saveSlot)
{
    if (!E2e::StartStoryFromTitle(game, name)) return 4;
    game.AdvanceFrames(20);
    return Saves(game, name, pages, saveSlot);
}

// What the file holds at the start, before the title clears the quick saves.
void Survey()
{
    std::string check = "unreadable";
    if (auto statement = SaveDb().Prepare("PRAGMA quick_check"); statement && statement->StepRow())
        check = statement->ColumnText(0);
    Mark("check " + check);
    auto statement = SaveDb().Prepare("SELECT id FROM playdata WHERE id < ? ORDER BY id");
    if (!statement || !statement->BindInt(1, IO::SaveManager::QuickSlotEnd)) return;
    while (statement->StepRow()) {
        const int slot = statement->ColumnInt(0);
        const std::string why = Scenario::WhyNotRestorable(SaveDb(), slot);
        Mark("slot " + std::to_string(slot) + " " + Fingerprint(slot) + (why.empty() ? " restorable" : " refused " + why));
    }
}

void MarkLoaded(const std::string& what, int slot)
{
    const Variable::PlayData* play = Variable::PlayData::GetInstance();
    Mark(what + " " + std::to_string(slot) + " " + play->scriptfile + ":" + std::to_string(play->scriptline));
}

int Read(E2e::GameHarness& game)
{
    Survey();
    if (!game.ShowScene("TitleScene")) return 4;
    game.AdvanceFrames(20);
    if (Fingerprint(1) != "-") {
        if (!Press(game, "title_Load") || !game.AdvanceUntilScene("SaveLoadScene", 60)) return 4;
        game.AdvanceFrames(20);
        if (!Press(game, "save_load_01")) return 4;
        auto* screen = E2e::CurrentScreenAs<Scenes::SaveLoadScene>();
        if (screen == nullptr) return 4;
        auto& box = screen->slots[1];
        ClickCentre(game, *box.layout.FindChild("save_box01"), box.x, box.y);
        game.AdvanceFrames(12);
        if (Manager().dialog == nullptr || !Press(game, "adv_yes")) return 4;
        if (!game.AdvanceUntilScene("ScenarioScene", 60)) {
            Mark("load-failed 1");
            return 4;
        }
        MarkLoaded("loaded", 1);
        game.AdvanceFrames(20);
    } else {
        Mark("no-slot 1");
        if (!E2e::StartStoryFromTitle(game, "Mio")) return 4;
        game.AdvanceFrames(20);
    }

    // A quick save of this run, then the quick load list and its newest row.
    if (!Press(game, "tbU_QSAVE")) return 4;
    if (Manager().dialog != nullptr) {
        Mark("quick-save-failed");
        game.PressKey(E2e::Key::Enter);
    }
    game.AdvanceFrames(5);
    if (!Press(game, "tbU_QLOAD") || !game.AdvanceUntilScene("QuickLoadScene", 60)) return 4;
    game.AdvanceFrames(20);
    auto* list = E2e::CurrentScreenAs<Scenes::QuickLoadScene>();
    if (list == nullptr) return 4;
    int row = -1;
    for (int i = 0; i < Scenes::QuickLoadScene::RowCount; ++i) {
        if (list->rows[i].saveTime != 0) row = i;
    }
    if (row < 0) {
        Mark("no-quick-slot");
        return 4;
    }
    const int quick = Scenes::QuickLoadScene::FirstSlot + list->rows[row].index;
    ClickCentre(game, *list->rows[row].layout.FindChild("collision_dammy"), list->rows[row].x, list->rows[row].y);
    game.AdvanceFrames(12);
    if (Manager().dialog == nullptr || !Press(game, "adv_yes")) return 4;
    if (!game.AdvanceUntilScene("ScenarioScene", 60)) {
        Mark("load-failed " + std::to_string(quick));
        return 4;
    }
    MarkLoaded("quick-loaded", quick);
    // The story plays on from the loaded slot (or ends there).
    if (!ReadPages(game, 1)) Mark("story-ended " + game.CurrentScene());
    Mark("read");
    return 0;
}

// The start after the last kill (Read), then this cycle's saves from the loaded story (Saves),
// under this cycle's name.
int Cycle(E2e::GameHarness& game, const std::string& name, int pages, int saveSlot)
{
    if (const int status = Read(game); status != 0) return status;
    Variable::PlayData::GetInstance()->familyname.clear();
    Variable::PlayData::GetInstance()->givenname = name;
    return Saves(game, name, pages, saveSlot);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool saves = mode == "write" || mode == "cycle";
    if (!((saves && argc == 10) || (mode == "read" && argc == 5))) {
        std::fprintf(stderr,
                     "usage: %s write|cycle <game> <root> <marks> <step> <delay_us> <pages> <slot> <name>\n"
                     "       %s read <game> <root> <marks>\n",
                     argv[0], argv[0]);
        return 2;
    }
    marks = ::open(argv[4], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (marks < 0) {
        std::perror(argv[4]);
        return 2;
    }
    int status = 0;
    {
        E2e::GameHarness game(argv[2], argv[3]);
        if (!game.Started()) {
            Mark("start-failed");
            return 3;
        }
        Mark("started");
        if (saves) {
            killStep = argv[5];
            killDelayUs = std::atol(argv[6]);
            status = mode == "write" ? Write(game, argv[9], std::atoi(argv[7]), std::atoi(argv[8]))
                                     : Cycle(game, argv[9], std::atoi(argv[7]), std::atoi(argv[8]));
        } else {
            status = Read(game);
        }
        if (status != 0) Mark("lost-way " + game.CurrentScene());
    }
    Mark("ended " + std::to_string(status));
    return status;
}
