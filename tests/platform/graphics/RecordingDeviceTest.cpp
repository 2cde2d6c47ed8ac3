/*
 * Exercises the recording device. It creates textures and render targets, logs draws with the
 * target and blend state set before them, and copies a target back into a caller's texture. It
 * also locks textures from another thread and tracks the version and changed rectangle a texture
 * reports after each unlock. With keepPixels and keepLog off, calls are still checked and
 * answered, but no pixels change and nothing is logged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/graphics/RecordingDevice.h"

using namespace Platform::Graphics;

TEST(RecordingDeviceTest, LogsDrawsWithTheirStateAndCopiesTargetsRowByRow)
{
    RecordingDevice device({32, 16, Format::X8R8G8B8, true});
    // The copy has a 36-byte pitch for 16 bytes of pixels, and the device side adds extra row
    // bytes too. The result therefore matches only if the copy goes row by row, and the check
    // reads each row at copy.Pitch().
    device.extraPitchBytes = 12;
    TexturePtr target;
    ASSERT_EQ(device.CreateTexture(4, 2, Format::X8R8G8B8, Usage::RenderTarget, &target), Result::Ok);
    ASSERT_EQ(device.SetRenderTarget(target), Result::Ok);
    // Setting a target makes the viewport that target's 4 x 2 with depth 0 to 1, not the 32 x 16
    // size the device was made with.
    EXPECT_EQ(device.GetViewport(), (Viewport{0, 0, 4, 2, 0, 1}));
    device.Clear(0x00FFFFFF);
    device.SetBlend(BlendOp::RevSubtract, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    std::unique_ptr<VertexBuffer> quad;
    ASSERT_EQ(device.CreateVertexBuffer(&quad), Result::Ok);
    device.DrawQuad(*quad);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].target, target);
    EXPECT_EQ(device.draws[0].blendOp, BlendOp::RevSubtract);

    Texture copy(4, 2, Format::A8R8G8B8, Usage::None, 4 * 4 + 20);
    ASSERT_EQ(device.GetRenderTargetData(target, copy), Result::Ok);
    // The clear's alpha of 0 reads back as 0xFF. The X8R8G8B8 target holds no alpha, so the
    // A8R8G8B8 copy expects it full.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(copy.Bits() + y * copy.Pitch())[x], 0xFFFFFFFFu);
    Texture wrongSize(3, 2, Format::A8R8G8B8, Usage::None, 12);
    // A copy whose size differs from the target's is refused with InvalidCall.
    EXPECT_EQ(device.GetRenderTargetData(target, wrongSize), Result::InvalidCall);
}

TEST(RecordingDeviceTest, TexturesLockFromAnotherThreadAndCountChanges)
{
    RecordingDevice device({8, 8, Format::X8R8G8B8, true});
    TexturePtr texture;
    ASSERT_EQ(device.CreateTexture(2, 2, Format::A8R8G8B8, Usage::None, &texture), Result::Ok);
    const auto before = texture->Version();
    // The texture is locked and unlocked on a second thread. After join, the write is visible
    // through Bits() and the Unlock has raised Version().
    std::thread writer([&] {
        LockedRect rect;
        ASSERT_TRUE(texture->Lock(&rect));
        rect.bits[0] = 7;
        texture->Unlock();
    });
    writer.join();
    EXPECT_GT(texture->Version(), before);
    EXPECT_EQ(texture->Bits()[0], 7);

    TexturePtr target;
    ASSERT_EQ(device.CreateTexture(2, 2, Format::X8R8G8B8, Usage::RenderTarget, &target), Result::Ok);
    LockedRect rect;
    // Render targets refuse Lock.
    EXPECT_FALSE(target->Lock(&rect));
    EXPECT_EQ(device.CreateTexture(0, 2, Format::A8R8G8B8, Usage::None, &texture), Result::InvalidCall);
    // A create that fails on width 0 also clears the output pointer, which still held the earlier
    // texture.
    EXPECT_FALSE(texture);
}

// New textures read as transparent black, however large and whatever memory they reuse.
TEST(RecordingDeviceTest, NewTexturesAreZeroedAtEverySize)
{
    RecordingDevice device({8, 8, Format::X8R8G8B8, true});
    for (const int side : {4, 64, 1024}) {
        SCOPED_TRACE(side);
        // The second round of each size is the one where reused, unzeroed memory would show
        // through.
        for (int round = 0; round < 2; ++round) {
            TexturePtr texture;
            ASSERT_EQ(device.CreateTexture(side, side, Format::A8R8G8B8, Usage::None, &texture), Result::Ok);
            LockedRect rect;
            ASSERT_TRUE(texture->Lock(&rect));
            // The count covers pitch times rows, so any padding at row ends must be zero as well.
            const std::size_t bytes = static_cast<std::size_t>(rect.pitch) * side;
            EXPECT_EQ(std::count(rect.bits, rect.bits + bytes, 0), static_cast<std::ptrdiff_t>(bytes));
            std::fill(rect.bits, rect.bits + bytes, 0xAB);  // what the next round may be given again
            texture->Unlock();
        }
    }
}

TEST(RecordingDeviceTest, KeepingNothingLeavesPixelsAndLogAlone)
{
    RecordingDevice device({8, 8, Format::X8R8G8B8, true});
    // With both switched off, results and size checks stay the same, but no pixel changes and
    // neither calls nor draws records anything.
    device.keepPixels = false;
    device.keepLog = false;
    TexturePtr target;
    ASSERT_EQ(device.CreateTexture(4, 2, Format::X8R8G8B8, Usage::RenderTarget, &target), Result::Ok);
    ASSERT_EQ(device.SetRenderTarget(target), Result::Ok);
    EXPECT_EQ(device.Clear(0x00FFFFFF), Result::Ok);
    std::unique_ptr<VertexBuffer> quad;
    ASSERT_EQ(device.CreateVertexBuffer(&quad), Result::Ok);
    device.DrawQuad(*quad);
    Texture copy(4, 2, Format::A8R8G8B8, Usage::None, 16);
    copy.Bits()[0] = 7;
    EXPECT_EQ(device.GetRenderTargetData(target, copy), Result::Ok);
    // The copy still reports Ok, yet leaves the caller's bytes as they were.
    EXPECT_EQ(copy.Bits()[0], 7);
    Texture wrongSize(3, 2, Format::A8R8G8B8, Usage::None, 12);
    EXPECT_EQ(device.GetRenderTargetData(target, wrongSize), Result::InvalidCall);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_TRUE(device.draws.empty());
}

// A backend that holds an older version of a picture learns which texels changed since, while
// every change was of a known rectangle; after a whole change it takes the whole.
TEST(RecordingDeviceTest, RectangleWritesAreKnownUntilAWholeChange)
{
    RecordingDevice device({8, 8, Format::X8R8G8B8, true});
    TexturePtr texture;
    ASSERT_EQ(device.CreateTexture(64, 32, Format::A8R8G8B8, Usage::None, &texture), Result::Ok);
    // Locks and unlocks with a rectangle but writes no pixels. Unlock(rect) declares only that
    // rectangle as changed.
    auto write = [&](const TexelRect& rect) {
        LockedRect locked;
        ASSERT_TRUE(texture->Lock(&locked));
        texture->Unlock(rect);
    };
    // Each query holds the texture's mutex around ChangedSince. A false result, meaning a whole
    // change, becomes the {-1, -1, -1, -1} sentinel.
    auto changed = [&](std::uint64_t since) {
        TexelRect rect;
        std::lock_guard<std::mutex> lock(texture->Mutex());
        return texture->ChangedSince(since, &rect) ? rect : TexelRect{-1, -1, -1, -1};
    };
    const TexelRect unknown{-1, -1, -1, -1};

    // Asking from the current version gives an empty rectangle. One version earlier reaches back
    // to the creation, which is a whole change.
    const std::uint64_t fresh = texture->Version();
    EXPECT_EQ(changed(fresh), TexelRect{}) << "nothing changed";
    EXPECT_EQ(changed(fresh - 1), unknown) << "the first contents are a whole change";
    write({8, 0, 16, 8});
    write({24, 8, 32, 16});
    // The two rectangles join into their bounding box: x 8 to 32, y 0 to 16.
    EXPECT_EQ(changed(fresh), (TexelRect{8, 0, 32, 16}));
    const std::uint64_t two = texture->Version();
    // Each rectangle unlock is one version step.
    EXPECT_EQ(two, fresh + 2);
    write({60, 30, 70, 40});  // clipped to the picture
    EXPECT_EQ(changed(two), (TexelRect{60, 30, 64, 32}));
    write({64, 0, 80, 8});  // outside: nothing written, no new version
    // Only the clipped write counted. The write lying wholly outside left the version at two + 1.
    EXPECT_EQ(texture->Version(), two + 1);

    const std::uint64_t beforeWhole = texture->Version();
    LockedRect locked;
    ASSERT_TRUE(texture->Lock(&locked));
    texture->Unlock();
    // A plain Unlock() marks the whole picture, so nothing older than it is known.
    EXPECT_EQ(changed(beforeWhole), unknown);
    const std::uint64_t afterWhole = texture->Version();
    write({0, 0, 8, 8});
    EXPECT_EQ(changed(afterWhole), (TexelRect{0, 0, 8, 8}));
    texture->MarkChanged();
    // MarkChanged is a whole change too, so it hides the 0 to 8 rectangle written after
    // afterWhole.
    EXPECT_EQ(changed(afterWhole), unknown);

    // More changes than are kept separately (a page of letters in one frame): the oldest are
    // joined, so a rectangle holding them all stands for them; the recent ones stay exact.
    const std::uint64_t start = texture->Version();
    // Write i is one texel at column i, row i % 4, so all forty together span {0, 0, 40, 4}.
    for (int i = 0; i < 40; ++i) write({i, i % 4, i + 1, i % 4 + 1});
    EXPECT_EQ(changed(start), (TexelRect{0, 0, 40, 4}));
    // The last three writes, i = 37, 38 and 39 in rows 1, 2 and 3, still come back exact. The last
    // one alone gives {39, 3, 40, 4}.
    EXPECT_EQ(changed(texture->Version() - 3), (TexelRect{37, 1, 40, 4}));
    EXPECT_EQ(changed(texture->Version() - 1), (TexelRect{39, 3, 40, 4}));
}
