// The save and load screen and the quick-load list on small layouts over the save database: the
// page they open on, the digit cells, which clicks ask which question (the slot's right and
// bottom edges outside it), the quick-load list's first row and its clamps, the highlight strip,
// and a load that cannot be done leaving the screen where it is.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "PlayerScreensFixture.h"
#include "controls/Button.h"
#include "drawing/Texture.h"
#include "drawing/TextureBoard.h"
#include "objects/BoardObject.h"
#include "platform/fs/FileSystem.h"
#include "platform/image/Png.h"
#include "scenario/SaveManager.h"
#include "scenes/QuickLoadScene.h"
#include "scenes/SaveLoadScene.h"

namespace {

namespace SF = SampleFormats;
using PlayerScreensTesting::PlayerScreensFixture;
using Scenes::DigitCell;
using Scenes::PlayDataParts;
using Scenes::QuickLoadPlayData;
using Scenes::QuickLoadScene;
using Scenes::SaveLoadScene;

// Builds small layouts for both screens over the player-screen fixture. The save layout has a
// background board, ten page buttons 24 px apart, left and right arrows, and ten slot-position
// boards 100 px apart down the screen. The slot box gives each slot a 40 x 30 rectangle. The
// quick-load layout has up and down buttons, seven row boards 60 px apart, and a row box whose
// collision_dammy element sits at (20, 10) with a 40 x 30 rectangle.
class SaveLoadScreensTest : public PlayerScreensFixture {
protected:
    void SetUp() override
    {
        PlayerScreensFixture::SetUp();
        saves = std::make_unique<IO::SaveManager>();
        std::vector<SampleFormats::LayoutItem> save = {Board("save_bg", 0, 0, {0, 0, 64, 64})};
        for (int n = 1; n <= 10; ++n)
            save.push_back(Button((n < 10 ? "save_load_0" : "save_load_") + std::to_string(n), 24 * n, 0));
        save.push_back(Button("save_load_left", 0, 0));
        save.push_back(Button("save_load_right", 300, 0));
        for (int i = 1; i <= 10; ++i) save.push_back(Board("save_box" + std::to_string(i) + "_pos", 10, 100 * i));
        WriteLayout("Save", save);
        // The 40 x 30 rectangle of save_box01 is the area a slot click is checked against. The
        // click test puts dx 39 inside it and dx 40 outside it.
        WriteLayout("Save_Box", {Board("save_box01", 0, 0, {0, 0, 40, 30}), Board("save_box01_new", 0, 0),
                                 Board("save_box01_y1000", 0, 0)});
        std::vector<SampleFormats::LayoutItem> quick = {Button("qload_upup", 0, 0), Button("qload_down", 0, 30)};
        for (int i = 1; i <= 7; ++i) quick.push_back(Board("qload_box" + std::to_string(i), 100, 60 * i));
        WriteLayout("ADV_qload", quick);
        // The quick-load test adds this (20, 10) offset to a row's position to reach the collision
        // rectangle, and its width of 40 to reach the outside edge.
        WriteLayout("ADV_qload_Box", {Board("collision_dammy", 20, 10, {0, 0, 40, 30}), Board("qload_box_no1", 0, 0)});
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the scenes go first, then the save manager,
        // then the fixture.
        scenes.reset();
        saves.reset();
        PlayerScreensFixture::TearDown();
    }

    // Inserts a playdata row straight into the save database, with a twelve-digit save date by
    // default. The SQL is built by concatenation, so script and date must not contain a quote. A
    // failing ASSERT here returns only from this helper, not from the test.
    void AddSlot(int slot, const std::string& date = "202612141705", const std::string& script = "", int line = 0)
    {
        const std::string sql = "INSERT INTO playdata (id, scriptfile, scriptline, savedate) VALUES (" +
                                std::to_string(slot) + ", '" + script + "', " + std::to_string(line) + ", '" +
                                date + "')";
        ASSERT_TRUE(databases->GetSaveDb().Execute(sql.c_str()));
    }
    // A bare Scene is made current and given a frame, so the save screen has a caller to return
    // to. The mode is set before PushScene, and one more frame runs before the screen is handed
    // back. The helper returns null when the registry does not yield a SaveLoadScene.
    SaveLoadScene* OpenSaveLoad(int mode)
    {
        caller = new Scenes::Scene();
        scenes->current = caller;
        Frame();
        auto* scene = dynamic_cast<SaveLoadScene*>(scenes->CreateScene("SaveLoadScene"));
        if (scene == nullptr) return nullptr;
        scene->SetOpenMode(mode);
        scenes->PushScene(scene, caller);
        Frame();
        return scene;
    }

