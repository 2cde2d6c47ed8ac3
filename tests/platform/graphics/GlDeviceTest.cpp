// Pictures drawn by the GL backend, read back and compared with values computed here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/graphics/Device.h"

using namespace Platform::Graphics;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        device = CreateStandaloneGlDevice(kWidth, kHeight, &error);
        ASSERT_TRUE(device) << error;
        ASSERT_EQ(device->CreateTexture(kWidth, kHeight, Format::X8R8G8B8, Usage::RenderTarget, &target), Result::Ok);
        ASSERT_EQ(device->SetRenderTarget(target), Result::Ok);
        UseScreenCamera(kWidth, kHeight);
        ASSERT_EQ(device->CreateVertexBuffer(&quad), Result::Ok);
    }

    void UseScreenCamera(int w, int h)
    {
        device->SetViewport({0, 0, w, h, 0, 1});
        device->SetTransform(TransformKind::Projection,
                             MatrixOrthoOffCenterLH(0, static_cast<float>(w), static_cast<float>(h), 0, 0, 1000));
        device->SetTransform(TransformKind::View, MatrixIdentity());
        device->SetTransform(TransformKind::World, MatrixIdentity());
    }

    // A quad of w x h at (x, y) with the half-pixel corners the drawing code writes.
    void Draw(float x, float y, int w, int h, std::uint32_t color, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
    {
        const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
        const QuadVertex v[4] = {{r, t, 0, color, u1, v0}, {r, b, 0, color, u1, v1}, {l, t, 0, color, u0, v0},
                                 {l, b, 0, color, u0, v1}};
        ASSERT_TRUE(quad->Write(v));
        device->DrawQuad(*quad);
    }

    std::vector<std::uint32_t> ReadBack(const TexturePtr& rt)
    {
        const int w = rt ? rt->Width() : kWidth;
        const int h = rt ? rt->Height() : kHeight;
        Texture copy(w, h, Format::A8R8G8B8, Usage::None, w * 4);
        EXPECT_EQ(device->GetRenderTargetData(rt, copy), Result::Ok);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        std::memcpy(pixels.data(), copy.Bits(), pixels.size() * 4);
        return pixels;
    }

    // A 16 x 16 picture blended over a cleared target at (5, 7); the target read back.
    std::vector<std::uint32_t> BlendedPictureFrame(const TexturePtr& picture)
    {
        device->Clear(0xFF204060);
        device->SetAlphaBlendEnable(true);
        device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        device->SetFilter(Filter::Point);
        device->SetColorSource(ColorSource::TextureTimesDiffuse);
        device->SetTexture(picture);
        Draw(5, 7, 16, 16, 0xFFFFFFFF);
        return ReadBack(target);
    }

    TexturePtr MakeTexture(int w, int h, Format format, const std::vector<std::uint32_t>& pixels)
    {
        TexturePtr texture;
        EXPECT_EQ(device->CreateTexture(w, h, format, Usage::None, &texture), Result::Ok);
        LockedRect rect;
        EXPECT_TRUE(texture->Lock(&rect));
        for (int y = 0; y < h; ++y) std::memcpy(rect.bits + y * rect.pitch, &pixels[static_cast<std::size_t>(y) * w], w * 4);
        texture->Unlock();
        return texture;
    }

    std::unique_ptr<Device> device;
    TexturePtr target;
    std::unique_ptr<VertexBuffer> quad;
};

struct BlendCase {
    const char* name;
    BlendOp op;
    BlendFactor destination;
    std::uint32_t background;
    std::uint32_t color;  // diffuse with alpha
};

int Expected(const BlendCase& c, int shift)
{
    const double a = Channel(c.color, 24) / 255.0;
    const double s = Channel(c.color, shift) / 255.0;
    const double d = Channel(c.background, shift) / 255.0;
    const double df = c.destination == BlendFactor::One ? 1.0 : 1.0 - a;
    const double r = c.op == BlendOp::Add ? s * a + d * df : d * df - s * a;
    return static_cast<int>(std::lround(std::clamp(r, 0.0, 1.0) * 255.0));
}

}  // namespace

