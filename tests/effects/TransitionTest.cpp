// Screen transitions frame by frame: how long each phase makes the script wait, what the texel
// loops write, and that every way out leaves no board behind and the window's input on.

#include "EffectsFixture.h"
#include "effects/ExchangeEffects.h"
#include "objects/BoardObject.h"

namespace {

using EffectsTesting::EffectsFixture;
using EffectsTesting::TexelAlpha;

constexpr int W = 1024;
constexpr int H = 576;

class Transitions : public EffectsFixture {
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        WriteSolidPng("Texture/Effect/画面転換/screen.png", W, H, 0xFF2040C0u);
        WriteSolidPng("Texture/Effect/画面転換/黒演出.png", W, H, 0xFF000000u);
        // The reveal order runs from green 0 at the left to 255 at the right.
        std::vector<std::uint32_t> mask(static_cast<std::size_t>(W) * H);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) mask[static_cast<std::size_t>(y) * W + x] = 0xFF000000u | ((x * 255 / (W - 1)) << 8);
        }
        WritePng("Texture/Effect/画面転換/mask.png", W, H, mask);
    }

    // The script names an effect in this frame.
    void Name(const std::string& effect, const std::string& argument = "")
    {
        Frame([&] { Start(effect, argument); });
    }

    template <class T>
    T* Main(const char* name)
    {
        return dynamic_cast<T*>(stage->FindObject(21, name));
    }
};

struct Style {
    const char* start;
    const char* end;
    const char* argument;
    int startFrames;
    int endFrames;
};

TEST_F(Transitions, EachStyleCoversThenUncoversInItsFramesAndLeavesNothingBehind)
{
    const Style styles[] = {
        {"場面転換開始", "場面転換終了", "", 27, 27},
        {"フェードイン開始", "フェードイン終了", "0000ff", 26, 1},
        {"フェードアウト開始", "フェードアウト終了", "ff0000", 26, 26},
        {"ゆっくり暗転", "ゆっくり暗転終了", "", 52, 52},
        {"フェード開始左から", "フェード終了左から", "", 13, 13},
    };
    for (const Style& style : styles) {
        SCOPED_TRACE(style.start);
        Name(style.start, style.argument);
        EXPECT_TRUE(effects->TransitionRunning());
        EXPECT_EQ(inputOff, 1);
        EXPECT_EQ(FramesUntilTransitionEnds(), style.startFrames);
        // The cover holds while the script changes the stage.
        for (int frame = 0; frame < 5; ++frame) Frame();
        EXPECT_FALSE(Layer(21).empty());
        EXPECT_EQ(inputOff, 1);

        Name(style.end);
        EXPECT_EQ(FramesUntilTransitionEnds(), style.endFrames);
        Frame();
        EXPECT_TRUE(Layer(21).empty());
        EXPECT_TRUE(boards->Boards().empty());
        EXPECT_EQ(inputOff, 0);
        EXPECT_EQ(effects->currentTransition, nullptr);
    }
}

TEST_F(Transitions, TheColourCoverTakesTheArgumentAsRgbAndBlackWithout)
{
    // Read as a hexadecimal number the way "%x" reads one: blanks, a sign and 0x are part of it,
    // the low 24 bits are the colour, and what holds no number (a leading "#") is black.
    const std::pair<const char*, std::uint32_t> rows[] = {
        {"0000ff", 0xFF0000FFu},   {"", 0xFF000000u},         {"zz", 0xFF000000u},     {" ff", 0xFF0000FFu},
        {"-1", 0xFFFFFFFFu},       {"0x00FF00", 0xFF00FF00u}, {"+ff0000", 0xFFFF0000u}, {"1ff0000", 0xFFFF0000u},
        {"ff00ffzz", 0xFFFF00FFu}, {"#ff0000", 0xFF000000u},  {"0x", 0xFF000000u},     {"-ff0000", 0xFF010000u},
        {"fffffffffffffffffff", 0xFFFFFFFFu}, {"123456789", 0xFFFFFFFFu},   {"\v\f12", 0xFF000012u},
    };
    for (const auto& [argument, color] : rows) {
        Name("フェードイン開始", argument);
        auto* main = Main<Effects::ColorFadeInExchangeEffect>("色つきフェードインエフェクト");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->colorObject->cornerColors[0], color) << argument;
        EXPECT_EQ(main->colorObject->alpha, 255) << argument;  // covered at once
        effects->RemoveAll();
    }
}

