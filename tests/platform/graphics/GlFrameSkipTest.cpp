// A frame that would draw exactly what the last one drew is not carried out again; a change of any
// one of its inputs is drawn (and shows in the read-back), as are frames after a reset or a
// read-back in the middle of a frame. A frame that differs from the last only in some quads is
// redrawn around them, on the screen target and on the back buffer, and its pictures are the ones
// a whole redraw gives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Device.h"

using namespace Platform::Graphics;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct FrameInputs {
    std::uint32_t clear = 0xFF102030u;
    float x = 8.0f;
    std::uint32_t diffuse = 0xFFFFFFFFu;
    Matrix world = MatrixIdentity();
    Matrix view = MatrixIdentity();
    Viewport viewport{0, 0, kWidth, kHeight, 0, 1};
    bool blend = true;
    BlendOp op = BlendOp::Add;
    Filter filter = Filter::Point;
    bool secondTexture = false;
    ColorSource source = ColorSource::TextureTimesDiffuse;
    CullMode cull = CullMode::CounterClockwise;
    std::uint32_t texel = 0x80FF8000u;  // written into the first texture before the frame
};

class GlFrameSkipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        device = CreateStandaloneGlDevice(kWidth, kHeight, &error);
        if (!device) GTEST_SKIP() << error;
        ASSERT_EQ(device->CreateTexture(kWidth, kHeight, Format::X8R8G8B8, Usage::RenderTarget, &screen), Result::Ok);
        ASSERT_EQ(device->CreateTexture(16, 16, Format::A8R8G8B8, Usage::None, &first), Result::Ok);
        ASSERT_EQ(device->CreateTexture(16, 16, Format::A8R8G8B8, Usage::None, &second), Result::Ok);
        Fill(second, 0xFF00FF00u);
        ASSERT_EQ(device->CreateVertexBuffer(&quad), Result::Ok);
    }

    static void Fill(const TexturePtr& texture, std::uint32_t argb)
    {
        LockedRect rect;
        ASSERT_TRUE(texture->Lock(&rect));
        for (int y = 0; y < texture->Height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(rect.bits + static_cast<std::size_t>(y) * rect.pitch);
            for (int x = 0; x < texture->Width(); ++x) row[x] = (x == 3 && y == 5) ? 0xFF0000FFu : argb;
        }
        texture->Unlock();
    }

    void Quad(float x, float y, float w, float h, std::uint32_t diffuse) { QuadOf(x, y, w, h, diffuse, 0.0f, 1.0f, 1.0f); }

    // A quad showing the columns u0 to u1 and the rows 0 to v1 of its picture.
    void QuadOf(float x, float y, float w, float h, std::uint32_t diffuse, float u0, float u1, float v1)
    {
        const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
        const QuadVertex v[4] = {{r, t, 0, diffuse, u1, 0}, {r, b, 0, diffuse, u1, v1}, {l, t, 0, diffuse, u0, 0},
                                 {l, b, 0, diffuse, u0, v1}};
        ASSERT_TRUE(quad->Write(v));
        device->DrawQuad(*quad);
    }

    // The engine's frame: a picture into the screen target, the target onto the back buffer.
    void Frame(const FrameInputs& in, bool readBackInside = false)
    {
        if (in.texel != lastTexel_) {
            Fill(first, in.texel);
            lastTexel_ = in.texel;
        }
        ASSERT_EQ(device->SetRenderTarget(screen), Result::Ok);
        ASSERT_EQ(device->Clear(in.clear), Result::Ok);
        device->SetViewport(in.viewport);
        device->SetTransform(TransformKind::Projection, MatrixOrthoOffCenterLH(0, kWidth, kHeight, 0, 0, 1000));
        device->SetTransform(TransformKind::View, in.view);
        device->SetTransform(TransformKind::World, in.world);
        device->SetCullMode(in.cull);
        device->SetAlphaBlendEnable(in.blend);
        device->SetBlend(in.op, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        device->SetFilter(in.filter);
        device->SetColorSource(in.source);
        device->SetTexture(in.secondTexture ? second : first);
        // Scaled, so that the filter shows.
        Quad(in.x, 6.0f, 40.0f, 30.0f, in.diffuse);
        if (readBackInside) ScreenPixels();
        ASSERT_EQ(device->SetRenderTarget(nullptr), Result::Ok);
        ASSERT_EQ(device->Clear(0xFF000000u), Result::Ok);
        device->SetViewport({0, 0, kWidth, kHeight, 0, 1});
        device->SetTransform(TransformKind::View, MatrixIdentity());
        device->SetTransform(TransformKind::World, MatrixIdentity());
        device->SetAlphaBlendEnable(false);
        device->SetColorSource(ColorSource::TextureTimesDiffuse);
        device->SetTexture(screen);
        Quad(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
        ASSERT_EQ(device->Present(), Result::Ok);
    }

    std::vector<std::uint32_t> ScreenPixels() { return Pixels(screen); }
    std::vector<std::uint32_t> BackBufferPixels() { return Pixels(nullptr); }

    std::vector<std::uint32_t> Pixels(const TexturePtr& target)
    {
        Texture copy(kWidth, kHeight, Format::A8R8G8B8, Usage::None, kWidth * 4);
        EXPECT_EQ(device->GetRenderTargetData(target, copy), Result::Ok);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        std::memcpy(pixels.data(), copy.Bits(), pixels.size() * 4);
        return pixels;
    }

    std::unique_ptr<Device> device;
    TexturePtr screen, first, second;
    std::unique_ptr<VertexBuffer> quad;
    std::uint32_t lastTexel_ = 0;
};

}  // namespace