TEST_F(GlDeviceTest, BlendModesIncludingSaturationAndReverseSubtractClamp)
{
    const BlendCase cases[] = {
        {"alpha", BlendOp::Add, BlendFactor::InvSrcAlpha, 0xFF204080, 0x80FF8000},
        {"additive", BlendOp::Add, BlendFactor::One, 0xFF4080C0, 0x80FFFFFF},
        {"additive saturates", BlendOp::Add, BlendFactor::One, 0xFFC0F0F0, 0xFFFF8080},
        {"reverse subtract", BlendOp::RevSubtract, BlendFactor::InvSrcAlpha, 0xFFFFFFFF, 0x80402000},
        {"reverse subtract clamps", BlendOp::RevSubtract, BlendFactor::InvSrcAlpha, 0xFF202020, 0xFFFFFFFF},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(c.background);
        device->SetAlphaBlendEnable(true);
        device->SetBlend(c.op, BlendFactor::SrcAlpha, c.destination);
        device->SetColorSource(ColorSource::Diffuse);
        Draw(8, 8, 16, 16, c.color);
        const auto pixels = ReadBack(target);
        const std::uint32_t inside = pixels[12 * kWidth + 12];
        for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<int>(Channel(inside, shift)), Expected(c, shift), 1) << shift;
        EXPECT_EQ(pixels[4 * kWidth + 4], c.background | 0xFF000000u);  // outside the quad
    }
}

TEST_F(GlDeviceTest, PointSampledSpriteCellAtScaleOneShowsNoNeighbour)
{
    // A 4 x 1 sheet of 8 x 8 cells in four colours; cell 2 drawn at (5, 7).
    const std::uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    std::vector<std::uint32_t> sheet(32 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) sheet[y * 32 + x] = colors[x / 8];
    const TexturePtr texture = MakeTexture(32, 8, Format::A8R8G8B8, sheet);
    device->Clear(0xFF000000);
    device->SetAlphaBlendEnable(true);
    device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device->SetFilter(Filter::Point);
    device->SetTexture(texture);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    Draw(5, 7, 8, 8, 0xFFFFFFFF, 16.0f / 32, 0, 24.0f / 32, 1);
    const auto pixels = ReadBack(target);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 5 && x < 13 && y >= 7 && y < 15;
            ASSERT_EQ(pixels[y * kWidth + x], inside ? colors[2] : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(GlDeviceTest, RenderTargetKeepsTopRowFirstThroughDrawAndReadBack)
{
    device->Clear(0xFF000000);
    device->SetAlphaBlendEnable(false);
    device->SetColorSource(ColorSource::Diffuse);
    Draw(0, 0, kWidth, 4, 0xFFFF0000);  // the top four rows
    auto pixels = ReadBack(target);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[3 * kWidth], 0xFFFF0000u);
    EXPECT_EQ(pixels[4 * kWidth], 0xFF000000u);

    // The render target drawn as a texture onto the back buffer keeps its orientation.
    ASSERT_EQ(device->SetRenderTarget(nullptr), Result::Ok);
    UseScreenCamera(kWidth, kHeight);
    device->Clear(0xFF0000FF);
    device->SetTexture(target);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    Draw(0, 0, kWidth, kHeight, 0xFFFFFFFF);
    pixels = ReadBack(nullptr);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[3 * kWidth + 10] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[(kHeight - 1) * kWidth] & 0xFFFFFF, 0x000000u);
}

TEST_F(GlDeviceTest, X8TargetsReadAndSampleAsOpaque)
{
    device->Clear(0x00FFFFFF);  // white with alpha 0: an X8 target keeps no alpha
    auto pixels = ReadBack(target);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);

    // Drawn with alpha blending onto another target the X8 picture covers it completely.
    TexturePtr other;
    ASSERT_EQ(device->CreateTexture(kWidth, kHeight, Format::A8R8G8B8, Usage::RenderTarget, &other), Result::Ok);
    ASSERT_EQ(device->SetRenderTarget(other), Result::Ok);
    UseScreenCamera(kWidth, kHeight);
    device->Clear(0xFF000000);
    device->SetAlphaBlendEnable(true);
    device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device->SetTexture(target);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    Draw(0, 0, kWidth, kHeight, 0xFFFFFFFF);
    pixels = ReadBack(other);
    EXPECT_EQ(pixels[kWidth * 10 + 10] & 0xFFFFFF, 0xFFFFFFu);

    // X8 image textures ignore the alpha bytes of their pixels.
    const TexturePtr x8 = MakeTexture(2, 2, Format::X8R8G8B8, {0x00336699, 0x00336699, 0x00336699, 0x00336699});
    device->Clear(0xFF000000);
    device->SetTexture(x8);
    Draw(0, 0, 8, 8, 0xFFFFFFFF);
    pixels = ReadBack(other);
    EXPECT_EQ(pixels[kWidth * 4 + 4] & 0xFFFFFF, 0x336699u);
}