    // The save manager lives for the whole test. The thumbnail paths come from its static
    // GetSlotThumbnailPath, which needs no instance.
    std::unique_ptr<IO::SaveManager> saves;
};

TEST_F(SaveLoadScreensTest, OpensOnThePageOfTheLastSaveWhileItHoldsOne)
{
    struct Case {
        int lastSave;
        bool slotSaved;
        int page;
        int lastSaveAfter;
    };
    // Trace of the cases. With slot 37 saved, the screen opens on page 37 / 10 = 3 and the stored
    // id is kept. With 37, 250 or -1 and nothing saved, it opens on page 0 and the stored id
    // becomes -1. With 0 and nothing saved, the id stays 0.
    const Case cases[] = {{37, true, 3, 37}, {0, false, 0, 0}, {37, false, 0, -1}, {250, false, 0, -1}, {-1, false, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastSave);
        // Each case starts from an empty playdata table, so no save is left over from the case
        // before.
        ASSERT_TRUE(databases->GetSaveDb().Execute("DELETE FROM playdata"));
        if (c.slotSaved) AddSlot(c.lastSave);
        preference->lastsaveid = c.lastSave;
        auto* scene = OpenSaveLoad(SaveLoadScene::LoadMode);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->currentPage, c.page);
        EXPECT_EQ(preference->lastsaveid, c.lastSaveAfter);
        // The first slot on page p has id p * 10, so page 3 starts with slot 30.
        EXPECT_EQ(scene->slots[0].slotId, c.page * 10);
        for (int n = 1; n <= 10; ++n) {
            auto* button = dynamic_cast<Controls::Button*>(
                scene->layout.FindChild((n < 10 ? "save_load_0" : "save_load_") + std::to_string(n)));
            ASSERT_NE(button, nullptr);
            // Exactly one page button is selected, and it is the opened page's one-based button:
            // page 3 lights save_load_04.
            EXPECT_EQ(button->selected, n == c.page + 1 ? 1 : 0);
        }
        if (c.slotSaved) {
            // Slot 37 is index 37 % 10 = 7 on page 3. Only that index shows the "new" mark, and
            // index 6 is checked to stay unmarked.
            EXPECT_TRUE(scene->slots[7].newest);
            EXPECT_NE(scene->slots[7].saveTime, 0);
            EXPECT_EQ(scene->slots[7].layout.FindChild("save_box01_new")->visible, 1);
            EXPECT_EQ(scene->slots[6].layout.FindChild("save_box01_new")->visible, 0);
            // Its picture may be missing: the slot still holds its save.
            EXPECT_EQ(scene->slots[7].GetThumbnailPath(), IO::SaveManager::GetSlotThumbnailPath(37));
        }
        // Going back and running a frame returns to the caller, so the next case opens a fresh
        // screen.
        scene->Back(nullptr);
        Frame();
    }
}

