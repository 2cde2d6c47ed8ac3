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

#include "support/LogLines.h"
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

    // The story's message windows: a frame picture, the window layout with the auto, skip and
    // jump buttons, the click-wait icon, and the settings entries of "dialogue" (sliding) and
    // "monologue" (fading) in white 22-point text.
    void WriteMessageWindows()
    {
        namespace SF = SampleFormats;
        WriteSolidPng("Texture/UI/window.png", 64, 32, 0xFF204080);
        SF::Button button{"file", "b.png", "", {0, 0, 40, 20}, {0, 20, 40, 20}, {0, 40, 40, 20}, {0, 60, 40, 20}};
        WriteResource("Object/UI/btn.qvobj", SF::ObjectFile(button));
        WriteResource("Layout/TextBoxDialogue.qvlay",
                      SF::LayoutFile({SF::BoardItem(0, 376, "frame", "window.png", {0, 0, 64, 32}),
                                      SF::FileItem(900, 380, "button", "btn.qvobj#tbU_AUTO"),
                                      SF::FileItem(950, 380, "button", "btn.qvobj#tbU_SKIP"),
                                      SF::FileItem(1000, 380, "button", "btn.qvobj#tbU_JUMP")}));
        WriteResource("Layout/TextBoxIcon.qvlay",
                      SF::LayoutFile({SF::BoardItem(900, 540, "icon", "window.png", {0, 0, 16, 16})}));
        for (const char* type : {"dialogue", "monologue"}) {
            Setting::TextBoxSetting::TextBox entry;
            entry.type = type;
            entry.font.Name = "ＭＳ ゴシック";
            entry.font.size = 22;
            entry.font.foreColor = 0xFFFFFF;
            entry.font.withShadow = 1;
            entry.font.withLine = 1;
            entry.textPosition = {100, 420};
            entry.nameFont.Name = "ＭＳ ゴシック";
            entry.nameFont.size = 20;
            entry.nameFont.foreColor = 0xFFE0A0;
            entry.namePosition = {80, 385};
            entry.object = "TextBoxDialogue";
            entry.iconFile = "TextBoxIcon";
            entry.isSlide = std::string(type) == "dialogue" ? 1 : 0;
            settings->textBox.textBox.push_back(entry);
        }
    }

    // Lines that are `line`, or `line` followed by " [" and the place in a script it came from,
    // repeats folded by the log included.
    int LogCount(const std::string& line) const
    {
        return TestSupport::CountLogged([this] { return debug->Lines(); }, [&](const std::string& l) {
            return l == line || l.rfind(line + " [", 0) == 0;
        });
    }
    bool Logged(const std::string& line) const { return LogCount(line) > 0; }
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
