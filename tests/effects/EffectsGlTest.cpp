// Effects of the sample game drawn on the GL device into the screen target: a mask transition
// mid-way, additive lamps over the room, the left wipe's soft edge, and slanting rain with a
// flower of sparkles. Read-back pixels are compared with what the sample's pictures give. Also:
// every picture the effects name is there.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "support/GlDevice.h"
#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "effects/ExchangeEffects.h"
#include "effects/AtmosphereEffects.h"
#include "effects/LampEffects.h"
#include "effects/TouchEffects.h"
#include "io/FileManager.h"
#include "objects/Animation.h"
#include "objects/BoardObject.h"
#include "objects/ObjectManager.h"
#include "platform/graphics/RecordingDevice.h"
#include "setting/SettingManager.h"
#include "utility/Random.h"

namespace {

// The screen size the sample's full-screen pictures share; the room is drawn with source {0, 0, W,
// H}, so every probe (x, y) reads the same texel from the room and from the screen.
constexpr int W = 1024;
constexpr int H = 576;
// The sample game folder under the build directory; both the file manager's locations and the skip
// check in SetUp are built from it.
const std::string Game = std::string(ZANDREL_BINARY_DIR) + "/game";

// Pixels are stored row after row with `width` entries each, so (x, y) is at y * width + x,
// computed in size_t. For example, (2, 1) in a 1024-wide picture is entry 1026.
std::uint32_t PictureAt(const Platform::Image::Picture& p, int x, int y)
{
    return p.pixels[static_cast<std::size_t>(y) * p.width + x];
}

// Shift 24 gives the alpha byte and 16, 8 and 0 the three colour bytes. For example,
// Channel(0xFFFF0000, 16) is 255.
int Channel(std::uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); }

// src over dst with the source's alpha times a board alpha, per channel.
std::uint32_t Over(std::uint32_t dst, std::uint32_t src, int boardAlpha)
{
    // The effective coverage is the texel's alpha scaled by the board alpha. For example, a texel
    // alpha of 128 under a board alpha of 255 gives a ≈ 0.502, so a channel of 200 over 0 comes
    // out as lround(100.4) = 100.
    const double a = Channel(src, 24) / 255.0 * boardAlpha / 255.0;
    // The result's alpha is fixed at 255, and the loop below fills only the three colour bytes.
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const double v = Channel(src, shift) * a + Channel(dst, shift) * (1.0 - a);
        out |= static_cast<std::uint32_t>(std::lround(v)) << shift;
    }
    return out;
}

// Only the three colour bytes are compared, each within `tolerance` (3 by default), so a capture's
// alpha byte never affects the result.
void ExpectClose(std::uint32_t actual, std::uint32_t expected, const std::string& what, int tolerance = 3)
{
    for (int shift = 0; shift < 24; shift += 8) {
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
            << what << std::hex << " actual " << actual << " expected " << expected;
    }
}