TEST_F(SaveLoadScreensTest, DigitCellsAndTheSaveTimeAsTwelveDigits)
{
    // Date digits step 16 px along the row at y 44: digit 0 is at x 332, and digit 9 is at 332 + 9
    // * 16 = 476.
    EXPECT_EQ(PlayDataParts::DateCell(0), (DigitCell{332, 44}));
    EXPECT_EQ(PlayDataParts::DateCell(9), (DigitCell{476, 44}));
    // Number digits 0 to 5 sit on the row at y 0, 20 px apart, from x 376 to 476. Digits 6 to 9
    // wrap to the row at y 20 from x 376 again, so 9 lands at 376 + 3 * 20 = 436.
    EXPECT_EQ(PlayDataParts::NumberCell(0), (DigitCell{376, 0}));
    EXPECT_EQ(PlayDataParts::NumberCell(5), (DigitCell{476, 0}));
    EXPECT_EQ(PlayDataParts::NumberCell(6), (DigitCell{376, 20}));
    EXPECT_EQ(PlayDataParts::NumberCell(9), (DigitCell{436, 20}));
    // The quick-load cells depend on the flag. With it false, 0 is at (500, 132) and the blank
    // cell is on the same row at x 692. With it true, 9 is on the row at y 112.
    EXPECT_EQ(QuickLoadPlayData::DigitCellOf(9, true), (DigitCell{644, 112}));
    EXPECT_EQ(QuickLoadPlayData::DigitCellOf(0, false), (DigitCell{500, 132}));
    EXPECT_EQ(QuickLoadPlayData::BlankCell(false), (DigitCell{692, 132}));

    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 4;
    local.tm_hour = 9;
    local.tm_min = 5;
    // tm_mon counts from zero, so 11 is December. A tm_isdst of -1 lets mktime decide daylight
    // time, so the local time comes back unchanged as yyyymmddhhmm.
    local.tm_isdst = -1;
    EXPECT_EQ(PlayDataParts::FormatSaveTime(std::mktime(&local)), "202612040905");
}

TEST_F(SaveLoadScreensTest, SlotClicksAskOnlyWhereTheModeAllowsAndTheEdgesAreOutside)
{
    AddSlot(7);
    AddSlot(12, "bad date");
    auto* load = OpenSaveLoad(SaveLoadScene::LoadMode);
    ASSERT_NE(load, nullptr);
    PlayDataParts& seven = load->slots[7];
    const int left = static_cast<int>(seven.x), top = static_cast<int>(seven.y);
    struct Click {
        int slotIndex, dx, dy;
        std::string dialog;
    };
    const Click loadClicks[] = {
        {6, 5, 5, "none"},   // an empty slot: no question
        {7, 40, 5, "none"},  // the right edge is outside
        {7, 5, 30, "none"},  // so is the bottom edge
        {7, 39, 29, "007"},  // the last pixel inside
    };
    for (const Click& click : loadClicks) {
        SCOPED_TRACE(click.dx * 100 + click.dy);
        // Every click takes its x from slot 7's left edge and its y from the clicked slot's own
        // row. Slot 6 holds no save.
        Input::Point point{left + click.dx, static_cast<int>(load->slots[click.slotIndex].y) + click.dy};
        load->OnLeftButtonUp(point);
        // The expected names are "none" when no question is asked, and otherwise the slot id in
        // three digits, so 7 becomes "007".
        EXPECT_EQ(DialogName(), click.dialog);
        if (scenes->dialog != nullptr) { EXPECT_EQ(scenes->dialog->messageText.text, "load?"); }
    }
    (void)top;
    Answer(1);
    EXPECT_EQ(scenes->current, load) << "no keeps the screen";

    // A save date that cannot be read shows blank digits, and the slot still loads.
    load->ShowPage(1);
    EXPECT_EQ(load->slots[2].saveTime, 0);
    EXPECT_TRUE(Logged("SaveLoadScene: slot 12 has a bad save date(bad date).\n"));
    Input::Point second{static_cast<int>(load->slots[2].x) + 1, static_cast<int>(load->slots[2].y) + 1};
    load->OnLeftButtonUp(second);
    EXPECT_EQ(DialogName(), "012");
    Answer(1);
    load->Back(nullptr);
    Frame();

    // Saving: an occupied slot asks before it is overwritten.
    auto* save = OpenSaveLoad(SaveLoadScene::SaveMode);
    ASSERT_NE(save, nullptr);
    Input::Point occupied{static_cast<int>(save->slots[7].x) + 1, static_cast<int>(save->slots[7].y) + 1};
    save->OnLeftButtonUp(occupied);
    EXPECT_EQ(DialogName(), "007");
    EXPECT_EQ(scenes->dialog->messageText.text, "overwrite?");
}