TEST_F(GlDeviceTest, TextureChangesAfterFirstDrawAreUploaded)
{
    const TexturePtr texture = MakeTexture(1, 1, Format::A8R8G8B8, {0xFF112233});
    device->SetAlphaBlendEnable(false);
    device->SetTexture(texture);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    Draw(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(ReadBack(target)[0], 0xFF112233u);
    LockedRect rect;
    ASSERT_TRUE(texture->Lock(&rect));
    *reinterpret_cast<std::uint32_t*>(rect.bits) = 0xFFAABBCC;
    texture->Unlock();
    Draw(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(ReadBack(target)[0], 0xFFAABBCCu);
}

// A rectangle written into a picture already on the device goes up alone: the texels around it
// stay, the rectangle shows its new texels at their place.
TEST_F(GlDeviceTest, ARectangleWrittenIntoADrawnPictureShowsAtItsPlace)
{
    std::vector<std::uint32_t> texels(64);
    for (int i = 0; i < 64; ++i) texels[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x030201);
    const TexturePtr texture = MakeTexture(8, 8, Format::A8R8G8B8, texels);
    device->SetAlphaBlendEnable(false);
    device->SetTexture(texture);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    auto drawn = [&] {
        Draw(0, 0, 8, 8, 0xFFFFFFFF);
        const std::vector<std::uint32_t> pixels = ReadBack(target);
        std::vector<std::uint32_t> shown;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) shown.push_back(pixels[static_cast<std::size_t>(y) * kWidth + x]);
        }
        return shown;
    };
    EXPECT_EQ(drawn(), texels);
    for (const TexelRect& rect : {TexelRect{2, 3, 6, 7}, TexelRect{7, 0, 8, 1}, TexelRect{0, 5, 3, 8}}) {
        LockedRect locked;
        ASSERT_TRUE(texture->Lock(&locked));
        for (int y = rect.y0; y < rect.y1; ++y) {
            for (int x = rect.x0; x < rect.x1; ++x) {
                const std::uint32_t texel = 0xFF800000u | static_cast<std::uint32_t>(y * 8 + x);
                std::memcpy(locked.bits + y * locked.pitch + x * 4, &texel, 4);
                texels[static_cast<std::size_t>(y) * 8 + x] = texel;
            }
        }
        texture->Unlock(rect);
        EXPECT_EQ(drawn(), texels);
    }
}

TEST_F(GlDeviceTest, DiffuseModulatesTextureAndViewportLimitsClear)
{
    const TexturePtr texture = MakeTexture(1, 1, Format::A8R8G8B8, {0xFFFFFFFF});
    device->Clear(0xFF000000);
    device->SetAlphaBlendEnable(false);
    device->SetTexture(texture);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    Draw(0, 0, 4, 4, 0xFF804020);
    device->SetViewport({32, 16, 8, 8, 0, 1});
    device->Clear(0xFF00FF00);
    const auto pixels = ReadBack(target);
    EXPECT_EQ(pixels[0], 0xFF804020u);
    EXPECT_EQ(pixels[16 * kWidth + 32], 0xFF00FF00u);
    EXPECT_EQ(pixels[24 * kWidth + 40], 0xFF000000u);
    EXPECT_EQ(pixels[15 * kWidth + 32], 0xFF000000u);
}