// Tests share SetUp's managers but choose their device through StartGraphics: the GL device for
// pixel tests, the recording device where only loading is checked.
class SampleEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the sample's mask picture every test here is skipped before any manager is made.
        if (!std::ifstream(Game + "/Resource/Texture/Effect/画面転換/mask.png")) GTEST_SKIP() << "no sample game";
        debug = std::make_unique<Debug::DebugManager>();
        files = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{Game + "/System/zandrel", Game + "/user", Game + "/tmp"});
        settings = std::make_unique<Setting::SettingManager>();
        settings->system.gameFps = 60;
        // A fixed seed makes any draws from Utility's generator the same on every run.
        Utility::srand(7);
    }
    // `gl` false installs a factory for the recording adapter before DirectXGraphics is made, so
    // Initialize builds on it and no window is needed.
    void StartGraphics(bool gl)
    {
        if (gl) {
            graphics = TestSupport::CreateGlGraphics(W, H);
            if (!graphics) GTEST_SKIP() << "no GL device";
        } else {
            Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
                [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
            graphics = std::make_unique<Drawing::DirectXGraphics>();
            ASSERT_TRUE(graphics->Initialize(W, H));
        }
        // The board and effect managers come after the graphics, and the effect manager places
        // every effect on `stage` through currentObjects.
        boards = std::make_unique<Drawing::TextureBoardManager>();
        effects = std::make_unique<Effects::EffectManager>();
        effects->LoadRegistrations();
        stage = std::make_unique<Objects::ObjectManager>();
        effects->currentObjects = [this] { return stage.get(); };
    }
    void TearDown() override
    {
        // Teardown runs in reverse order. The stage goes first, so its effects are deleted while
        // the effect manager and board manager still exist, and the graphics go after the boards.
        stage.reset();
        effects.reset();
        boards.reset();
        if (graphics) TestSupport::ReleaseGlGraphics(graphics);
        settings.reset();
        files.reset();
        debug.reset();
    }

    // The room fills the screen at full alpha on layer 0, so it lies under every expected pixel
    // below.
    void AddRoom()
    {
        auto* room = new Objects::Background();
        room->imageFile = "Background\\room.png";
        room->source = {0, 0, W, H};
        room->alpha = 255;
        room->Initialize();
        stage->AddObject(room, 0);
    }

    // One frame of the scene: update, the script, removal of finished effects, then the draw;
    // an extra object is updated after the stage and drawn over it.
    void Frame(const std::function<void()>& script = {}, Objects::Object* extra = nullptr)
    {
        // The order of steps matters here. An effect started by `script` is drawn this frame
        // without having been updated yet, and finished effects are removed before the draw, so
        // they never show.
        stage->Update();
        if (extra != nullptr) extra->Update();
        if (script) script();
        effects->RemoveFinished();
        auto& device = *graphics->device;
        device.BeginScene();
        ASSERT_TRUE(graphics->screen->BeginRender(&device));
        Drawing::Camera camera;
        camera.SetupScreen(W, H);
        camera.Apply(device);
        stage->Draw();
        // `extra` is drawn after the whole stage, so it lies above every layer.
        if (extra != nullptr) extra->Draw();
        graphics->screen->EndRender(&device);
        device.EndScene();
    }

    void Start(const std::string& name, const std::string& argument = "")
    {
        Effects::Effect* effect = effects->CreateAndPlace(name, argument, "");
        ASSERT_NE(effect, nullptr) << name;
        // Unlike the command, this replaces any running transition and switches no input off.
        if (Effects::EffectManager::IsTransitionName(name)) effects->currentTransition = effect;
    }

    std::uint32_t Screen(int x, int y)
    {
        // The capture is taken on the first call only, and later calls read from it. Pixels drawn
        // after that first call are therefore not seen unless `capture` is reset.
        if (!capture) capture = graphics->CaptureScreen(0);
        std::uint32_t v = 0;
        // Each pixel is four bytes at x * 4 in its row, with rows `Pitch()` bytes apart.
        std::memcpy(&v, capture->Bits() + y * capture->Pitch() + x * 4, 4);
        return v;
    }

    std::unique_ptr<Debug::DebugManager> debug;
    std::unique_ptr<IO::FileManager> files;
    std::unique_ptr<Setting::SettingManager> settings;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Effects::EffectManager> effects;
    std::unique_ptr<Objects::ObjectManager> stage;
    Platform::Graphics::TexturePtr capture;
};

TEST_F(SampleEffects, EveryPictureTheEffectsNameIsInTheSampleGame)
{
    // This test runs on the recording device: it checks only that every picture the effects ask
    // for loads, not what they draw.
    StartGraphics(false);
    settings->position.characterCenter = {312, 0};
    const std::pair<const char*, const char*> runs[] = {
        {"画面色フラッシュ", "赤"}, {"画面フラッシュ白", ""}, {"シルエット", "猫兵士"}, {"シルエット", "兵士"},
        {"シルエット", "狼"}, {"シルエット", "村人"}, {"攻撃ヒット殴る", ""}, {"攻撃ヒット斬る", ""},
        {"剣戟", ""}, {"突き", ""}, {"斬戟", ""}, {"血痕", ""}, {"雨", ""}, {"雨", "斜め"}, {"煙", ""},
        {"砂煙", ""}, {"疾走", ""}, {"集中線", ""}, {"背景ランプ", "room.png"}, {"背景星", "sky.png"},
        {"場面転換開始", ""}, {"フェード開始左から", ""}, {"回想", ""}, {"ルート好感度", "猫"},
        {"ルート好感度", "狼"}, {"ルート好感度", "家族"}, {"グルーミング", "Good"}, {"グルーミング", "Bad"},
        {"スキンシップ開始", ""},
    };
    // Each name and argument pair is created, updated three times, and then cleared with
    // RemoveAll, so every row starts on empty layers.
    for (const auto& [name, argument] : runs) {
        // The hit animations read their layer from the position.
        Effects::Effect* effect = effects->CreateAndPlace(name, argument, "立ち絵中");
        ASSERT_NE(effect, nullptr) << name;
        for (int frame = 0; frame < 3; ++frame) stage->Update();
        effects->RemoveAll();
    }
    // Any line in the debug log fails the test; the first one is printed, and `front()` is
    // evaluated only when the expectation fails.
    EXPECT_TRUE(debug->Lines().empty()) << debug->Lines().front();
}