// Paging clamps at both ends and does not wrap. Previous on page 0 stays on 0, and next on page 9
// stays on 9, whose last slot is 99. ShowPage(-1) and ShowPage(10) leave the page unchanged. The
// one-based button save_load_03 opens page index 2.
TEST_F(SaveLoadScreensTest, PagesStayWithinTheTenAndDoNotWrap)
{
    auto* scene = OpenSaveLoad(SaveLoadScene::LoadMode);
    ASSERT_NE(scene, nullptr);
    scene->ShowPreviousPage();
    EXPECT_EQ(scene->currentPage, 0);
    scene->ShowPage(9);
    scene->ShowNextPage();
    EXPECT_EQ(scene->currentPage, 9);
    EXPECT_EQ(scene->slots[9].slotId, 99);
    scene->ShowPage(-1);
    scene->ShowPage(10);
    EXPECT_EQ(scene->currentPage, 9);
    auto* button = dynamic_cast<Controls::Button*>(scene->layout.FindChild("save_load_03"));
    ASSERT_NE(button, nullptr);
    button->FireEvent(Controls::EventClick);
    EXPECT_EQ(scene->currentPage, 2);
}

TEST_F(SaveLoadScreensTest, TheLoadingLookTakesThePlaceOfTheSavingBackgroundWhichIsNeverRead)
{
    // The background board in this layout names save_look.png, and at this point no such file
    // exists.
    WriteLayout("Save", {SF::BoardItem(0, 0, "save_bg", "save_look.png", {0, 0, 64, 64})});
    const std::string loading = WriteSolidPng("Texture/UI/load_bg.png", 64, 64, 0xFF102030u);
    // Returns the background board's texture name, or an empty string when the board, its
    // TextureBoard or its texture is missing.
    const auto background = [](SaveLoadScene& scene) -> std::string {
        auto* board = dynamic_cast<Objects::BoardObject*>(scene.layout.FindChild("save_bg"));
        return board != nullptr && board->board != nullptr && board->board->texture ? board->board->texture->name : "";
    };
    auto* scene = OpenSaveLoad(SaveLoadScene::LoadMode);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(background(*scene).find("load_bg.png"), std::string::npos);
    // No debug line may mention save_look.png, so the load screen never looks for the layout's own
    // picture while load_bg.png exists.
    for (const std::string& line : debug->Lines())
        EXPECT_EQ(line.find("save_look.png"), std::string::npos) << "the saving background was looked for: " << line;
    scene->Back(nullptr);
    Frame();

    // Without the loading picture the screen keeps the layout's own.
    WriteSolidPng("Texture/UI/save_look.png", 64, 64, 0xFF302010u);
    std::filesystem::remove(loading);
    scene = OpenSaveLoad(SaveLoadScene::LoadMode);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(background(*scene).find("save_look.png"), std::string::npos);
}

TEST_F(SaveLoadScreensTest, QuickLoadOpensWithTheNewestQuickSaveInTheBottomRow)
{
    struct Case {
        int next;
        int saves;
        int top;
    };
    // Rows are slots 100 and up, and the screen shows seven of them. next 151 with slots 100..150
    // ends on slot 150 at index 50, so the top is 50 - 6 = 44. next 100 with all of 100..199 saved
    // ends on index 99, top 93. next 108 with eight saves ends on 107, top 1. next 107 with seven
    // saves fits without scrolling. The remaining cases stay at 0.
    const Case cases[] = {{0, 0, 0},   {151, 51, 44}, {100, 100, 93}, {100, 5, 0},
                          {107, 7, 0}, {108, 8, 1},   {250, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        ASSERT_TRUE(databases->GetSaveDb().Execute("DELETE FROM playdata"));
        for (int i = 0; i < c.saves; ++i) AddSlot(100 + i);
        preference->lastquicksaveid = c.next;
        auto* scene = Open<QuickLoadScene>("QuickLoadScene");
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->top, c.top);
        // The bottom row is always the top plus six.
        EXPECT_EQ(scene->rows[6].index, c.top + 6);
        scene->Back(nullptr);
        Frame();
    }
}