TEST_F(GlDeviceTest, CounterClockwiseCullingKeepsQuadsOnBothTargets)
{
    // The strip order of every quad is clockwise on screen: culling CCW must keep it, and must
    // drop a mirrored one, on a texture target and on the back buffer alike.
    for (bool backBuffer : {false, true}) {
        SCOPED_TRACE(backBuffer ? "back buffer" : "texture");
        ASSERT_EQ(device->SetRenderTarget(backBuffer ? nullptr : target), Result::Ok);
        UseScreenCamera(kWidth, kHeight);
        device->Clear(0xFF000000);
        device->SetAlphaBlendEnable(false);
        device->SetColorSource(ColorSource::Diffuse);
        device->SetCullMode(CullMode::CounterClockwise);
        Draw(0, 0, 8, 8, 0xFFFFFFFF);
        device->SetTransform(TransformKind::World,
                             MatrixMultiply(MatrixScaling(-1, 1, 1), MatrixTranslation(40, 0, 0)));
        Draw(0, 0, 8, 8, 0xFFFFFFFF);
        const auto pixels = ReadBack(backBuffer ? nullptr : target);
        EXPECT_EQ(pixels[2 * kWidth + 2] & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(pixels[2 * kWidth + 36] & 0xFFFFFF, 0x000000u);
        device->SetCullMode(CullMode::None);
    }
}

TEST_F(GlDeviceTest, QuadsOfOneFrameKeepCallOrderTransformsStatesAndClipping)
{
    // Many quads of one frame reach GL together; each must still show with its own transform,
    // texture, blend, culling and viewport, and later quads over earlier ones whatever texture
    // they share.
    const TexturePtr red = MakeTexture(4, 4, Format::A8R8G8B8, std::vector<std::uint32_t>(16, 0xFFFF0000));
    const TexturePtr green = MakeTexture(4, 4, Format::A8R8G8B8, std::vector<std::uint32_t>(16, 0x8000FF00));
    device->Clear(0xFF000000);
    device->SetAlphaBlendEnable(true);
    device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device->SetFilter(Filter::Point);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    device->SetCullMode(CullMode::CounterClockwise);
    device->SetTexture(red);
    Draw(0, 0, 8, 8, 0xFFFFFFFF);                                       // x 0-7
    device->SetTransform(TransformKind::World, MatrixTranslation(16, 0, 0));
    Draw(0, 0, 8, 8, 0xFFFFFFFF);                                       // x 16-23, same texture
    device->SetTransform(TransformKind::World, MatrixMultiply(MatrixScaling(-1, 1, 1), MatrixTranslation(60, 0, 0)));
    Draw(0, 0, 4, 8, 0xFFFFFFFF);                                       // mirrored: culled
    device->SetTransform(TransformKind::World, MatrixIdentity());
    device->SetTexture(green);
    Draw(4, 0, 8, 8, 0xFFFFFFFF);                                       // x 4-11 over red and black
    device->SetTexture(red);
    Draw(6, 0, 2, 8, 0xFFFFFFFF);                                       // x 6-7 back on top
    device->SetTexture(nullptr);
    device->SetColorSource(ColorSource::Diffuse);
    device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::One);
    Draw(16, 0, 4, 8, 0x800000FF);                                      // x 16-19 adds blue
    device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    device->SetTexture(red);
    device->SetTransform(TransformKind::World, MatrixMultiply(MatrixScaling(2, 2, 1), MatrixTranslation(30, 0, 0)));
    Draw(0, 0, 4, 4, 0x80FFFFFF);                                       // x 30-37 half red
    // A viewport of x 40-47 with its own camera clips a quad over the whole target.
    device->SetViewport({40, 0, 8, 8, 0, 1});
    device->SetTransform(TransformKind::Projection, MatrixOrthoOffCenterLH(40, 48, 8, 0, 0, 1000));
    device->SetTransform(TransformKind::World, MatrixIdentity());
    device->SetTexture(nullptr);
    device->SetColorSource(ColorSource::Diffuse);
    Draw(0, 0, kWidth, kHeight, 0xFFFFFFFF);
    const auto pixels = ReadBack(target);

    struct Probe {
        int x;
        std::uint32_t rgb;
        const char* what;
    };
    const Probe probes[] = {
        {2, 0xFF0000, "first red"},          {5, 0x7F8000, "green over red"}, {7, 0xFF0000, "red over green"},
        {10, 0x008000, "green over black"},  {14, 0x000000, "gap"},           {18, 0xFF0080, "blue added"},
        {22, 0xFF0000, "second red"},        {33, 0x800000, "scaled half red"}, {39, 0x000000, "left of viewport"},
        {44, 0xFFFFFF, "inside viewport"},   {50, 0x000000, "right of viewport"}, {58, 0x000000, "culled"},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        const std::uint32_t actual = pixels[4 * kWidth + p.x];
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>(Channel(actual, shift)), static_cast<int>(Channel(p.rgb, shift)), 1) << p.x;
    }
    EXPECT_EQ(pixels[10 * kWidth + 44] & 0xFFFFFF, 0u) << "below the viewport";
}

