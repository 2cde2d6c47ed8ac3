#pragma once

// The managers display objects need (see ObjectManagers.h) around each test, over a temporary
// game folder. Pictures and content files are written into the game folder by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ObjectFileWriter.h"
#include "ObjectManagers.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "platform/graphics/RecordingDevice.h"
#include "objects/ObjectLoader.h"
#include "platform/image/Png.h"
#include "setting/SettingManager.h"

namespace ObjectsTesting {

class ObjectsFixture : public ::testing::Test, public ObjectManagers {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartManagers(std::filesystem::temp_directory_path() /
                                  ("zandrel_objects_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name())));
    }

    void TearDown() override { StopManagers(); }

    Platform::Graphics::RecordingDevice& Recording()
    {
        return *static_cast<Platform::Graphics::RecordingDevice*>(graphics->device.get());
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
