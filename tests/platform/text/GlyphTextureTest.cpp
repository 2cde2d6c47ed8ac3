// Glyphs painted straight into locked device textures, and drawn as the text objects draw their
// letters: a textured quad blended by its alpha over what is below.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/graphics/Device.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/text/Font.h"

using namespace Platform::Graphics;

namespace {

// Shared by the texture path and the CPU reference, so both paint the same letter in the same
// colours; a change here moves both.
Platform::GlyphStyle LetterStyle()
{
    Platform::GlyphStyle style;
    style.size = 24;
    style.foreColor = 0xFFF0E0;
    style.shadowColor = 0x000000;
    style.outlineColor = 0x3040A0;
    return style;
}

// The CPU reference renders into a tightly packed picture, which the tests index as y * width + x.
Platform::Image::Picture CpuGlyph(int width, int height)
{
    Platform::Image::Picture picture;
    picture.width = width;
    picture.height = height;
    Platform::RenderPathText("メイリオ", "漢", LetterStyle(), picture);
    return picture;
}

// Locks the texture and renders the letter straight into its memory. The stride passed is pitch /
// 4 because pitch counts bytes and each pixel is one 32-bit word, which is why pitch must be a
// multiple of 4.
void PaintInto(Texture& texture)
{
    LockedRect rect;
    ASSERT_TRUE(texture.Lock(&rect));
    ASSERT_EQ(rect.pitch % 4, 0);
    Platform::RenderPathText("メイリオ", "漢", LetterStyle(), reinterpret_cast<std::uint32_t*>(rect.bits), texture.Width(),
                             texture.Height(), rect.pitch / 4);
    texture.Unlock();
}

TEST(GlyphTexture, PaintedThroughALockWithPaddedRows)
{
    PresentParameters parameters;
    parameters.backBufferWidth = 64;
    parameters.backBufferHeight = 48;
    RecordingDevice device(parameters);
    // Rows are then read at rect.pitch, not at 34 * 4 = 136 bytes, so a renderer that ignored the
    // stride would misplace every row after row 0.
    device.extraPitchBytes = 12;
    TexturePtr texture;
    ASSERT_EQ(device.CreateTexture(34, 37, Format::A8R8G8B8, Usage::None, &texture), Result::Ok);
    PaintInto(*texture);

    const Platform::Image::Picture expected = CpuGlyph(34, 37);
    LockedRect rect;
    ASSERT_TRUE(texture->Lock(&rect));
    // Only the first 34 * 4 bytes of each row are compared; the padding after them is never
    // checked.
    for (int y = 0; y < 37; ++y) {
        ASSERT_EQ(std::memcmp(rect.bits + y * rect.pitch, &expected.pixels[static_cast<std::size_t>(y) * 34], 34 * 4), 0)
            << "row " << y;
    }
    texture->Unlock();
}

TEST(GlyphTexture, DrawnByTheGlDeviceItBlendsByItsOwnAlpha)
{
    constexpr int width = 64, height = 48, cellW = 34, cellH = 37, left = 9, top = 5;
    constexpr std::uint32_t background = 0xFF204080;
    std::string error;
    std::unique_ptr<Device> device = CreateStandaloneGlDevice(width, height, &error);
    ASSERT_TRUE(device) << error;
    TexturePtr target;
    ASSERT_EQ(device->CreateTexture(width, height, Format::X8R8G8B8, Usage::RenderTarget, &target), Result::Ok);
    ASSERT_EQ(device->SetRenderTarget(target), Result::Ok);
    device->SetViewport({0, 0, width, height, 0, 1});
    // Left 0, right width, bottom height, top 0: one unit per pixel with y growing downward,
    // matching the row order of the screen copy.
    device->SetTransform(TransformKind::Projection, MatrixOrthoOffCenterLH(0, width, height, 0, 0, 1000));
    device->SetTransform(TransformKind::View, MatrixIdentity());
    device->SetTransform(TransformKind::World, MatrixIdentity());

    TexturePtr glyph;
    ASSERT_EQ(device->CreateTexture(cellW, cellH, Format::A8R8G8B8, Usage::None, &glyph), Result::Ok);
    PaintInto(*glyph);

    std::unique_ptr<VertexBuffer> quad;
    ASSERT_EQ(device->CreateVertexBuffer(&quad), Result::Ok);
    // The half-pixel shift puts texel centres on pixel centres, so with point filtering each texel
    // lands on one pixel: across, the quad spans 8.5 to 42.5 for pixels 9 to 42.
    const float l = left - 0.5f, t = top - 0.5f, r = left + cellW - 0.5f, b = top + cellH - 0.5f;
    // Corners in strip order: right-top, right-bottom, left-top, left-bottom. White diffuse leaves
    // texels unchanged under TextureTimesDiffuse, and u,v span the whole texture.
    const QuadVertex corners[4] = {{r, t, 0, 0xFFFFFFFF, 1, 0}, {r, b, 0, 0xFFFFFFFF, 1, 1},
                                   {l, t, 0, 0xFFFFFFFF, 0, 0}, {l, b, 0, 0xFFFFFFFF, 0, 1}};
    ASSERT_TRUE(quad->Write(corners));
    ASSERT_EQ(device->Clear(background), Result::Ok);
    ASSERT_EQ(device->BeginScene(), Result::Ok);
    device->SetAlphaBlendEnable(true);
    // Source-over blending: src * a + dst * (1 - a), the same formula the check below recomputes
    // for each channel.
    device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device->SetFilter(Filter::Point);
    device->SetTexture(glyph);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    device->DrawQuad(*quad);
    ASSERT_EQ(device->EndScene(), Result::Ok);

    // A pitch of width * 4 leaves no row padding, so one memcpy of width * height words reads the
    // pixels in order.
    Texture copy(width, height, Format::A8R8G8B8, Usage::None, width * 4);
    ASSERT_EQ(device->GetRenderTargetData(target, copy), Result::Ok);
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(width) * height);
    std::memcpy(screen.data(), copy.Bits(), screen.size() * 4);

    const Platform::Image::Picture cpu = CpuGlyph(cellW, cellH);
    int opaque = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= left && x < left + cellW && y >= top && y < top + cellH;
            // Outside the cell the source is 0, so a = 0 and the expected value is the background
            // channel itself.
            const std::uint32_t source = inside ? cpu.pixels[static_cast<std::size_t>(y - top) * cellW + (x - left)] : 0;
            const double a = (source >> 24) / 255.0;
            opaque += (source >> 24) == 0xFF;
            for (int shift : {16, 8, 0}) {
                // For example, a channel of 200 at alpha 128 over a background channel of 64 gives
                // about 200 * 0.502 + 64 * 0.498 = 132.3; the tolerance of 2 absorbs rounding.
                const double expected = ((source >> shift) & 0xFF) * a + ((background >> shift) & 0xFF) * (1.0 - a);
                ASSERT_NEAR(static_cast<double>((screen[static_cast<std::size_t>(y) * width + x] >> shift) & 0xFF),
                            expected, 2.0)
                    << x << "," << y << " channel " << shift;
            }
        }
    }
    EXPECT_GT(opaque, 20);  // the letter itself is there, not only its soft edges
}

}  // namespace