TEST_F(SampleEffects, TheMaskRevealsThePictureOverTheFrozenRoomMidWay)
{
    StartGraphics(true);
    AddRoom();
    Frame();
    // The room is drawn once before the transition starts, on the second frame's script step.
    Frame([&] { Start("場面転換開始"); });
    constexpr int Updates = 8;
    for (int frame = 0; frame < Updates; ++frame) Frame();
    const auto room = TestSupport::ReadSamplePicture("Texture/Background/room.png");
    const auto picture = TestSupport::ReadSamplePicture("Texture/Effect/画面転換/screen.png");
    const auto mask = TestSupport::ReadSamplePicture("Texture/Effect/画面転換/mask.png");
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{300, 200}, std::pair{700, 400}, std::pair{1010, 570}}) {
        // The expected picture alpha is the mask's byte at shift 8 plus 10 per update, capped at
        // 255. For example, a mask value of 40 after 8 updates gives 120, and 230 gives 255.
        const int alpha = std::min(Channel(PictureAt(mask, x, y), 8) + 10 * Updates, 255);
        const std::uint32_t src = (PictureAt(picture, x, y) & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
        // The transition picture at that alpha, over the room, must match the screen.
        ExpectClose(Screen(x, y), Over(PictureAt(room, x, y), src, 255), "mask at " + std::to_string(x));
    }
}

TEST_F(SampleEffects, LampsAddTheirTintedGlowToTheRoom)
{
    StartGraphics(true);
    AddRoom();
    Start("背景ランプ", "room.png");
    Frame();  // one update: a class-1 lamp at 253, a steady one at 255
    const auto room = TestSupport::ReadSamplePicture("Texture/Background/room.png");
    const auto fire1 = TestSupport::ReadSamplePicture("Texture/Effect/背景ランプ/fire01.png");
    const auto fire2 = TestSupport::ReadSamplePicture("Texture/Effect/背景ランプ/fire02.png");
    const auto* lamps = dynamic_cast<Effects::BgLampEffect*>(stage->FindObject(2, "背景ランプ"));
    ASSERT_NE(lamps, nullptr);
    struct Probe {
        std::size_t lamp;
        const Platform::Image::Picture* picture;
    };
    // Lamp 0 is probed with fire01 and lamp 6 with fire02. Each probe reads its board's position,
    // tint and alpha from the effect's own records.
    for (const Probe& probe : {Probe{0, &fire1}, Probe{6, &fire2}}) {
        const Drawing::TextureBoard* board = lamps->records[probe.lamp].board;
        const int cx = probe.picture->width / 2;
        const int cy = probe.picture->height / 2 - 3;
        const std::uint32_t texel = PictureAt(*probe.picture, cx, cy);
        const std::uint32_t tint = board->vertex->colors[0];
        const double a = Channel(texel, 24) / 255.0 * board->vertex->alpha / 255.0;
        std::uint32_t expected = 0xFF000000u;
        const std::uint32_t under = PictureAt(room, board->x + cx, board->y + cy);
        for (int shift = 0; shift < 24; shift += 8) {
            // The lamps are added rather than blended: the room channel plus the texel, tinted and
            // scaled by `a`, capped at 255. For example, 100 + 200 at full tint and a = 1 gives
            // 300, which becomes 255.
            const double v = Channel(under, shift) + Channel(texel, shift) * Channel(tint, shift) / 255.0 * a;
            expected |= static_cast<std::uint32_t>(std::min(255L, std::lround(v))) << shift;
        }
        ExpectClose(Screen(board->x + cx, board->y + cy), expected, "lamp " + std::to_string(probe.lamp));
    }
}