TEST_F(GlDeviceTest, MostlyTransparentSpritesShowEveryVisibleTexelAndKeepTheRest)
{
    // A 32 x 16 sprite whose few visible texels sit at block edges and corners and inside blocks,
    // drawn texel for pixel at whole and fractional positions (pixel centres just inside a texel
    // edge too), mirrored, with alpha and additive blending, over a noisy background: each
    // visible texel shows where it belongs, every other pixel is kept.
    std::vector<std::uint32_t> sprite(32 * 16, 0x00FFFFFF);
    const struct {
        int x, y;
        std::uint32_t argb;
    } visible[] = {{7, 3, 0xFFFF0000},  {8, 3, 0x8000FF00},  {0, 0, 0xFF0000FF},  {31, 15, 0xC0FFFFFF},
                   {20, 12, 0x40FF8000}, {13, 10, 0xFF00FFFF}, {26, 5, 0xFFFFFF00}, {27, 6, 0x90FF00FF}};
    for (const auto& v : visible) sprite[v.y * 32 + v.x] = v.argb;
    const TexturePtr texture = MakeTexture(32, 16, Format::A8R8G8B8, sprite);
    std::vector<std::uint32_t> noise(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    const TexturePtr background = MakeTexture(kWidth, kHeight, Format::X8R8G8B8, noise);

    struct Placement {
        const char* name;
        float x, y;
        bool mirrored;
        BlendFactor destination;
    };
    const Placement placements[] = {
        {"whole pixels", 5, 4, false, BlendFactor::InvSrcAlpha},
        {"fractional", 20.3f, 30.7f, false, BlendFactor::InvSrcAlpha},
        {"mirrored", 11.8f, 22.2f, true, BlendFactor::InvSrcAlpha},
        {"centres just past texel edges", 7.47f, 9.53f, false, BlendFactor::InvSrcAlpha},
        {"centres just before texel edges", 2.53f, 25.47f, true, BlendFactor::InvSrcAlpha},
        {"additive", 30.0f, 2.0f, false, BlendFactor::One},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        device->SetAlphaBlendEnable(false);
        device->SetFilter(Filter::Point);
        device->SetColorSource(ColorSource::TextureTimesDiffuse);
        device->SetTexture(background);
        Draw(0, 0, kWidth, kHeight, 0xFFFFFFFF);
        device->SetAlphaBlendEnable(true);
        device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, p.destination);
        device->SetTexture(texture);
        if (p.mirrored) Draw(p.x, p.y, 32, 16, 0xFFFFFFFF, 1, 0, 0, 1);
        else Draw(p.x, p.y, 32, 16, 0xFFFFFFFF);
        const auto pixels = ReadBack(target);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t below = noise[static_cast<std::size_t>(y) * kWidth + x];
                std::uint32_t texel = 0;
                const double tx = std::floor(x - p.x + 0.5), ty = std::floor(y - p.y + 0.5);
                if (tx >= 0 && tx < 32 && ty >= 0 && ty < 16) {
                    const int column = p.mirrored ? 31 - static_cast<int>(tx) : static_cast<int>(tx);
                    texel = sprite[static_cast<std::size_t>(ty) * 32 + column];
                }
                const std::uint32_t actual = pixels[static_cast<std::size_t>(y) * kWidth + x];
                if ((texel >> 24) == 0) {
                    ASSERT_EQ(actual & 0xFFFFFF, below & 0xFFFFFF) << x << "," << y;
                    continue;
                }
                const BlendCase blend{"", BlendOp::Add, p.destination, below, texel};
                for (int shift : {16, 8, 0})
                    EXPECT_NEAR(static_cast<int>(Channel(actual, shift)), Expected(blend, shift), 1) << x << "," << y;
            }
        }
    }
}

