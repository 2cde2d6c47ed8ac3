// Frame animations, stop-motion sheets on the injectable clock, and the fades and moves of
// backgrounds and colour boards.

#include <gtest/gtest.h>

#include "support/ObjectsFixture.h"
#include "objects/Animation.h"
#include "objects/BoardObject.h"
#include "objects/ObjectManager.h"
#include "objects/StopMotionAnimation.h"
#include "platform/system/Clock.h"

namespace {

using ObjectsTesting::ObjectsFixture;
namespace SF = SampleFormats;

// Three parts lasting 2, 0 and 5; the part of length 0 still shows for one update, as the timing
// test below shows.
std::unique_ptr<Objects::Animation> ThreeParts(int mode)
{
    auto animation = std::make_unique<Objects::Animation>();
    for (int duration : {2, 0, 5}) {
        auto part = std::make_unique<Objects::AnimationParts>();
        part->duration = duration;
        animation->parts.push_back(std::move(part));
    }
    animation->playMode = mode;
    return animation;
}

// The part shown after each of `updates` updates.
std::vector<int> Advance(Objects::Animation& animation, int updates)
{
    std::vector<int> shown;
    for (int i = 0; i < updates; ++i) {
        animation.Update();
        // The part is recorded after each update, so the first entry is what shows after one
        // update.
        shown.push_back(animation.currentPart);
    }
    return shown;
}

TEST(Animation, LoopingAndOnceTiming)
{
    auto loop = ThreeParts(Objects::Animation::Looping);
    // Part 0 for 3 updates (counting the start), part 1 for 1, part 2 for 6, then part 0 again.
    EXPECT_EQ(Advance(*loop, 12), (std::vector<int>{0, 0, 1, 2, 2, 2, 2, 2, 2, 0, 0, 0}));
    EXPECT_EQ(loop->playMode, Objects::Animation::Looping);

    auto once = ThreeParts(Objects::Animation::Once);
    // Once stops on the last part and sets the mode to Stopped instead of starting over.
    EXPECT_EQ(Advance(*once, 12), (std::vector<int>{0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(once->playMode, Objects::Animation::Stopped);

    auto hidden = ThreeParts(Objects::Animation::Looping);
    // An invisible animation does not advance: its frame counter stays 0.
    hidden->visible = 0;
    EXPECT_EQ(Advance(*hidden, 5), (std::vector<int>(5, 0)));
    EXPECT_EQ(hidden->frameCounter, 0);

    Objects::Animation empty;
    empty.playMode = Objects::Animation::Looping;
    // With no parts, Update and Draw do nothing and the width is 0.
    empty.Update();
    empty.Draw();
    EXPECT_EQ(empty.currentPart, 0);
    EXPECT_EQ(empty.GetWidth(), 0);
}

class Sheets : public ObjectsFixture {
protected:
    void TearDown() override
    {
        // The injected clock is removed so later tests read the real one.
        Platform::SetClockForTesting(nullptr);
        ObjectsFixture::TearDown();
    }
    // The time the injected clock returns; each step sets it before Update.
    std::uint32_t now = 1000;
};

TEST_F(Sheets, StopMotionSwitchesByMillisecondsAndOnceEndsOnFrameZero)
{
    Platform::SetClockForTesting([this] { return now; });
    WriteSolidPng("Texture/Animation/s.png", 512, 256, 0xFFFFFFFFu);
    WriteResource("Texture/Animation/s.frm", SF::FrameFileBytes({"s.png", 512, 256, 128, 128, {100, 100, 300}}));
    Objects::StopMotionAnimation sheet;
    ASSERT_TRUE(sheet.Load("s"));
    sheet.Play(Objects::StopMotionAnimation::Once);
    struct Step {
        std::uint32_t at;
        int frame;
        int mode;
    };
    // Play starts at 1000, and the frames last 100, 100 and 300 ms: frame 1 begins at 1100, frame
    // 2 at 1200, and at 1500 Once ends on frame 0 with mode 0.
    for (const Step& s : {Step{1099, 0, 2}, Step{1100, 1, 2}, Step{1199, 1, 2}, Step{1200, 2, 2}, Step{1499, 2, 2},
                          Step{1500, 0, 0}, Step{9000, 0, 0}}) {
        now = s.at;
        sheet.Update();
        EXPECT_EQ(sheet.currentFrame, s.frame) << s.at;
        EXPECT_EQ(sheet.playMode, s.mode) << s.at;
    }
    // The clock wraps: differences are taken on 32 bits.
    now = 0xFFFFFFF0u;
    sheet.Play(Objects::StopMotionAnimation::Looping);
    // On 32 bits, 0x60 minus 0xFFFFFFF0 is 0x70, that is 112 ms, which is more than frame 0's 100
    // ms, so frame 1 shows.
    now = 0x00000060u;
    sheet.Update();
    EXPECT_EQ(sheet.currentFrame, 1);
}

TEST_F(Sheets, CellsAndMirroring)
{
    Objects::StopMotionAnimation sheet;
    sheet.sheetWidth = 512;
    sheet.cellWidth = 128;
    sheet.cellHeight = 100;
    sheet.frameCount = 8;
    int x = 0;
    int y = 0;
    // A row holds 512 / 128 = 4 cells, so frame 5 is row 1, column 1: x = 128 and y = 100.
    ASSERT_TRUE(sheet.CellPosition(5, x, y));
    EXPECT_EQ(x, 128);
    EXPECT_EQ(y, 100);
    // Frame 8 is past the last of 8 frames.
    EXPECT_FALSE(sheet.CellPosition(8, x, y));

    WriteSolidPng("Texture/Animation/m.png", 256, 64, 0xFFFFFFFFu);
    WriteResource("Texture/Animation/m.frm", SF::FrameFileBytes({"m.png", 256, 64, 64, 64, {100, 100}}));
    Objects::StopMotionAnimation mirrored;
    ASSERT_TRUE(mirrored.Load("m"));
    mirrored.currentFrame = 1;
    mirrored.Draw();
    // The recording keeps each draw, so the last one holds the vertices just drawn.
    const auto plain = Recording().draws.back();
    mirrored.mirror = 1;
    mirrored.flipVertically = 1;  // the mirror wins
    mirrored.Draw();
    const auto both = Recording().draws.back();
    mirrored.flipVertically = 0;
    mirrored.Draw();
    const auto mirrorOnly = Recording().draws.back();
    // With the mirror on, the vertical flip has no effect on the texture coordinates.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(both.vertices[i].u, mirrorOnly.vertices[i].u);
        EXPECT_EQ(both.vertices[i].v, mirrorOnly.vertices[i].v);
    }
    EXPECT_NE(plain.vertices[0].u, mirrorOnly.vertices[0].u);
}

TEST(Background, FadesAndMoves)
{
    Objects::Background background;
    background.fadeState = Objects::BackgroundFadingIn;
    background.fadeStep = 0;  // a step of 0 stays put
    background.Update();
    EXPECT_EQ(background.fadeState, Objects::BackgroundFadingIn);
    EXPECT_EQ(background.alpha, 0);
    background.alpha = 250;
    background.fadeStep = 20;
    background.Update();
    // 250 + 20 is held at 255, and the fade ends.
    EXPECT_EQ(background.alpha, 255);
    EXPECT_EQ(background.fadeState, Objects::BackgroundNoFade);

    background.fadeState = Objects::BackgroundFadingOutKeep;
    for (int i = 0; i < 20; ++i) background.Update();
    EXPECT_EQ(background.alpha, 0);
    // A fade-out that keeps the background stops at 0 and stays in its fading state.
    EXPECT_EQ(background.fadeState, Objects::BackgroundFadingOutKeep);

    background.x = 0;
    background.y = 50;
    background.StartMove(100, 0, 2, 10);
    int updates = 0;
    while (background.moveCounter >= 0) {
        background.Update();
        ++updates;
    }
    // This move takes 11 updates before the counter turns negative, and it ends exactly on the
    // target.
    EXPECT_EQ(updates, 11);
    EXPECT_EQ(background.x, 100.0f);
    EXPECT_EQ(background.y, 0.0f);
    background.StartMove(7, 8, 0, 0);
    background.Update();
    // A count of 0 moves to the target in one update.
    EXPECT_EQ(background.x, 7.0f);
    background.StartMove(70, 80, 0, -1);
    background.Update();
    // A negative count leaves the position unchanged.
    EXPECT_EQ(background.x, 7.0f);
}

class Boards : public ObjectsFixture {};

TEST_F(Boards, ColorBoardFadesInEightStepsAndLeavesOnTheEighthOut)
{
    Objects::ObjectManager manager;
    auto* board = new Objects::ColorBoard();
    board->board = boards->CreateBoard(1024, 576, 0);
    ASSERT_NE(board->board, nullptr);
    board->board->vertex->alpha = 0;
    board->fadeState = 1;
    manager.AddObject(board, 21);
    for (int i = 1; i <= 8; ++i) {
        manager.Update();
        // Alpha rises by 32 each update; the eighth update sets 255 and ends the fade.
        EXPECT_EQ(board->BoardAlpha(), i < 8 ? 32 * i : 255) << i;
    }
    EXPECT_EQ(board->fadeState, 0);
    board->fadeState = 2;
    for (int i = 1; i < 8; ++i) manager.Update();
    // Seven updates of fading out leave 255 - 7 × 32 = 31.
    EXPECT_EQ(board->BoardAlpha(), 31);
    EXPECT_EQ(manager.FindObject(21, ""), board);
    manager.Update();
    // The eighth update removes the board from its manager.
    EXPECT_EQ(manager.FindObject(21, ""), nullptr);
}

TEST_F(Boards, BackgroundFadingOutIsDeletedFromItsManager)
{
    WriteSolidPng("Texture/Background/bg.png", 32, 32, 0xFF0000FFu);
    Objects::ObjectManager manager;
    auto* background = new Objects::Background();
    background->imageFile = "Background\\bg.png";
    background->source = {0, 0, 32, 32};
    background->Initialize();
    ASSERT_NE(background->board, nullptr);
    background->alpha = 255;
    background->fadeState = Objects::BackgroundFadingOutDelete;
    background->fadeStep = 128;
    manager.AddObject(background, 0);
    manager.Update();
    // One step of 128 takes alpha from 255 to 127.
    EXPECT_EQ(background->alpha, 127);
    const std::size_t live = boards->Boards().size();
    manager.Update();
    EXPECT_EQ(manager.FindObject(0, ""), nullptr);
    // The next update would take alpha below 0; the background is deleted, and its board leaves
    // the board list.
    EXPECT_EQ(boards->Boards().size(), live - 1);  // its board went with it
}

}  // namespace