TEST_F(SampleEffects, TheLeftWipeShowsTheDarkPictureThroughASoftEdge)
{
    StartGraphics(true);
    AddRoom();
    Frame();
    Frame([&] { Start("フェード開始左から"); });
    // The wipe table states the alpha of the frozen room along row 300. It is 0 well left of the
    // sweep, rises through 3, 128 and 253 over the hundred pixels before it, and is 255 from x =
    // 300 onwards.
    for (int frame = 0; frame < 4; ++frame) Frame();  // the sweep stood at 300 in the fourth update
    const auto room = TestSupport::ReadSamplePicture("Texture/Background/room.png");
    const auto dark = TestSupport::ReadSamplePicture("Texture/Effect/画面転換/黒演出.png");
    const int y = 300;
    for (const auto& [x, alpha] : {std::pair{100, 0}, std::pair{199, 3}, std::pair{250, 128}, std::pair{299, 253},
                                   std::pair{300, 255}, std::pair{900, 255}}) {
        // Here the room is the source and the dark picture is what lies under it. At x = 250 the
        // screen shows about half of each.
        const std::uint32_t frozen = (PictureAt(room, x, y) & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
        ExpectClose(Screen(x, y), Over(PictureAt(dark, x, y), frozen, 255), "wipe at " + std::to_string(x));
    }
}

// The frame draws every drop and every sparkle in one call each, the drops and most sparkles cut
// to the texels that show: every pixel of the screen is what drawing each picture texel for pixel
// over the room, one after another, gives.
TEST_F(SampleEffects, RainAndSparklesShowEveryTexelWhereItBelongs)
{
    StartGraphics(true);
    AddRoom();
    Start("雨", "斜め");
    // The flower lives outside the stage and is passed to Frame as `extra`, so it is updated after
    // the stage and its sparkles are drawn above the rain.
    Effects::GlitterFlower flower;
    flower.kind = 1;
    flower.sourceX = 480.0f;
    flower.sourceY = 256.0f;
    flower.spawnRange = 29;
    flower.speed = 3.0f;
    flower.spawnState = Effects::GlitterFlower::Spawning;
    flower.visible = 1;
    for (int frame = 0; frame < 40; ++frame) Frame({}, &flower);
    const auto* rain = dynamic_cast<Effects::RainEffect*>(stage->FindObject(16, "雨"));
    ASSERT_NE(rain, nullptr);
    // More than a hundred sparkles after 40 frames makes sure the sparkle half of the comparison
    // has something to test.
    ASSERT_GT(flower.sparkles.size(), 100u);

    const auto room = TestSupport::ReadSamplePicture("Texture/Background/room.png");
    const auto drop = TestSupport::ReadSamplePicture("Texture/Effect/雨/rain03.png");
    const auto sheet = TestSupport::ReadSamplePicture("Texture/Effect/キラキラ/pink.png");
    ASSERT_EQ(drop.width, 64);
    // Each picture over the pixels it covers, in drawing order; a pixel's texel is the one its
    // centre falls in. A centre within a fiftieth of a texel edge could take either texel: such
    // pixels are left out of the comparison.
    std::vector<double> expected[3];
    // Every pixel starts as the room's colour bytes. Channel index i here is the byte at shift i *
    // 8.
    for (int channel = 0; channel < 3; ++channel) expected[channel].resize(static_cast<std::size_t>(W) * H);
    std::vector<int> layers(static_cast<std::size_t>(W) * H, 0);
    std::vector<bool> unsure(static_cast<std::size_t>(W) * H, false);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            for (int channel = 0; channel < 3; ++channel)
                expected[channel][static_cast<std::size_t>(y) * W + x] = Channel(PictureAt(room, x, y), channel * 8);
        }
    }
    // For each pixel in the picture's rectangle, the texel is the one holding the pixel centre.
    // The +2 margin covers a fractional `left` or `top`. Each blend is rounded as an 8-bit target
    // would round it, and texels with no coverage neither change the pixel nor count as a layer.
    auto blend = [&](const Platform::Image::Picture& picture, float left, float top, int sx, int sy, int width,
                     int height, std::uint32_t diffuse) {
        const int x0 = std::max(0, static_cast<int>(std::floor(left))), x1 = std::min(W, static_cast<int>(left) + width + 2);
        const int y0 = std::max(0, static_cast<int>(std::floor(top))), y1 = std::min(H, static_cast<int>(top) + height + 2);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const double tx = x - left + 0.5, ty = y - top + 0.5;
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                const std::size_t at = static_cast<std::size_t>(y) * W + x;
                for (double t : {tx, ty}) {
                    // For example, with left = 10.49, pixel 11 has tx = 1.01, within 0.02 of a
                    // texel edge, so it is marked unsure; with left = 10.3, pixel 12 has tx = 2.2
                    // and is certain.
                    if (std::fabs(t - std::round(t)) < 0.02) unsure[at] = true;
                }
                const std::uint32_t texel = PictureAt(picture, sx + static_cast<int>(tx), sy + static_cast<int>(ty));
                const double a = Channel(texel, 24) / 255.0 * Channel(diffuse, 24) / 255.0;
                if (a == 0) continue;
                ++layers[at];
                for (int channel = 0; channel < 3; ++channel) {
                    const double source = Channel(texel, channel * 8) * Channel(diffuse, channel * 8) / 255.0;
                    double& value = expected[channel][at];
                    value = std::round(source * a + value * (1.0 - a));
                }
            }
        }
    };
    // The drops come first because the rain on the stage is drawn before `extra`'s sparkles.
    for (const Effects::RainDrop& record : rain->records) {
        const Drawing::TextureBoard* board = record.board;
        ASSERT_NE(board, nullptr);
        // A drop is tinted by its vertex colour, with the vertex alpha as the alpha byte.
        const std::uint32_t diffuse = (board->vertex->colors[0] & 0xFFFFFFu) | (std::uint32_t{board->vertex->alpha} << 24);
        blend(drop, static_cast<float>(board->x), static_cast<float>(board->y), 0, 0, 64, 128, diffuse);
    }
    for (const Effects::Glitter& glitter : flower.sparkles) {
        const Objects::Animation& animation = *glitter.animation;
        const Objects::AnimationParts* part = animation.CurrentPart();
        ASSERT_NE(part, nullptr);
        // The board's own place, the animation's, then the sparkle's: sums in 32-bit floats as
        // the transforms make them.
        const float left = static_cast<float>(animation.board->x) + (animation.x + animation.offsetX) + glitter.x;
        const float top = static_cast<float>(animation.board->y) + (animation.y + animation.offsetY) + glitter.y;
        // A sparkle is untinted; only the animation's low alpha byte scales it.
        const std::uint32_t diffuse = 0xFFFFFFu | (static_cast<std::uint32_t>(animation.alpha & 0xFF) << 24);
        blend(sheet, left, top, part->source.x, part->source.y, 64, 64, diffuse);
    }

    // Capturing here, after the expected image is built, makes every Screen call below read this
    // frame.
    capture = graphics->CaptureScreen(0);
    ASSERT_TRUE(capture);
    int compared = 0, covered = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * W + x;
            // Unsure pixels are skipped only where some picture covers them. Bare room pixels are
            // always compared.
            if (unsure[at] && layers[at] > 0) continue;
            ++compared;
            if (layers[at] > 0) ++covered;
            const std::uint32_t actual = Screen(x, y);
            for (int channel = 0; channel < 3; ++channel) {
                // Each blend rounds to 8 bits once in GL and once here.
                const int tolerance = 1 + layers[at];
                const int got = Channel(actual, channel * 8);
                const int want = static_cast<int>(expected[channel][at]);
                if (std::abs(got - want) > tolerance) {
                    ADD_FAILURE() << "at " << x << "," << y << " channel " << channel << ": " << got << " against " << want
                                  << " (" << layers[at] << " pictures)";
                    // Stopping at the first mismatch reports one pixel instead of thousands.
                    return;
                }
            }
        }
    }
    // Together these bounds keep the test meaningful: the pictures must reach many pixels, and the
    // unsure pixels left out must stay under a tenth of the screen.
    EXPECT_GT(covered, 20000) << "rain and sparkles reach this many pixels";
    EXPECT_GT(compared, W * H * 9 / 10);
}

}  // namespace