// Drawing under a quad that replaces the whole target is left out; a quad that falls short of
// that in any way (a pixel short, see-through, turned away, inside a smaller viewport) leaves what
// is under it to be drawn.
TEST_F(GlDeviceTest, OnlyAQuadOverTheWholeTargetHidesWhatWasDrawnBeforeIt)
{
    constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
    std::vector<std::uint32_t> solid(static_cast<std::size_t>(kWidth) * kHeight, kBlue);
    const TexturePtr opaque = MakeTexture(kWidth, kHeight, Format::A8R8G8B8, solid);
    solid[0] = 0x000000FFu;  // one see-through texel in the corner
    const TexturePtr holed = MakeTexture(kWidth, kHeight, Format::A8R8G8B8, solid);
    struct Case {
        const char* name;
        float x;
        std::uint32_t diffuse;
        bool blend;
        bool holedPicture;
        bool turned;
        int viewportWidth;
        std::uint32_t corner, farCorner;  // expected at (0, 0) and (63, 47)
    };
    const Case cases[] = {
        {"whole target", 0, 0xFFFFFFFFu, true, false, false, kWidth, kBlue, kBlue},
        {"blending off, half alpha", 0, 0x80FFFFFFu, false, false, false, kWidth, kBlue, kBlue},
        {"a pixel short", 1, 0xFFFFFFFFu, true, false, false, kWidth, kGreen, kBlue},
        {"see-through texel", 0, 0xFFFFFFFFu, true, true, false, kWidth, kGreen, kBlue},
        {"turned away", 0, 0xFFFFFFFFu, true, false, true, kWidth, kGreen, kGreen},
        {"smaller viewport", 0, 0xFFFFFFFFu, true, false, false, kWidth / 2, kBlue, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseScreenCamera(kWidth, kHeight);
        device->SetCullMode(CullMode::CounterClockwise);
        ASSERT_EQ(device->Clear(kRed), Result::Ok);
        device->SetAlphaBlendEnable(true);
        device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        device->SetColorSource(ColorSource::Diffuse);
        device->SetTexture(nullptr);
        Draw(0, 0, 1, 1, kGreen);
        Draw(kWidth - 1, kHeight - 1, 1, 1, kGreen);
        if (c.viewportWidth != kWidth) UseScreenCamera(c.viewportWidth, kHeight);
        device->SetAlphaBlendEnable(c.blend);
        device->SetColorSource(ColorSource::TextureTimesDiffuse);
        device->SetTexture(c.holedPicture ? holed : opaque);
        if (c.turned) {
            // Mirrored top to bottom: both triangles turn counter-clockwise and are culled.
            const float l = -0.5f, t = -0.5f, r = kWidth - 0.5f, b = kHeight - 0.5f;
            const QuadVertex v[4] = {{r, b, 0, c.diffuse, 1, 1}, {r, t, 0, c.diffuse, 1, 0}, {l, b, 0, c.diffuse, 0, 1},
                                     {l, t, 0, c.diffuse, 0, 0}};
            ASSERT_TRUE(quad->Write(v));
            device->DrawQuad(*quad);
        } else {
            Draw(c.x, 0, kWidth, kHeight, c.diffuse);
        }
        const std::vector<std::uint32_t> pixels = ReadBack(target);
        EXPECT_EQ(pixels[0] | 0xFF000000u, c.corner);
        EXPECT_EQ(pixels.back() | 0xFF000000u, c.farCorner);
        device->SetCullMode(CullMode::None);
    }
}

TEST_F(GlDeviceTest, APictureOnlyDrawnGivesUpItsCopyAndGetsItBackWhenLockedAgain)
{
    // Translucent and transparent texels, so that the picture is cut into blocks when drawn;
    // optionally with its top row cleared.
    auto pattern = [](bool topRowCleared) {
        std::vector<std::uint32_t> texels(16 * 16);
        for (std::uint32_t i = 0; i < 16 * 16; ++i)
            texels[i] = (i % 16) < 6 || (topRowCleared && i < 16) ? 0u : 0x80000000u | ((i * 2654435761u) >> 8);
        return texels;
    };
    const std::vector<std::uint32_t> texels = pattern(false);
    const TexturePtr kept = MakeTexture(16, 16, Format::A8R8G8B8, texels);
    const TexturePtr released = MakeTexture(16, 16, Format::A8R8G8B8, texels);
    const TexturePtr opaque = MakeTexture(16, 16, Format::X8R8G8B8, texels);
    released->AllowCopyRelease();
    opaque->AllowCopyRelease();
    auto frame = [&](const TexturePtr& picture) { return BlendedPictureFrame(picture); };
    const auto picture = frame(kept);
    EXPECT_FALSE(kept->CopyReleased()) << "not allowed to";
    EXPECT_EQ(frame(released), picture);
    EXPECT_TRUE(released->CopyReleased());
    frame(opaque);
    EXPECT_FALSE(opaque->CopyReleased()) << "an X8 copy holds alpha bytes that GL does not keep";

    // Drawn again from what GL holds, then locked: elsewhere than on the window thread the copy
    // cannot be read back; on it, the copy is the picture as written.
    EXPECT_EQ(frame(released), picture);
    bool lockedElsewhere = true;
    std::thread([&] {
        LockedRect rect;
        lockedElsewhere = released->Lock(&rect);
        if (lockedElsewhere) released->Unlock();
    }).join();
    EXPECT_FALSE(lockedElsewhere);
    LockedRect rect;
    ASSERT_TRUE(released->Lock(&rect));
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(std::memcmp(rect.bits + y * rect.pitch, &texels[static_cast<std::size_t>(y) * 16], 16 * 4), 0) << y;
    }
    // Changed through the lock and drawn: a picture locked again keeps its copy from now on.
    std::memset(rect.bits, 0, 16 * 4);
    released->Unlock();
    EXPECT_EQ(frame(released), frame(MakeTexture(16, 16, Format::A8R8G8B8, pattern(true))));
    EXPECT_FALSE(released->CopyReleased());
}