TEST_F(SaveLoadScreensTest, QuickLoadScrollsWithinTheRingAndLightsTheRowUnderThePointer)
{
    AddSlot(100);
    auto* scene = Open<QuickLoadScene>("QuickLoadScene");
    ASSERT_NE(scene, nullptr);
    struct Step {
        // A pointer to a scroll handler. Each step calls it with a null control.
        void (QuickLoadScene::*scroll)(Controls::Control*);
        int from, to;
    };
    // A page is seven rows and the top is clamped to 0..93, which is 100 - 7. Page down from 90
    // stops at 93 and from 10 reaches 17. Page up from 3 stops at 0. Single steps at either end
    // stay put.
    const Step steps[] = {{&QuickLoadScene::ScrollDownPage, 90, 93}, {&QuickLoadScene::ScrollDown, 93, 93},
                          {&QuickLoadScene::ScrollUp, 0, 0},         {&QuickLoadScene::ScrollUpPage, 3, 0},
                          {&QuickLoadScene::ScrollDownPage, 10, 17}};
    for (const Step& step : steps) {
        scene->SetTop(step.from);
        (scene->*step.scroll)(nullptr);
        EXPECT_EQ(scene->top, step.to);
    }
    // One wheel notch of 120 moves the top up one row, from 17 to 16. A notch of -120 moves it
    // back down to 17.
    scene->OnWheel(120);
    EXPECT_EQ(scene->top, 16);
    scene->OnWheel(-120);
    EXPECT_EQ(scene->top, 17);

    // The collision element's rectangle, with its own place in the row: the right edge is outside.
    scene->SetTop(0);
    // After SetTop(0) the rows are refreshed, so row 0 holds slot 100 at its current position
    // before the pointer is tested.
    scene->RefreshRows();
    QuickLoadPlayData& row = scene->rows[0];
    // Row 0's position plus the collision element's (20, 10) offset is the rectangle's top-left
    // corner. Adding its width of 40 lands just outside it.
    const int left = static_cast<int>(row.x) + 20, top = static_cast<int>(row.y) + 10;
    Input::Point inside{left, top};
    scene->OnMouseMove(inside);
    EXPECT_TRUE(row.highlighted);
    EXPECT_FALSE(scene->rows[1].highlighted);
    Input::Point edge{left + 40, top};
    scene->OnMouseMove(edge);
    EXPECT_FALSE(row.highlighted);

    // A click on an empty row asks nothing; on a saved one, the load question named by the slot.
    Input::Point empty{static_cast<int>(scene->rows[1].x) + 25, static_cast<int>(scene->rows[1].y) + 15};
    scene->OnLeftButtonUp(empty);
    EXPECT_EQ(DialogName(), "none");
    scene->OnLeftButtonUp(inside);
    EXPECT_EQ(DialogName(), "100");
}

