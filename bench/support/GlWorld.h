#pragma once

// The managers every drawing benchmark stands on: the debug log, the built sample game's files
// and settings, the graphics on a hidden window of its own (llvmpipe where there is no GPU) and
// the board list. Benchmarks derive from it and add their own objects, which go first.

#include <memory>
#include <string>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "setting/SettingManager.h"

namespace BenchSupport {

inline const std::string& SampleGame()
{
    static const std::string game = std::string(ZANDREL_BINARY_DIR) + "/game";
    return game;
}

struct GlWorld {
    std::unique_ptr<Debug::DebugManager> debug = std::make_unique<Debug::DebugManager>();
    std::unique_ptr<IO::FileManager> files = std::make_unique<IO::FileManager>(IO::FileManager::Locations{
        SampleGame() + "/System/zandrel", SampleGame() + "/user", SampleGame() + "/tmp"});
    std::unique_ptr<Setting::SettingManager> settings = std::make_unique<Setting::SettingManager>();
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;

    GlWorld() = default;
    GlWorld(const GlWorld&) = delete;
    GlWorld& operator=(const GlWorld&) = delete;

    // False when no GL device could be made.
    bool StartGraphics(int width, int height)
    {
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [width, height] { return Platform::Graphics::CreateStandaloneGlAdapter(width, height); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        if (!graphics->Initialize(width, height)) return false;
        boards = std::make_unique<Drawing::TextureBoardManager>();
        return true;
    }

    virtual ~GlWorld()
    {
        boards.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
    }
};

}  // namespace BenchSupport