TEST_F(GlFrameSkipTest, AnUnchangedFrameIsSkippedAndEveryChangedInputIsDrawn)
{
    const FrameInputs base;
    Frame(base);
    // The second frame starts from the state the first one left: drawn once more, then it rests.
    Frame(base);
    const std::uint64_t before = device->SkippedFrames();
    Frame(base);
    Frame(base);
    EXPECT_EQ(device->SkippedFrames(), before + 2);
    const std::vector<std::uint32_t> basePicture = ScreenPixels();

    struct Case {
        const char* name;
        std::function<void(FrameInputs&)> change;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"texture contents", [](FrameInputs& f) { f.texel = 0x80FFFFFFu; }, true},
        {"position", [](FrameInputs& f) { f.x = 10.0f; }, true},
        {"colour", [](FrameInputs& f) { f.diffuse = 0xFFFF0000u; }, true},
        {"alpha", [](FrameInputs& f) { f.diffuse = 0x40FFFFFFu; }, true},
        {"world transform", [](FrameInputs& f) { f.world = MatrixTranslation(3, 0, 0); }, true},
        {"camera", [](FrameInputs& f) { f.view = MatrixTranslation(0, 2, 0); }, true},
        {"viewport", [](FrameInputs& f) { f.viewport = {0, 0, 32, 24, 0, 1}; }, true},
        {"clear colour", [](FrameInputs& f) { f.clear = 0xFF303030u; }, true},
        {"blending", [](FrameInputs& f) { f.blend = false; }, true},
        {"blend operation", [](FrameInputs& f) { f.op = BlendOp::RevSubtract; }, true},
        {"filter", [](FrameInputs& f) { f.filter = Filter::Linear; }, true},
        {"texture", [](FrameInputs& f) { f.secondTexture = true; }, true},
        {"colour source", [](FrameInputs& f) { f.source = ColorSource::Diffuse; }, true},
        {"culling", [](FrameInputs& f) { f.cull = CullMode::None; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameInputs changed = base;
        c.change(changed);
        const std::uint64_t skipped = device->SkippedFrames();
        Frame(changed);
        EXPECT_EQ(device->SkippedFrames(), skipped) << "a changed frame is drawn";
        if (c.visible) { EXPECT_NE(ScreenPixels(), basePicture); }
        Frame(changed);
        const std::uint64_t settled = device->SkippedFrames();
        Frame(changed);
        EXPECT_EQ(device->SkippedFrames(), settled + 1) << "then it rests";
        // Back to the first picture, drawn again.
        Frame(base);
        EXPECT_EQ(device->SkippedFrames(), settled + 1);
        EXPECT_EQ(ScreenPixels(), basePicture);
        Frame(base);
    }
}

TEST_F(GlFrameSkipTest, APageIsReportedSettledOnceAfterEnoughUnchangedFramesAndAgainOnlyAfterAChange)
{
    // Skipped presents in a row, and that run's length at each report.
    int run = 0;
    std::vector<int> reports;
    device->SetOnSettled(3, [&] { reports.push_back(run + 1); });
    auto frame = [&](const FrameInputs& in) {
        const std::uint64_t skipped = device->SkippedFrames();
        Frame(in);
        run = device->SkippedFrames() > skipped ? run + 1 : 0;
    };
    const FrameInputs base;
    for (int i = 0; i < 12; ++i) frame(base);
    EXPECT_EQ(reports, std::vector<int>{3}) << "reported at the third unchanged present, and only once";

    // Every frame differs from the one before: the page never rests.
    FrameInputs moved = base;
    moved.x = 10.0f;
    for (int i = 0; i < 6; ++i) frame(i % 2 == 0 ? moved : base);
    EXPECT_EQ(reports.size(), 1u);

    for (int i = 0; i < 12; ++i) frame(moved);
    EXPECT_EQ(reports, (std::vector<int>{3, 3})) << "a page that changed and came to rest is reported again";
}

TEST_F(GlFrameSkipTest, AResetAndAReadBackInTheMiddleOfAFrameForceItToBeDrawn)
{
    const FrameInputs base;
    Frame(base);
    Frame(base);
    const std::uint64_t skipped = device->SkippedFrames();
    ASSERT_EQ(device->Reset({kWidth, kHeight, Format::X8R8G8B8, true}), Result::Ok);
    Frame(base);
    EXPECT_EQ(device->SkippedFrames(), skipped);
    Frame(base);
    EXPECT_EQ(device->SkippedFrames(), skipped + 1);
    // A capture taken while the frame is being made needs the frame on its target.
    Frame(base, true);
    EXPECT_EQ(device->SkippedFrames(), skipped + 1);
    Frame(base);
    EXPECT_EQ(device->SkippedFrames(), skipped + 2);
}

namespace {

// A stage of sprites for the partial redraws: an opaque backdrop, a sprite with transparent
// texels, an additive glow, a plain colour box and a turned card, each of which a step changes.
struct Stage {
    float spriteX = 20.0f, spriteY = 10.0f;
    std::uint32_t glow = 0xC0FFFFFFu;
    std::uint32_t box = 0x80FF0000u;
    float turn = 0.3f;
    bool extraQuad = false;
    bool letter = false;  // a small picture of its own between the sprite and the glow
    std::uint32_t spriteDiffuse = 0xFFFFFFFFu;
    std::uint32_t spriteTexel = 0xFF20C040u;
    float cursorX = 2.0f;  // a box drawn on the back buffer over the screen
    // Two letters sharing one picture, its left and right halves, drawn far apart.
    std::uint32_t rightLetter = 0xC0E0E0FFu;        // the right half's texels
    std::uint32_t leftLetterDiffuse = 0xFFFFFFFFu;
};

}  // namespace

// The screen target goes onto the back buffer 1:1, or scaled and filtered into a smaller part of it
// as in full screen.
class GlPartialRedrawTest : public GlFrameSkipTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(ScreenPlacement, GlPartialRedrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Scaled" : "Unscaled"; });

TEST_P(GlPartialRedrawTest, APartialRedrawGivesTheWholeRedrawsPictures)
{
    const bool scaled = GetParam();
    TexturePtr sprite, letter;
    ASSERT_EQ(device->CreateTexture(16, 16, Format::A8R8G8B8, Usage::None, &sprite), Result::Ok);
    ASSERT_EQ(device->CreateTexture(8, 8, Format::A8R8G8B8, Usage::None, &letter), Result::Ok);
    Fill(first, 0xFF405060u);
    Fill(letter, 0xC0E0E0FFu);
    TexturePtr letters;
    ASSERT_EQ(device->CreateTexture(16, 8, Format::A8R8G8B8, Usage::None, &letters), Result::Ok);
    // Writes one half of the letters' picture, a letter of 7 x 7 texels (a pattern with transparent
    // texels) and its spare column and row, and says which.
    auto writeLetter = [&](int x0, std::uint32_t texel) {
        LockedRect rect;
        ASSERT_TRUE(letters->Lock(&rect));
        for (int y = 0; y < 8; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(rect.bits + static_cast<std::size_t>(y) * rect.pitch);
            for (int x = x0; x < x0 + 8; ++x) row[x] = x < x0 + 7 && y < 7 && (x + y) % 3 != 0 ? texel : 0u;
        }
        letters->Unlock(TexelRect{x0, 0, x0 + 8, 8});
    };
    writeLetter(0, 0xC0FFE0A0u);
    std::uint32_t rightLetter = 0;
    std::uint32_t spriteTexel = 0;
    auto draw = [&](const Stage& in) {
        if (in.rightLetter != rightLetter) {
            writeLetter(8, in.rightLetter);
            rightLetter = in.rightLetter;
        }
        if (in.spriteTexel != spriteTexel) {
            // An opaque diamond on transparent texels: cut into blocks when drawn 1:1.
            LockedRect rect;
            ASSERT_TRUE(sprite->Lock(&rect));
            for (int y = 0; y < 16; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(rect.bits + static_cast<std::size_t>(y) * rect.pitch);
                for (int x = 0; x < 16; ++x) row[x] = std::abs(x - 8) + std::abs(y - 8) < 6 ? in.spriteTexel : 0u;
            }
            sprite->Unlock();
            spriteTexel = in.spriteTexel;
        }
        ASSERT_EQ(device->SetRenderTarget(screen), Result::Ok);
        ASSERT_EQ(device->Clear(0x00FFFFFFu), Result::Ok);
        device->SetTransform(TransformKind::Projection, MatrixOrthoOffCenterLH(0, kWidth, kHeight, 0, 0, 1000));
        device->SetTransform(TransformKind::View, MatrixIdentity());
        device->SetTransform(TransformKind::World, MatrixIdentity());
        device->SetCullMode(CullMode::CounterClockwise);
        device->SetAlphaBlendEnable(true);
        device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        device->SetFilter(Filter::Point);
        device->SetColorSource(ColorSource::TextureTimesDiffuse);
        device->SetTexture(first);
        Quad(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
        device->SetTexture(sprite);
        Quad(in.spriteX, in.spriteY, 16, 16, in.spriteDiffuse);
        if (in.letter) {
            device->SetTexture(letter);
            Quad(36, 4, 8, 8, 0xFFFFFFFFu);
        }
        device->SetTexture(letters);
        QuadOf(2, 2, 7, 7, in.leftLetterDiffuse, 0.0f, 7.0f / 16.0f, 7.0f / 8.0f);
        QuadOf(54, 2, 7, 7, 0xFFFFFFFFu, 0.5f, 15.0f / 16.0f, 7.0f / 8.0f);
        device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::One);
        device->SetTexture(second);
        Quad(30, 20, 16, 16, in.glow);
        device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        device->SetColorSource(ColorSource::Diffuse);
        device->SetTexture(nullptr);
        Quad(4, 30, 12, 10, in.box);
        if (in.extraQuad) Quad(50, 2, 6, 6, 0xFF0000FFu);
        device->SetColorSource(ColorSource::TextureTimesDiffuse);
        device->SetFilter(Filter::Linear);
        device->SetTexture(second);
        device->SetTransform(TransformKind::World, MatrixMultiply(MatrixRotationZ(in.turn), MatrixTranslation(44, 30, 0)));
        Quad(-6, -4, 12, 8, 0xE0FFFFFFu);
        ASSERT_EQ(device->SetRenderTarget(nullptr), Result::Ok);
        ASSERT_EQ(device->Clear(0xFF000000u), Result::Ok);
        device->SetTransform(TransformKind::World, MatrixIdentity());
        device->SetFilter(scaled ? Filter::Linear : Filter::Point);
        device->SetTexture(screen);
        if (scaled) Quad(5, 4, 50, 37, 0xFFFFFFFFu);
        else Quad(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
        device->SetColorSource(ColorSource::Diffuse);
        device->SetTexture(nullptr);
        Quad(in.cursorX, 40, 5, 5, 0xFFFFFF00u);
        ASSERT_EQ(device->Present(), Result::Ok);
    };
    struct Pictures {
        std::vector<std::uint32_t> screen, back;
    };
    // Drawn whole: a reset forces the next frame, and the one after it is drawn whole as well.
    auto wholePicture = [&](const Stage& in) {
        EXPECT_EQ(device->Reset({kWidth, kHeight, Format::X8R8G8B8, true}), Result::Ok);
        draw(in);
        return Pictures{ScreenPixels(), BackBufferPixels()};
    };

    struct Case {
        const char* name;
        std::function<void(Stage&)> change;
        bool partial;
        bool undone = false;  // the change is the frame before, the stage as it was the frame after
        bool fewerDraws = false;  // draws that cannot reach the changed rectangle are left out
        std::uint64_t mostDraws = 0;  // the draws of the frame undoing the change at most (0: any number)
    };
    const std::vector<Case> cases = {
        {"sprite moved by a pixel", [](Stage& s) { s.spriteX += 1.0f; }, true, false, true},
        {"sprite moved across the picture", [](Stage& s) { s.spriteX = 40.0f, s.spriteY = 28.0f; }, true},
        {"glow fading", [](Stage& s) { s.glow = 0x40FFFFFFu; }, true},
        {"box under the glow", [](Stage& s) { s.box = 0x8000FFFFu; }, true},
        {"turned card", [](Stage& s) { s.turn = 1.1f; }, true},
        {"picture of the sprite", [](Stage& s) { s.spriteTexel = 0x80FF00FFu; }, true},
        {"box on the back buffer moved", [](Stage& s) { s.cursorX = 30.0f; }, true, false, true},
        {"sprite fading in (drawn another way)", [](Stage& s) { s.spriteDiffuse = 0xC0FFFFFFu; }, true},
        {"sprite done fading in", [](Stage& s) { s.spriteDiffuse = 0xC0FFFFFFu; }, true, true},
        {"one draw more", [](Stage& s) { s.extraQuad = true; }, true},
        {"one draw less", [](Stage& s) { s.extraQuad = true; }, true, true},
        {"a picture of its own appears", [](Stage& s) { s.letter = true; }, true},
        {"a picture of its own goes", [](Stage& s) { s.letter = true; }, true, true},
        {"draws added in two places", [](Stage& s) { s.letter = s.extraQuad = true; }, false},
        // Only the letter written is redrawn: the backdrop, the letters' run trimmed to it, the
        // screen onto the back buffer; not the sprite next to the other letter.
        {"a letter written into the letters' picture", [](Stage& s) { s.rightLetter = 0xE040FF40u; }, true, false,
         true, 3},
        {"a letter fading in next to one shown", [](Stage& s) { s.leftLetterDiffuse = 0x80FFFFFFu; }, true},
        {"the letter done fading in", [](Stage& s) { s.leftLetterDiffuse = 0x80FFFFFFu; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage before;
        Stage after = before;
        c.change(c.undone ? before : after);
        wholePicture(before);
        draw(before);
        const std::uint64_t partial = device->PartialFrames();
        const std::uint64_t regions = device->RegionPresents();
        const std::uint64_t drawCalls = device->DrawCalls();
        draw(after);
        const std::uint64_t partialDraws = device->DrawCalls() - drawCalls;
        EXPECT_EQ(device->PartialFrames(), partial + (c.partial ? 1 : 0));
        // A pbuffer off screen, which a swap keeps, and a window on X, of which a region is copied to
        // the screen: only what changed is drawn and shown.
        EXPECT_EQ(device->RegionPresents(), regions + (c.partial ? 1 : 0));
        const Pictures redrawn{ScreenPixels(), BackBufferPixels()};
        // And so is the frame after it, into the back buffer the last one drew into (which now
        // holds the last frame on every platform: the one before may have followed a whole swap).
        const std::uint64_t backCalls = device->DrawCalls();
        draw(before);
        const std::uint64_t backDraws = device->DrawCalls() - backCalls;
        const Pictures redrawnBack{ScreenPixels(), BackBufferPixels()};
        const std::uint64_t wholeDrawCalls = device->DrawCalls();
        const Pictures whole = wholePicture(after);
        if (c.fewerDraws) {
            EXPECT_LT(partialDraws, device->DrawCalls() - wholeDrawCalls);
        }
        if (c.mostDraws != 0) {
            EXPECT_LE(backDraws, c.mostDraws);
        }
        const Pictures wholeBefore = wholePicture(before);
        EXPECT_NE(whole.back, wholeBefore.back) << "the change shows";
        EXPECT_EQ(redrawn.screen, whole.screen);
        EXPECT_EQ(redrawn.back, whole.back);
        EXPECT_EQ(redrawnBack.screen, wholeBefore.screen);
        EXPECT_EQ(redrawnBack.back, wholeBefore.back);
    }
}
