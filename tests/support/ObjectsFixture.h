#pragma once

// The managers display objects need, on the recording device: debug log, file manager over a
// temporary game folder, drawing device, board manager and settings. Pictures and content files
// are written into the game folder by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ObjectFileWriter.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "platform/graphics/RecordingDevice.h"
#include "objects/ObjectLoader.h"
#include "platform/image/Png.h"
#include "setting/SettingManager.h"

namespace ObjectsTesting {

class ObjectsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() /
               ("zandrel_objects_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "System");
        debug = std::make_unique<Debug::DebugManager>();
        files = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{(root / "System" / "zandrel").string(), (root / "user").string(),
                                       (root / "tmp").string()});
        settings = std::make_unique<Setting::SettingManager>();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        ASSERT_TRUE(graphics->Initialize(1024, 576));
        boards = std::make_unique<Drawing::TextureBoardManager>();
    }

    void TearDown() override
    {
        boards.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
        settings.reset();
        files.reset();
        debug.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    Platform::Graphics::RecordingDevice& Recording()
    {
        return *static_cast<Platform::Graphics::RecordingDevice*>(graphics->device.get());
    }

    // A file under Resource/ (relative path with '/').
    std::string WriteResource(const std::string& relative, const std::string& bytes)
    {
        const auto path = root / "Resource" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // The engine's name of a file under Resource/ (backslashes).
    std::string EnginePath(const std::string& relative)
    {
        std::string tail = relative;
        std::replace(tail.begin(), tail.end(), '/', '\\');
        return files->GetPath(IO::FileManager::Resource) + tail;
    }

    std::string WritePng(const std::string& relative, int w, int h, const std::vector<std::uint32_t>& pixels)
    {
        std::string bytes;
        EXPECT_TRUE(Platform::Image::EncodePng(pixels.data(), w, h, w * 4, true, &bytes));
        return WriteResource(relative, bytes);
    }

    std::string WriteSolidPng(const std::string& relative, int w, int h, std::uint32_t color)
    {
        return WritePng(relative, w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, color));
    }

    // Loads an object file holding these bytes; the caller owns the result.
    Objects::Object* LoadBytes(const std::string& bytes)
    {
        WriteResource("Object/UI/fixture.qvobj", bytes);
        Objects::ObjectLoader loader;
        return loader.Load(EnginePath("Object/UI/fixture.qvobj"));
    }

    bool Logged(const std::string& line) const
    {
        const auto lines = debug->Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::filesystem::path root;
    std::unique_ptr<Debug::DebugManager> debug;
    std::unique_ptr<IO::FileManager> files;
    std::unique_ptr<Setting::SettingManager> settings;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
};

// Reads pixel (x, y) of a texture's CPU copy.
inline std::uint32_t PixelAt(Platform::Graphics::Texture& texture, int x, int y)
{
    Platform::Graphics::LockedRect rect;
    if (!texture.Lock(&rect)) return 0xDEADBEEF;
    const std::uint32_t value = reinterpret_cast<const std::uint32_t*>(rect.bits + y * rect.pitch)[x];
    texture.Unlock();
    return value;
}

}  // namespace ObjectsTesting