TEST_F(Transitions, TheMaskRevealsBrightAreasFirstAndTheWipeHasASoftEdge)
{
    Name("場面転換開始");
    auto* exchange = Main<Effects::ScreenExchangeEffect>("場面転換エフェクト");
    ASSERT_NE(exchange, nullptr);
    auto& screen = *exchange->screenObject->board->texture->texture;
    for (int frame = 0; frame < 5; ++frame) Frame();
    // Five updates: green 0 -> 50, green 100 (x 402) -> 150, green 255 stays.
    EXPECT_EQ(TexelAlpha(screen, 0, 10), 50);
    EXPECT_EQ(TexelAlpha(screen, 402, 10), 150);
    EXPECT_EQ(TexelAlpha(screen, W - 1, 10), 255);
    effects->RemoveAll();

    Name("フェード開始左から");
    auto* wipe = Main<Effects::LeftFadeOutExchangeEffect>("フェード左からエフェクト");
    ASSERT_NE(wipe, nullptr);
    auto& capture = *wipe->captureObject->board->texture->texture;
    Frame();
    Frame();  // the second update works on the columns left of 100
    const std::pair<int, int> columns[] = {{0, 0}, {1, 3}, {50, 128}, {99, 253}, {100, 255}, {W - 1, 255}};
    for (const auto& [x, alpha] : columns) EXPECT_EQ(TexelAlpha(capture, x, H - 1), alpha) << x;
}

// A held cover of one style must not release a script waiting for a transition of another.
TEST_F(Transitions, AHeldColourCoverDoesNotEndAnotherTransitionsWait)
{
    Name("フェードアウト開始");
    ASSERT_EQ(FramesUntilTransitionEnds(), 26);
    Name("ゆっくり暗転");
    EXPECT_EQ(FramesUntilTransitionEnds(), 52);
}

TEST_F(Transitions, AnEndWithoutItsStartNeverKeepsTheScriptWaiting)
{
    // No start at all, another style's cover, and a blackout end before the cover is complete.
    Name("場面転換終了");
    EXPECT_FALSE(effects->TransitionRunning());
    EXPECT_EQ(inputOff, 0);

    Name("ゆっくり暗転");
    ASSERT_EQ(FramesUntilTransitionEnds(), 52);
    Name("場面転換終了");
    EXPECT_FALSE(effects->TransitionRunning());
    EXPECT_EQ(inputOff, 0);
    effects->RemoveAll();

    Name("ゆっくり暗転");
    effects->currentTransition = nullptr;  // as if the wait had been cut short
    Name("ゆっくり暗転終了");
    EXPECT_FALSE(effects->TransitionRunning());
    EXPECT_EQ(inputOff, 0);
    // The early end left the blackout alone: it still covers.
    EXPECT_NE(Main<Effects::FadeOutExchangeEffect>("ゆっくり暗転エフェクト"), nullptr);
}

TEST_F(Transitions, PicturesSmallerThanTheScreenStillCompleteEveryPhase)
{
    WriteSolidPng("Texture/Effect/画面転換/screen.png", 64, 32, 0xFF2040C0u);
    WriteSolidPng("Texture/Effect/画面転換/mask.png", 16, 48, 0xFF008000u);
    WriteSolidPng("Texture/Effect/画面転換/黒演出.png", 40, 8, 0xFF000000u);
    for (const auto& [start, end] : {std::pair{"場面転換開始", "場面転換終了"}, std::pair{"フェード開始左から", "フェード終了左から"}}) {
        SCOPED_TRACE(start);
        Name(start);
        EXPECT_GT(FramesUntilTransitionEnds(), 0);
        Name(end);
        EXPECT_GT(FramesUntilTransitionEnds(), 0);
        Frame();
        EXPECT_TRUE(Layer(21).empty());
    }
    // Without the pictures at all, both end at once instead of hanging.
    std::filesystem::remove_all(root / "Resource" / "Texture" / "Effect");
    Name("場面転換開始");
    EXPECT_EQ(FramesUntilTransitionEnds(), 1);
}

TEST_F(Transitions, ThePlainExchangeFreezesThePictureUntilRemoved)
{
    Effects::Effect* freeze = Start("場面転換");
    ASSERT_NE(freeze, nullptr);
    EXPECT_EQ(effects->currentTransition, nullptr);
    for (int frame = 0; frame < 100; ++frame) Frame();
    EXPECT_EQ(Layer(21), std::vector<Objects::Object*>{freeze});
    Recording().draws.clear();
    stage->Draw();
    ASSERT_EQ(Recording().draws.size(), 1u);  // the frozen picture over everything
    effects->RemoveEffect(freeze);
    EXPECT_TRUE(boards->Boards().empty());
}

}  // namespace
