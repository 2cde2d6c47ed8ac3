#pragma once

// Shared by the tests that draw on the real GL device (headless through SDL's offscreen driver)
// and compare the read-back with pictures of the built sample game.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "drawing/DirectXGraphics.h"
#include "platform/graphics/Device.h"
#include "platform/image/Png.h"

namespace TestSupport {

// The device on a standalone GL context of the given size, or null where none can be made
// (the caller skips). Pair with ReleaseGlGraphics.
inline std::unique_ptr<Drawing::DirectXGraphics> CreateGlGraphics(int width, int height)
{
    Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
        [width, height] { return Platform::Graphics::CreateStandaloneGlAdapter(width, height); });
    auto graphics = std::make_unique<Drawing::DirectXGraphics>();
    if (!graphics->Initialize(width, height)) return nullptr;
    return graphics;
}

inline void ReleaseGlGraphics(std::unique_ptr<Drawing::DirectXGraphics>& graphics)
{
    graphics.reset();
    Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
}

// A PNG of the built sample game's resource tree, decoded.
inline Platform::Image::Picture ReadSamplePicture(const std::string& relative)
{
    std::ifstream in(std::string(ZANDREL_BINARY_DIR) + "/game/Resource/" + relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    Platform::Image::Picture picture;
    EXPECT_TRUE(Platform::Image::DecodePng(data.data(), data.size(), &picture)) << relative;
    return picture;
}

}  // namespace TestSupport