// A slot picture no larger than the thumbnail a save writes is shown. A larger one is refused
// before it is decoded, by the size its header states, with a line naming it, and the slot shows
// its save without a picture; so is a FIFO in a picture's place, without waiting for a writer.
TEST_F(SaveLoadScreensTest, ASlotPictureLargerThanTheThumbnailIsRefusedBeforeItIsDecoded)
{
    // The thumbnail size of 160 x 90 is the limit each slot picture is measured against.
    settings->system.save.thumnailSize = {160, 90};
    settings->system.companyName = "Maker";
    settings->system.productName = "Game";
    std::filesystem::create_directories(root / "user");
    WriteLayout("Save_Box", {Board("save_box01", 0, 0, {0, 0, 40, 30}), Board("save_box01_thumb02", 0, 0, {0, 0, 160, 90})});
    // Encodes a solid PNG of the given size, with a row stride of width * 4 bytes, and writes it
    // to the slot's thumbnail path. A failing ASSERT returns only from the lambda.
    const auto writePicture = [](int slot, int width, int height) {
        std::string png;
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF336699u);
        ASSERT_TRUE(Platform::Image::EncodePng(pixels.data(), width, height, width * 4, false, &png));
        ASSERT_TRUE(Platform::Fs::WriteWholeFile(IO::SaveManager::GetSlotThumbnailPath(slot), png.data(), png.size()));
    };
    // What a crafted file of 8192 x 8192 begins with: the signature and the header chunk alone.
    const std::string hugeHeader = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x20\0\0\0\x20\0\x08\x06\0\0\0", 29) +
                                   std::string(4, '\0');
    struct Case {
        int slot;
        const char* what;
        bool shown;
        const char* logged;  // part of the line that names the picture; empty for none
    } cases[] = {
        {0, "the thumbnail's size", true, ""},
        {1, "smaller", true, ""},
        {2, "one pixel wider", false, "slot picture 161x90 is larger than the thumbnail 160x90"},
        {3, "one pixel taller", false, "slot picture 160x91 is larger than the thumbnail 160x90"},
        {4, "8192 x 8192", false, "slot picture 8192x8192 is larger than the thumbnail 160x90"},
        {5, "a FIFO", false, ""},
    };
    for (const Case& c : cases) AddSlot(c.slot);
    writePicture(0, 160, 90);
    writePicture(1, 80, 45);
    writePicture(2, 161, 90);
    writePicture(3, 160, 91);
    // The explicit length keeps the embedded NUL bytes in the string. The file holds no pixel
    // data, so the picture can only be refused from its header.
    ASSERT_TRUE(Platform::Fs::WriteWholeFile(IO::SaveManager::GetSlotThumbnailPath(4), hugeHeader.data(), hugeHeader.size()));
    // mkfifo makes a named pipe at the resolved write path. Opening it to read with no writer
    // would block, so the screen must open without reading it as a picture.
    ASSERT_EQ(mkfifo(Platform::Fs::ResolveForWrite(IO::SaveManager::GetSlotThumbnailPath(5)).c_str(), 0600), 0);

    auto* scene = OpenSaveLoad(SaveLoadScene::LoadMode);
    ASSERT_NE(scene, nullptr);
    // Lines are captured once after the screen opens, and every case is checked against this one
    // snapshot.
    const std::vector<std::string> lines = debug->Lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayDataParts& slot = scene->slots[c.slot];
        EXPECT_NE(slot.saveTime, 0) << "the save is shown whatever its picture";
        auto* thumb = dynamic_cast<Objects::BoardObject*>(slot.layout.FindChild("save_box01_thumb02"));
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->visible == 1 && thumb->board != nullptr, c.shown);
        // The slots at or below the limit, and the FIFO, have no log line to find.
        if (std::string(c.logged).empty()) continue;
        const std::string path = Platform::Fs::ToPosixPath(IO::SaveManager::GetSlotThumbnailPath(c.slot));
        // Exactly one line must carry both the size message and the slot's POSIX path.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find(c.logged) != std::string::npos && line.find(path) != std::string::npos;
                                }),
                  1)
            << "one line, naming the file";
    }
}

TEST_F(SaveLoadScreensTest, ALoadThatCannotBeDoneLeavesTheScreenWhereItIs)
{
    // The resource script has three lines, which the past-the-end and before-the-start cases rely
    // on.
    WriteResource("Scenario/short.qv", "one\ntwo\nthree\n");
    struct Case {
        int slot;
        const char* script;
        int line;
        const char* logged;
    };
    const Case cases[] = {
        {100, "no_such_script", 0, "load failed: slot 100 resumes in a script that cannot be read.\n"},
        {101, "", 0, "load failed: slot 101 names no script.\n"},
        {102, "short", 9, "load failed: slot 102 resumes past the end of its script.\n"},
        {103, "short", -1, "load failed: slot 103 resumes before the start of its script.\n"},
    };
    for (const Case& c : cases) AddSlot(c.slot, "202612141705", c.script, c.line);
    auto* scene = Open<QuickLoadScene>("QuickLoadScene");
    ASSERT_NE(scene, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // Each failed load returns false and leaves the quick-load screen current, with one log
        // line naming the slot and the reason.
        EXPECT_FALSE(QuickLoadScene::LoadFromSlot(scene, c.slot));
        EXPECT_EQ(scenes->current, scene);
        EXPECT_TRUE(Logged(c.logged));
        Frame();
        // After a frame only two scenes are alive, so no story scene built for the failed load is
        // left over.
        EXPECT_EQ(scenes->LiveScenes().size(), 2u) << "no story made for it stays behind";
    }
}

}  // namespace