TEST_F(GlDeviceTest, APictureRewrittenWholeGivesUpItsCopyAfterEveryDrawAndComesBackOnAnyThread)
{
    // Two pictures as a composition would write them, each every texel.
    auto pattern = [](std::uint32_t seed) {
        std::vector<std::uint32_t> texels(16 * 16);
        for (std::uint32_t i = 0; i < 16 * 16; ++i)
            texels[i] = (i % 16) < 4 ? 0u : 0x80000000u | (((i + seed) * 2654435761u) >> 8);
        return texels;
    };
    auto rewrite = [](Texture& texture, const std::vector<std::uint32_t>& texels) {
        LockedRect rect;
        if (!texture.LockToRewrite(&rect)) return false;
        for (int y = 0; y < 16; ++y) std::memcpy(rect.bits + y * rect.pitch, &texels[static_cast<std::size_t>(y) * 16], 16 * 4);
        texture.Unlock();
        return true;
    };
    auto frame = [&](const TexturePtr& picture) { return BlendedPictureFrame(picture); };
    const auto first = frame(MakeTexture(16, 16, Format::A8R8G8B8, pattern(1)));
    const auto second = frame(MakeTexture(16, 16, Format::A8R8G8B8, pattern(2)));
    ASSERT_NE(first, second);

    TexturePtr composed;
    ASSERT_EQ(device->CreateTexture(16, 16, Format::A8R8G8B8, Usage::None, &composed), Result::Ok);
    composed->AllowCopyRelease();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const bool even = round % 2 == 0;
        // Written away from the window thread: nothing has to be read back for it.
        bool written = false;
        std::thread([&] { written = rewrite(*composed, pattern(even ? 1 : 2)); }).join();
        ASSERT_TRUE(written);
        EXPECT_FALSE(composed->CopyReleased());
        EXPECT_EQ(frame(composed), even ? first : second);
        EXPECT_TRUE(composed->CopyReleased()) << "the device holds the picture: the copy goes again";
    }
    // An ordinary lock after that reads the picture back as it was written.
    LockedRect rect;
    ASSERT_TRUE(composed->Lock(&rect));
    const std::vector<std::uint32_t> last = pattern(1);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(std::memcmp(rect.bits + y * rect.pitch, &last[static_cast<std::size_t>(y) * 16], 16 * 4), 0) << y;
    }
    composed->Unlock();
}
